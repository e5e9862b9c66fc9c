/*
 * Makes at most one backup of an account set per scheduled moment and keeps only the newest few.
 * begin decides whether the latest scheduled moment still needs a backup and picks the file path.
 * The caller's backUp writes the file, and end records the outcome and prunes; runIfDue chains the
 * three. Whether a backup was made is read back from the file names in the folder. m_failedFor
 * remembers a failed moment so it is not retried until the next one falls due.
 */
#include "shell/scheduledbackup.h"

#include "accountsets/backup.h"

#include <QDir>
#include <QRegularExpression>

namespace cropdesk::shell {

namespace {
const QString kMarker = QStringLiteral("_自动备份_");
const QString kStampFormat = QStringLiteral("yyyyMMdd_HHmmss");
} // namespace

ScheduledBackup::ScheduledBackup(const core::BackupSchedule& schedule, const QString& folder,
                                 const QString& accountSet)
    : m_schedule(schedule), m_folder(folder), m_accountSet(accountSet)
{
}

QString ScheduledBackup::failedText(const QString& reason)
{
    return QStringLiteral("自动备份失败：") + reason;
}

QDateTime ScheduledBackup::lastScheduled(const QDateTime& now) const
{
    const QDateTime today(now.date(), m_schedule.time);
    // With the time at 02:00, at 01:30 the last scheduled moment is yesterday 02:00, and at 03:00
    // it is today 02:00.
    return today <= now ? today : QDateTime(now.date().addDays(-1), m_schedule.time);
}

QString ScheduledBackup::fileName(const QDateTime& moment) const
{
    return m_accountSet + kMarker + moment.toString(kStampFormat) + QStringLiteral(".db");
}

QStringList ScheduledBackup::ownBackups() const
{
    const QRegularExpression own(QLatin1Char('^') + QRegularExpression::escape(m_accountSet + kMarker) +
                                 QStringLiteral("\\d{8}_\\d{6}\\.db$"));
    // The stamp yyyyMMdd_HHmmss sorts by name in time order, so reversed name order puts the
    // newest backup first, which newestMade and prune rely on.
    QStringList names = QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::Reversed).filter(own);
    return names;
}

QDateTime ScheduledBackup::newestMade() const
{
    const QStringList names = ownBackups();
    if (names.isEmpty())
        return {};
    const QString& newest = names.constFirst();
    const qsizetype stamp = m_accountSet.size() + kMarker.size();
    return QDateTime::fromString(newest.mid(stamp, kStampFormat.size()), kStampFormat);
}

ScheduledBackup::Run ScheduledBackup::runIfDue(db::Connection& connection, const QDateTime& now)
{
    Run run = begin(now);
    if (run.status != Run::Status::Due)
        return run;
    return end(run, accountsets::backUp(connection, run.path));
}

ScheduledBackup::Run ScheduledBackup::begin(const QDateTime& now)
{
    Run run;
    const QDateTime due = lastScheduled(now);
    const QDateTime made = newestMade();
    // A backup stamped at or after the due moment, or a failure already recorded for it, leaves
    // nothing to do. The default Run goes back, which runIfDue treats as not due.
    if ((made.isValid() && made >= due) || m_failedFor == due)
        return run;

    run.due = due;
    if (!QDir().mkpath(m_folder)) {
        m_failedFor = due;
        run.status = Run::Status::Failed;
        run.message = failedText(QStringLiteral("无法创建目录 %1").arg(QDir::toNativeSeparators(m_folder)));
        return run;
    }
    run.status = Run::Status::Due;
    // The file is named after now, not due, so its stamp is at or after due and the next begin
    // finds it made.
    run.path = QDir(m_folder).filePath(fileName(now));
    return run;
}

ScheduledBackup::Run ScheduledBackup::end(Run run, const db::Outcome& outcome)
{
    if (!outcome.accepted()) {
        m_failedFor = run.due;
        run.status = Run::Status::Failed;
        run.message = failedText(outcome.refusal);
        return run;
    }
    m_failedFor = {};
    run.status = Run::Status::Made;
    prune();
    return run;
}

void ScheduledBackup::prune() const
{
    const QStringList names = ownBackups();
    for (qsizetype i = m_schedule.keep; i < names.size(); ++i)
        QFile::remove(QDir(m_folder).filePath(names.at(i)));
}

} // namespace cropdesk::shell
