#include "accountsets/backup.h"

#include "accountsets/besidethread.h"
#include "accountsets/bulkload.h"
#include "accountsets/filecheck.h"
#include "accountsets/tablecopy.h"
#include "accountsets/upgrade.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"
#include "schema/versions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

namespace cropdesk::accountsets {

namespace {

// The work file's name inside its temporary folder; the folder is the work name.
const QString kWorkName = QStringLiteral("backup");
// The work folder beside the target, and the lock its backup holds while it runs.
const QString kWorkFolderPrefix = QStringLiteral(".cropdesk-backup-");
const QString kWorkLock = QStringLiteral("lock");

// A SQLite file as a connection: the folder it lies in and its name without ".db".
db::ServerLocation folderOf(const QString& folder)
{
    db::ServerLocation location;
    location.backend = db::Backend::Sqlite;
    location.dataFolder = folder;
    return location;
}

// Closes the file's connection so that the file alone is the whole database, in the rollback
// journal mode a plain SQLite tool expects.
void finishFile(db::Connection& file)
{
    const QString mode = db::scalar(file, QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw db::DbError(QStringLiteral("无法完成备份文件"));
    file.close();
}

// Records the finished work file's manifest (read from the file unless the copy made it as it
// wrote), checks it as an account set and closes it again.
std::optional<QString> sealFile(const QString& folder, const std::optional<Digests>& written)
{
    db::Connection file = db::Connection::open(folderOf(folder), kWorkName);
    const Digests digests = written ? *written : digestTables(file);
    {
        db::Transaction writing(file);
        writeManifest(file, digests.tables);
        writing.commit();
    }
    std::optional<QString> problem = problemWithShape(file);
    finishFile(file);
    return problem;
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// The tables copied one by one into a new file made with the schema, inside one transaction on
// each side that sees one state of the account set. Gives the digests of the rows written where
// the copy made them.
std::optional<Digests> copyIntoFile(db::Connection& source, const QString& folder, const Progress& progress)
{
    Digests digests;
    const bool server = source.dialect().backend() == db::Backend::Postgresql;
    const db::Dialect& sqlite = db::Dialect::of(db::Backend::Sqlite);
    sqlite.createDatabase(folderOf(folder), kWorkName);
    db::Connection file = db::Connection::open(folderOf(folder), kWorkName);
    // A work file nobody else reads: written once without a journal, made safe on disk when it
    // is sealed.
    for (const char* pragma : {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF"})
        db::execute(file, QString::fromLatin1(pragma));
    {
        const Snapshot snapshot(source);
        const qint64 total = countRows(source);
        qint64 before = 0;
        db::Transaction writing(file);
        const int version = schema::storedVersion(source);
        for (const schema::Table& table : schema::tablesOfVersion(version)) {
            const QStringList statements = schema::createStatements(table, sqlite);
            db::execute(file, statements.first());
            const RowsCopied report = [&](qint64 copied) {
                if (progress)
                    progress(Stage::Writing, before + copied, total);
            };
            // The server's rows come through its COPY protocol where it has one.
            if (server) {
                TableHash hash;
                before += copyOut(source, file, table, hash, report);
                digests.tables.append(hash.digest(table.name));
            } else {
                before += copyTable(source, file, table, report);
            }
            // Indexes once the rows are in: one sort each instead of a growing tree per insert.
            for (const QString& statement : statements.mid(1))
                db::execute(file, statement);
        }
        writing.commit();
    }
    finishFile(file);
    return server ? std::optional<Digests>(digests) : std::nullopt;
}

// The last number given per prefix (GivenNumber::number), kept over a restore where it ranks above
// the file's: numbers printed after the backup was made are not given a second time.
struct GivenNumber
{
    QString prefix;
    QString number;
};

const QString kNumbersTable = QStringLiteral("cropdesk_numbers");

QList<GivenNumber> givenNumbers(const db::Connection& connection)
{
    db::Query query(connection, QStringLiteral("SELECT 前缀, 最后单号 FROM ") + kNumbersTable);
    query.exec();
    QList<GivenNumber> numbers;
    while (query.next())
        numbers.append({query.value(0).toString(), query.value(1).toString()});
    return numbers;
}

void keepGivenNumbers(const db::Connection& connection, const QList<GivenNumber>& before)
{
    for (const GivenNumber& kept : before) {
        const QString restored = db::readText(db::scalar(
            connection, QStringLiteral("SELECT 最后单号 FROM ") + kNumbersTable + QStringLiteral(" WHERE 前缀 = ?"),
            {kept.prefix}));
        if (restored.isEmpty())
            db::execute(connection, QStringLiteral("INSERT INTO ") + kNumbersTable + QStringLiteral(" (前缀, 最后单号) VALUES (?, ?)"),
                        {kept.prefix, kept.number});
        else if (schema::documentNumberRanksAbove(kept.number, restored))
            db::execute(connection, QStringLiteral("UPDATE ") + kNumbersTable + QStringLiteral(" SET 最后单号 = ? WHERE 前缀 = ?"),
                        {kept.number, kept.prefix});
    }
}

// Why a file SQLite itself cannot read is refused (the driver's own words go to the log).
QString unreadableText()
{
    return QStringLiteral("文件无法作为数据库读取（不是数据库文件或已损坏）");
}

qint64 rowsChecked(const Digests& checked, const QString& table)
{
    for (const TableDigest& digest : checked.tables) {
        if (digest.table == table)
            return digest.rows;
    }
    return 0;
}

} // namespace

void removeStaleWorkFolders(const QString& folder)
{
    const QDir dir(folder);
    const QStringList found =
        dir.entryList({kWorkFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : found) {
        QDir work(dir.filePath(name));
        // The lock of a backup still running on this computer or another is left alone; one whose
        // program ended on this computer is stale.
        QLockFile lock(work.filePath(kWorkLock));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        work.removeRecursively();
    }
}

QString defaultBackupName(const QString& accountSet, const QDateTime& now)
{
    return accountSet + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".db");
}

const QString kIntoDataFolder = QStringLiteral("不能把备份文件保存在帐套数据目录中，请另选位置！");

db::Outcome backUp(db::Connection& connection, const QString& path, const Progress& progress)
{
    const QFileInfo target(path);
    // A backup written among the account-set files could replace the live book or be listed as
    // one; the data folder is only known for the embedded store.
    if (const QString folder = connection.location().dataFolder; !folder.isEmpty()) {
        const QFileInfo data(folder);
        if (data.exists() && target.absoluteDir().canonicalPath() == data.canonicalFilePath())
            return db::Outcome::refused(kIntoDataFolder);
    }
    removeStaleWorkFolders(target.absolutePath());
    QTemporaryDir work(target.absoluteDir().filePath(kWorkFolderPrefix + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        return db::Outcome::refused(backupFailedText());
    // Held while the backup runs: a folder whose lock nobody holds is a killed backup's.
    QLockFile running(QDir(work.path()).filePath(kWorkLock));
    running.setStaleLockTime(0);
    if (!running.tryLock(0))
        return db::Outcome::refused(backupFailedText());
    const QString workFile = QDir(work.path()).filePath(kWorkName + QStringLiteral(".db"));
    try {
        std::optional<Digests> written;
        if (const QString statement = connection.dialect().copyIntoFileStatement(); !statement.isEmpty()) {
            // The engine writes the file itself from one read transaction of its own.
            const db::ServerLocation location = connection.location();
            const QString name = connection.databaseName();
            runBeside([&] { db::execute(db::Connection::open(location, name), statement, {workFile}); },
                      [&] {
                          if (progress)
                              progress(Stage::Writing, fileSize(workFile), 0);
                      });
        } else {
            // Read on a connection of its own beside this thread, so a progress window stays alive
            // while the file's indexes are built.
            const db::ServerLocation location = connection.location();
            const QString name = connection.databaseName();
            std::atomic<qint64> copied{0};
            std::atomic<qint64> total{0};
            runBeside(
                [&] {
                    db::Connection source = db::Connection::open(location, name);
                    written = copyIntoFile(source, work.path(), [&](Stage, qint64 done, qint64 all) {
                        copied = done;
                        total = all;
                    });
                },
                [&] {
                    if (progress)
                        progress(Stage::Writing, copied, total);
                });
        }
        std::optional<QString> problem;
        runBeside([&] { problem = sealFile(work.path(), written); },
                  [&] {
                      if (progress)
                          progress(Stage::Checking, 0, 0);
                  });
        if (problem)
            return db::Outcome::refused(backupFailedText());
        // Only its owner may read a copy of the books.
        if (!QFile::setPermissions(workFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return db::Outcome::refused(backupFailedText());
        std::error_code failed;
        std::filesystem::rename(std::filesystem::path(workFile.toStdU16String()),
                                std::filesystem::path(target.absoluteFilePath().toStdU16String()), failed);
        if (failed)
            return db::Outcome::refused(backupFailedText());
    } catch (const db::Error& error) {
        qWarning("backup failed: %s", qPrintable(error.message()));
        return db::Outcome::refused(backupFailedText());
    }
    return db::Outcome::finished(backedUpText());
}

RestoreOutcome restore(db::Connection& connection, const QString& path, const Progress& progress)
{
    using Status = RestoreOutcome::Status;
    // A copy of its own: the chosen file is only read, and nothing changes it while it is read.
    QTemporaryDir work;
    if (!work.isValid())
        return {Status::Refused, notABackupText(QStringLiteral("无法建立临时文件夹"))};
    const QString workFile = QDir(work.path()).filePath(kWorkName + QStringLiteral(".db"));
    std::optional<QString> problem;
    try {
        runBeside(
            [&] {
                if (!QFile::copy(path, workFile)) {
                    problem = QStringLiteral("无法读取文件 %1").arg(QDir::toNativeSeparators(path));
                    return;
                }
                db::Connection file = db::Connection::open(folderOf(work.path()), kWorkName);
                problem = problemWithShape(file);
                if (problem)
                    return;
                // A backup of an older version is brought to this program's version first.
                if (const int version = schema::storedVersion(file); version >= 1 && version < schema::kSchemaVersion) {
                    upgradeCopy(file, QFileInfo(path).fileName());
                    problem = problemWithShape(file);
                }
            },
            [&] {
                if (progress)
                    progress(Stage::Checking, fileSize(workFile), 0);
            });
    } catch (const db::Error& error) {
        qWarning("restore: the file could not be read: %s", qPrintable(error.message()));
        problem = unreadableText();
    }
    if (problem)
        return {Status::Refused, notABackupText(*problem)};

    // Every value is checked on a thread of its own while the rows go in on another connection;
    // nothing is committed before the check has passed.
    const db::ServerLocation location = connection.location();
    const QString name = connection.databaseName();
    std::atomic<qint64> loaded{0};
    std::atomic<qint64> total{0};
    RestoreOutcome outcome;
    runBeside(
        [&] {
            struct Checked
            {
                std::optional<QString> problem;
                Digests digests;
            };
            auto checking = std::async(std::launch::async, [&] {
                Checked checked;
                try {
                    const db::Connection file = db::Connection::open(folderOf(work.path()), kWorkName);
                    checked.problem = problemWithContent(file, &checked.digests);
                } catch (const db::Error& error) {
                    qWarning("restore: the file could not be read: %s", qPrintable(error.message()));
                    checked.problem = unreadableText();
                }
                return checked;
            });
            std::optional<Checked> checked;
            const auto finishChecking = [&]() -> const Checked& {
                if (!checked)
                    checked = checking.get();
                return *checked;
            };
            // Without waiting: whether the check has already refused the file.
            const auto refusedSoFar = [&] {
                if (!checked && checking.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                    return false;
                return finishChecking().problem.has_value();
            };
            const auto refusedByCheck = [&]() -> std::optional<RestoreOutcome> {
                if (const auto& problem = finishChecking().problem)
                    return RestoreOutcome{Status::Refused, notABackupText(*problem)};
                return std::nullopt;
            };
            try {
                db::Connection to = db::Connection::open(location, name);
                const db::Connection file = db::Connection::open(folderOf(work.path()), kWorkName);
                total = countRows(file);
                BulkLoad bulk(file, workFile, to);
                db::Transaction transaction(to);
                const QList<GivenNumber> given = givenNumbers(to);
                bulk.empty(schema::storedTables());
                struct Copied
                {
                    QString table;
                    qint64 rows;
                    qint64 stored;
                };
                QList<Copied> copied;
                for (const schema::Table& table : schema::storedTables()) {
                    if (refusedSoFar())
                        break;
                    const qint64 before = loaded;
                    const qint64 rows = bulk.load(table, [&](qint64 sofar) { loaded = before + sofar; });
                    loaded = before + rows;
                    copied.append({table.name, rows,
                                   db::scalar(to, QStringLiteral("SELECT count(*) FROM %1").arg(table.name)).toLongLong()});
                    advanceKeys(to, table);
                }
                if (auto refused = refusedByCheck()) {
                    outcome = *refused;
                    return;
                }
                // Exactly the rows checked, and all of them in the account set now.
                for (const Copied& table : copied) {
                    const qint64 expected = rowsChecked(checked->digests, table.table);
                    if (table.rows != expected || table.stored != expected) {
                        outcome = {Status::Refused, notABackupText(QStringLiteral("数据表 %1 复制了 %2 行，检查过 %3 行")
                                                                       .arg(table.table)
                                                                       .arg(table.stored)
                                                                       .arg(expected))};
                        return;
                    }
                }
                keepGivenNumbers(to, given);
                transaction.commit();
                outcome = {Status::Restored, restoredText()};
            } catch (const db::Error& error) {
                // A file the check refuses is told as such, whatever the load ran into.
                qWarning("restore failed: %s", qPrintable(error.message()));
                outcome = refusedByCheck().value_or(RestoreOutcome{Status::Failed, restoreFailedText()});
            }
        },
        [&] {
            if (progress)
                progress(Stage::Restoring, loaded, total);
        });
    return outcome;
}

QString backedUpText()
{
    return QStringLiteral("数据库已经成功备份到服务端的相应位置！");
}

QString backupFailedText()
{
    return QStringLiteral("数据库备份失败");
}

QString restoredText()
{
    return QStringLiteral("数据库恢复完成,现在重新启动本系统");
}

QString restoreFailedText()
{
    return QStringLiteral(
        "数据库恢复失败,请确认本操作是在服务端运行，并且没有其它客户端连接到服务端。现在重新启动本系统");
}

QString notABackupText(const QString& reason)
{
    return QStringLiteral("所选文件不是本系统的帐套备份文件，帐套数据没有改动。\n") + reason;
}

} // namespace cropdesk::accountsets
