#pragma once

#include "db/connection.h"
#include "db/outcome.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace cropdesk::accountsets {

// What a backup or restore is busy with, for a progress display. `total` is 0 where the end is
// not known beforehand; `done` then counts bytes written.
enum class Stage
{
    Writing,
    Checking,
    Restoring,
    Upgrading, // `done` of `total` steps
};
using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;

// A backup is one SQLite file holding the 33 tables as an embedded account set holds them, so
// that it opens with any SQLite tool and restores into an account set on either backend.

// "种植业_测试_20260615_093000.db": the account set and the moment.
QString defaultBackupName(const QString& accountSet, const QDateTime& now);

// Writes the account set of `connection` into the file `path` (replacing a file of that name)
// and checks the file before reporting success. The file is written under a temporary name
// beside it and renamed when complete, so a failed backup leaves no file that looks good.
// `done` of the outcome is the success text; `refusal` is the failure text. Reports progress
// every tenth of a second or so, and after each batch of rows.
db::Outcome backUp(db::Connection& connection, const QString& path, const Progress& progress = {});

struct RestoreOutcome
{
    enum class Status
    {
        Restored, // the account set holds the file's rows
        Refused,  // the file is no backup; nothing was changed
        Failed,   // the replacement failed and was rolled back; nothing was changed
    };
    Status status = Status::Restored;
    QString message;
};

// Replaces every row of the account set of `connection` with the rows of the backup file
// `path`, in one transaction. The file is checked first: undamaged, every table a table with its
// columns, every value one this program writes, and the rows as its manifest recorded them where
// it has one; a file that is not is refused before anything is touched, as are rows copied that
// differ in number from the rows checked.
RestoreOutcome restore(db::Connection& connection, const QString& path, const Progress& progress = {});

// Removes the work folders that killed backups left in `folder`; one a running backup holds
// (on this computer or another) stays.
void removeStaleWorkFolders(const QString& folder);

QString backedUpText();
QString backupFailedText();
QString restoredText();
QString restoreFailedText();
QString notABackupText(const QString& reason);

} // namespace cropdesk::accountsets
