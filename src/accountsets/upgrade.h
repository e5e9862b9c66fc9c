#pragma once

#include "accountsets/backup.h"
#include "db/connection.h"
#include "db/serverlocation.h"

#include <QString>
#include <functional>

namespace cropdesk::accountsets {

struct UpgradeOutcome
{
    enum class Status
    {
        Current,       // already of this program's version; nothing done
        Upgraded,      // backed up, then upgraded
        TooNew,        // made by a newer program; nothing changed
        NotAccountSet, // the database holds no account set
        Failed,        // the backup or the upgrade failed; nothing changed
    };
    Status status = Status::Current;
    int from = 0;       // the version found
    QString message;    // what to tell the user (empty when current)
    QString backupPath; // the backup made before upgrading

    // Whether the account set may now be worked in.
    bool usable() const { return status == Status::Current || status == Status::Upgraded; }
};

// Points an upgrade passes, in order, for a caller that follows it.
enum class UpgradePoint
{
    BackedUp, // the checked backup is written; nothing else changed yet
    StepsRun, // every step ran inside the upgrade's transaction, not yet committed
};

// Where the backup made before an upgrade goes: "升级前备份" in the data folder of the embedded
// store, or in the user's data folder for a server.
QString upgradeBackupFolder(const db::ServerLocation& location);

// "种植业_测试_版本1_20261213_093000.db": the account set, the version it had and the moment.
QString upgradeBackupName(const QString& accountSet, int version, const QDateTime& now);

// Makes the account set `name` one of this program's version. An older one is first written
// into a checked backup in `backupFolder`, then upgraded in one transaction, so a failure or a
// killed program leaves the old account set whole, and the next opening tries again. One that a
// newer program made is refused, naming both versions. Two programs upgrading the same account set
// at once: the second finds it done. Reports progress while it backs up and upgrades.
UpgradeOutcome upgradeAccountSet(const db::ServerLocation& location, const QString& name,
                                 const QString& backupFolder, const Progress& progress = {},
                                 const std::function<void(UpgradePoint)>& reached = {});

// The same for a database already open that is no one's account set yet (a restore's private copy
// of a backup file): no backup, the steps in one transaction on `connection`.
UpgradeOutcome upgradeCopy(db::Connection& connection, const QString& name);

QString upgradedText(const QString& accountSet, int from, const QString& backupPath);

} // namespace cropdesk::accountsets
