/*
 * Upgrades an account set in two phases. First, on its own connection, it checks the stored
 * version and writes a backup named by that version and the clock time. Then a fresh connection,
 * run through runBeside, runs the schema steps in one transaction under a named lock, while a
 * second callback reports progress read from atomics. The optional reached callback hears BackedUp
 * after the backup's connection is closed and StepsRun just before the commit. If the version
 * changes in the meantime, the set is checked again and reported as found.
 */
#include "accountsets/upgrade.h"

#include "accountsets/besidethread.h"
#include "core/clock.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/transaction.h"
#include "schema/versions.h"

#include <QDir>
#include <QStandardPaths>
#include <atomic>

namespace cropdesk::accountsets {

namespace {

// Held while an upgrade runs, so a second program waits and then finds the account set upgraded.
const QString kUpgradeLock = QStringLiteral("cropdesk schema upgrade");

QString failedText(const QString& name, const QString& reason)
{
    return QStringLiteral("帐套“%1”升级失败，帐套数据没有改动。\n%2").arg(name, reason);
}

// Checks the version on `connection` and decides what is to be done; nullopt when the steps are.
std::optional<UpgradeOutcome> beforeSteps(const db::Connection& connection, const QString& name)
{
    using Status = UpgradeOutcome::Status;
    const int version = schema::storedVersion(connection);
    // The order of the checks decides the outcome: equal gives Current with no message, higher
    // gives TooNew, and a value below 1, such as 0, gives NotAccountSet.
    if (version == schema::kSchemaVersion)
        return UpgradeOutcome{Status::Current, version, {}, {}};
    if (version > schema::kSchemaVersion)
        return UpgradeOutcome{Status::TooNew, version, schema::tooNewText(name, version), {}};
    if (version < 1)
        return UpgradeOutcome{Status::NotAccountSet, version,
                              QStringLiteral("“%1”中没有本系统的帐套数据，无法使用！").arg(name), {}};
    // Only a version from 1 up to below kSchemaVersion reaches the steps.
    return std::nullopt;
}

// The steps from `from` in one transaction; false when another program upgraded it meanwhile.
bool runSteps(db::Connection& connection, int from, const schema::UpgradeProgress& progress,
              const std::function<void()>& beforeCommit)
{
    db::Transaction transaction(connection);
    // The lock is taken inside the transaction and the version read again after it, so a second
    // program waits here and then returns false instead of running the steps twice.
    connection.dialect().lockKeyInTransaction(connection, kUpgradeLock);
    if (schema::storedVersion(connection) != from)
        return false;
    schema::upgradeSchema(connection, from, progress);
    // Runs after every step and before the commit; a program killed here leaves nothing committed,
    // so the set stays at its old version.
    if (beforeCommit)
        beforeCommit();
    transaction.commit();
    return true;
}

} // namespace

QString upgradeBackupFolder(const db::ServerLocation& location)
{
    const QString base = location.backend == db::Backend::Sqlite
                             ? location.dataFolder
                             : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(base).filePath(QStringLiteral("升级前备份"));
}

QString upgradeBackupName(const QString& accountSet, int version, const QDateTime& now)
{
    return accountSet + QStringLiteral("_版本") + QString::number(version) + QLatin1Char('_') +
           now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".db");
}

QString upgradedText(const QString& accountSet, int from, const QString& backupPath)
{
    return QStringLiteral("帐套“%1”已从数据版本 %2 升级到版本 %3。\n升级前的数据已备份到：%4")
        .arg(accountSet)
        .arg(from)
        .arg(schema::kSchemaVersion)
        .arg(QDir::toNativeSeparators(backupPath));
}

UpgradeOutcome upgradeAccountSet(const db::ServerLocation& location, const QString& name,
                                 const QString& backupFolder, const Progress& progress,
                                 const std::function<void(UpgradePoint)>& reached)
{
    using Status = UpgradeOutcome::Status;
    int from = 0;
    QString backupPath;
    {
        // The scope closes the connection used for the backup before the steps open their own.
        db::Connection connection = db::Connection::open(location, name);
        if (auto decided = beforeSteps(connection, name))
            return *decided;
        from = schema::storedVersion(connection);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(backupFolder))
            return {Status::Failed, from, failedText(name, QStringLiteral("无法建立备份文件夹 %1").arg(backupFolder)), {}};
        // core::Clock::now is used so that a fixed clock gives a backup name known in advance.
        backupPath = QDir(backupFolder).filePath(upgradeBackupName(name, from, core::Clock::now()));
        const db::Outcome backedUp = backUp(connection, backupPath, progress);
        if (!backedUp.accepted())
            return {Status::Failed, from, failedText(name, backedUp.refusal), {}};
    }
    if (reached)
        reached(UpgradePoint::BackedUp);

    // The step callback writes these and the progress callback reads them, possibly at the same
    // time, so plain ints would not do.
    std::atomic<int> done = 0;
    std::atomic<int> total = 0;
    bool ran = false;
    try {
        runBeside(
            [&] {
                db::Connection connection = db::Connection::open(location, name);
                ran = runSteps(
                    connection, from,
                    [&](int stepsDone, int steps) {
                        total = steps;
                        done = stepsDone;
                    },
                    [&] {
                        if (reached)
                            reached(UpgradePoint::StepsRun);
                    });
            },
            [&] {
                if (progress)
                    progress(Stage::Upgrading, done, total);
            });
        // Sits inside the try, so a failure to set permissions is also reported as Failed, along
        // with the backup's path.
        db::Dialect::of(location.backend).restrictToOwner(location, name);
    } catch (const db::Error& error) {
        // The backup already exists at this point, so its path is returned with the failure.
        return {Status::Failed, from, failedText(name, error.message()), backupPath};
    }
    if (!ran) {
        // Another program upgraded it (or a newer one changed it) while this one made its backup.
        const db::Connection connection = db::Connection::open(location, name);
        // Whatever the version now is decides the outcome; Failed is returned only when it is
        // still an upgradable old version.
        if (auto decided = beforeSteps(connection, name))
            return *decided;
        return {Status::Failed, from, failedText(name, QStringLiteral("帐套的数据版本在升级时被改变")), backupPath};
    }
    return {Status::Upgraded, from, upgradedText(name, from, backupPath), backupPath};
}

UpgradeOutcome upgradeCopy(db::Connection& connection, const QString& name)
{
    using Status = UpgradeOutcome::Status;
    if (auto decided = beforeSteps(connection, name))
        return *decided;
    const int from = schema::storedVersion(connection);
    // No progress and no callback; runSteps's result is not checked, and the outcome is always
    // Upgraded.
    runSteps(connection, from, {}, {});
    return {Status::Upgraded, from, {}, {}};
}

} // namespace cropdesk::accountsets
