#pragma once

#include "core/hjpzconfig.h"
#include "db/outcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::shell {

// The daily backup of hjpz.ini's [自动备份]: the portable backup of the current account set,
// made once a day at or after the set time (or at the first check after it, when the program
// was closed then), checked, and the newest few of its own files kept. Its files are named
// "<account set>_自动备份_yyyyMMdd_HHmmss.db", so backups made by hand in the same folder are
// never pruned.
class ScheduledBackup
{
public:
    ScheduledBackup(const core::BackupSchedule& schedule, const QString& folder, const QString& accountSet);

    struct Run
    {
        enum class Status
        {
            NotDue,
            Due, // begun: the backup into `path` is to be made now
            Made,
            Failed
        };
        Status status = Status::NotDue;
        QString path;
        QString message; // the failure, as the reminder panel shows it
        QDateTime due;   // the scheduled moment the run is for
    };

    // Makes the backup when one is due at `now`. A failed run is not repeated for the same day's
    // time, so a folder that cannot be written is reported once, not every minute.
    Run runIfDue(db::Connection& connection, const QDateTime& now);

    // The same in two halves, for a backup made on another thread: begin() tells whether one is
    // due (Due, with its path; or Failed when the folder cannot be made), end() takes the
    // backup's outcome and keeps the newest files.
    Run begin(const QDateTime& now);
    Run end(Run run, const db::Outcome& outcome);

    // The latest scheduled moment at or before `now`.
    QDateTime lastScheduled(const QDateTime& now) const;
    QString fileName(const QDateTime& moment) const;
    // The names of this schedule's files in the folder, newest first.
    QStringList ownBackups() const;

    static QString failedText(const QString& reason);

private:
    QDateTime newestMade() const;
    void prune() const;

    core::BackupSchedule m_schedule;
    QString m_folder;
    QString m_accountSet;
    QDateTime m_failedFor;
};

} // namespace cropdesk::shell
