/*
 * Tests backUp and restore of account sets against one scratch account set on the backend under
 * test. The cases check that a round trip brings back exactly the rows backed up and that key
 * counters then keep moving past them. They also check that stale work folders are cleared, that a
 * backup into the data folder is refused, and that damaged or altered files are refused with a
 * named reason and leave the book unchanged. Further cases cover a restore that fails partway and
 * is rolled back, a timestamptz column, and a file moving between SQLite and PostgreSQL. Rows are
 * compared through accountSetRows, and tests undo their changes by deleting rows or restoring a
 * backup.
 */
#include "accountsetrows.h"
#include "accountsets/backup.h"
#include "core/hjpzconfig.h"
#include "db/dberror.h"
#include "schema/accountsetcreator.h"
#include "testbackend.h"

#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using Status = accountsets::RestoreOutcome::Status;

namespace {

// A few rows in tables early and late in the creation order: ledger rows with their identity
// values, dates with and without a time, a picture, an integer quantity, NULLs and a note with
// line ends, a tab and backslashes, a negative zero.
void addBook(const db::Connection& c, const QString& tag)
{
    // Three ledger rows with amounts 100.25, 200.5 and 300.75, dates 2026-06-10 to 2026-06-12, and
    // a NULL note.
    for (int i = 0; i < 3; ++i)
        db::execute(
            c, "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)",
            {QString("销售收入" + tag), 100.25 * (i + 1), db::dateValue(QDate(2026, 6, 10 + i)), QVariant()});
    // 0.1 + 0.2 is stored as its exact double, which the 17-digit form of accountSetRows tells
    // apart from 0.3.
    db::execute(c, "INSERT INTO cpzz (土地编号, 名称, 数量, 种植时间, 照片) VALUES (?, ?, ?, ?, ?)",
                {QString("A1" + tag), "玫瑰", 0.1 + 0.2, db::dateValue(QDate(2025, 3, 1)),
                 QByteArray("\xff\xd8\x00jpeg", 7)});
    // An integer quantity of 12 and a date-time that carries a time, so it must stay a date-time
    // when restored.
    db::execute(
        c, "INSERT INTO xs (出库单号, 数量, 日期) VALUES (?, ?, ?)",
        {QString("XSCK" + tag), 12, db::dateTimeValue(QDateTime(QDate(2026, 6, 1), QTime(14, 5, 6)))});
    db::execute(c, "INSERT INTO lg (姓名, 年龄) VALUES (?, ?)", {QString("王五" + tag), 40});
    // A note with the characters a bulk load has to pass through unchanged.
    db::execute(c, "INSERT INTO zj (类型, 金额, 备注) VALUES (?, ?, ?)",
                {QString("备注" + tag), 0.0, QString("第一行\n第二行\t制表\\反斜杠\\N\r末尾 ")});
    db::execute(c, "INSERT INTO spps (商品名称) VALUES (?)", {QString("尿素" + tag)});
    // A negative zero, which SQLite keeps as the whole number 0.
    db::execute(c, "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {QString("负零" + tag), -0.0});
    // The book differs from the seeded tables by a removed row as well as by the added ones.
    db::execute(c, "DELETE FROM rylx WHERE 人员类型 = ?", {"外聘职工"});
}

// The file as written, or its first half, or bytes that are no database.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY here returns only from this helper; the calling test goes on after a failure is
    // recorded.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The key of the first row of a table of a SQLite file.
qint64 firstKey(const QString& path, const QString& table)
{
    qint64 key = -1;
    {
        // A named connection keeps this file apart from the account set's connection; the inner
        // block ends the QSqlDatabase before removeDatabase drops the name.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reading");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // Stays -1 only when the file will not open or the query fails; an empty table gives a
            // NULL minimum, which reads as 0.
            if (query.exec("SELECT min(rowid) FROM " + table) && query.next())
                key = query.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("reading");
    return key;
}

// Runs statements on a SQLite file directly, as another tool would change it.
void changeFile(const QString& path, const QStringList& statements)
{
    {
        // The same pattern as firstKey: a named connection inside a block, removed after the block
        // ends.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "crafting");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text() + ": " + statement));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("crafting");
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    QTemporaryDir m_folder;

    // Every test shares this one scratch account set, so its rows must be back as addBook left
    // them when a test ends.
    db::Connection& c() { return m_set->connection(); }
    QString file(const QString& name) const { return m_folder.filePath(name); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        // The book is filled once for the whole run, with the tag 甲.
        addBook(c(), "甲");
    }
    void cleanupTestCase() { m_set.reset(); }

    void backupRestoresTheBookAsItWas()
    {
        const auto before = testing::accountSetRows(c());
        QList<accountsets::Stage> stages;
        const QString path = file("book.db");
        // A file already at the target path must be replaced by the backup.
        writeFile(path, "an older file of that name");
        const db::Outcome done = accountsets::backUp(
            c(), path, [&](accountsets::Stage stage, qint64, qint64) { stages << stage; });
        QCOMPARE(done.done, QString("数据库已经成功备份到服务端的相应位置！"));
        QVERIFY(done.accepted());
        QVERIFY(stages.contains(accountsets::Stage::Checking));
        // Nothing but the file is left in the folder.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"book.db"});

        // A plain SQLite tool reads it.
        const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
        // Skipped when no sqlite3 is on the path. The expected output is 5 ledger rows (three plus
        // the note row plus the negative zero) and the delete journal mode.
        if (!sqlite3.isEmpty()) {
            QProcess tool;
            tool.start(sqlite3, {path, "SELECT count(*) FROM zj; PRAGMA journal_mode;"});
            QVERIFY(tool.waitForFinished());
            QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QString("5\ndelete\n"));
        }

        // A row added after the backup, which the restore must remove again.
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)",
                    {"备份后", -5.0, db::dateValue(QDate(2026, 6, 15))});
        stages.clear();
        const accountsets::RestoreOutcome restored = accountsets::restore(
            c(), path, [&](accountsets::Stage stage, qint64, qint64) { stages << stage; });
        QCOMPARE(restored.message, QString("数据库恢复完成,现在重新启动本系统"));
        QCOMPARE(int(restored.status), int(Status::Restored));
        QVERIFY(stages.contains(accountsets::Stage::Restoring));
        QCOMPARE(testing::accountSetRows(c()), before);

        // New keys follow the restored ones.
        const int highest = db::scalar(c(), "SELECT max(\"ID\") FROM zj").toInt();
        db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"恢复后"});
        QVERIFY(db::scalar(c(), "SELECT \"ID\" FROM zj WHERE 类型 = ?", {"恢复后"}).toInt() > highest);
        db::execute(c(), "INSERT INTO lg (姓名) VALUES (?)", {"新"});
        // The restored worker keeps 编号 1, and exactly one row has it, so the new worker's 编号 did
        // not start again at 1.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM lg WHERE 编号 = 1").toInt(), 1);
        QVERIFY(db::scalar(c(), "SELECT 编号 FROM lg WHERE 姓名 = ?", {"新"}).toInt() > 1);
        // Removes the probes so later tests see the book as restored.
        db::execute(c(), "DELETE FROM zj WHERE 类型 = ?", {"恢复后"});
        db::execute(c(), "DELETE FROM lg WHERE 姓名 = ?", {"新"});
    }

    // A killed backup's work folder goes with the next backup into that folder; the folder of a
    // backup still running stays.
    void theNextBackupRemovesWhatAKilledOneLeft()
    {
        // A folder of its own, so the stale work folders do not touch m_folder.
        QTemporaryDir folder;
        QDir here(folder.path());
        QVERIFY(here.mkpath(".cropdesk-backup-killed"));
        writeFile(here.filePath(".cropdesk-backup-killed/backup.db"), QByteArray(4096, 'x'));
        QVERIFY(here.mkpath(".cropdesk-backup-running"));
        // A held lock stands for a backup still running; tryLock(0) fails at once instead of
        // waiting.
        QLockFile running(here.filePath(".cropdesk-backup-running/lock"));
        QVERIFY(running.tryLock(0));

        QVERIFY(accountsets::backUp(c(), here.filePath("book.db")).accepted());
        // The killed folder is gone and the locked one remains beside the new backup.
        QCOMPARE(here.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{".cropdesk-backup-running", "book.db"}));
        running.unlock();
        // Once the lock is released, the formerly running folder counts as stale too.
        accountsets::removeStaleWorkFolders(folder.path());
        QCOMPARE(here.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"book.db"});
    }

    // The embedded store's own folder takes no backup: it could replace the live book.
    void noBackupIntoTheDataFolder()
    {
        const QString folder = c().location().dataFolder;
        // An empty data folder means the backend keeps no account-set files, so there is nothing
        // to test.
        if (folder.isEmpty())
            QSKIP("the server keeps no account-set files");
        const auto before = testing::accountSetRows(c());
        // This is the path of the live account set file itself.
        const QString live = QDir(folder).filePath(m_set->name() + ".db");
        const db::Outcome refused = accountsets::backUp(c(), live);
        QCOMPARE(refused.refusal, QString("不能把备份文件保存在帐套数据目录中，请另选位置！"));
        QCOMPARE(testing::accountSetRows(c()), before);
        // Any file in the data folder is refused, not only the live book's name, and no file is
        // created there.
        QVERIFY(!accountsets::backUp(c(), QDir(folder).filePath("copy.db")).accepted());
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath("copy.db")));
    }

    // Files no backup of this program is, or one it wrote and something changed since: each is
    // refused, naming the table and the reason, before anything is replaced. `%1` in a reason is
    // the key of the first row of the changed table once changed.
    void aFileThatIsNoBackupChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("statements"); // run on a copy of a good backup
        QTest::addColumn<QString>("reason");         // empty: the engine's own words
        // Picks the row with the lowest rowid of a table, so a change hits one row whose key
        // firstKey can report later.
        const QString first = " WHERE rowid = (SELECT min(rowid) FROM %1)";
        const QString firstLedger = first.arg("zj");
        const QString firstWorker = first.arg("lg");
        QTest::newRow("garbage") << "garbage" << QStringList() << "文件无法作为数据库读取（不是数据库文件或已损坏）";
        // An empty reason means the message is only checked to start with the prefix and to add
        // something after it.
        QTest::newRow("half a file") << "truncated" << QStringList() << "";
        QTest::newRow("foreign database") << "foreign" << QStringList() << "缺少数据表 bm";
        QTest::newRow("no such file") << "missing" << QStringList()
                                      << "无法读取文件 " + QDir::toNativeSeparators(file("no such file.db"));
        QTest::newRow("one byte short") << "short" << QStringList() << "";
        QTest::newRow("a column missing")
            << "changed" << QStringList{"DROP TABLE zj", "CREATE TABLE zj (ID INTEGER, 类型 TEXT, 金额 REAL, 时间 TEXT)"}
            << "数据表 zj 缺少列 备注";
        QTest::newRow("a column renamed") << "changed" << QStringList{"ALTER TABLE zj RENAME COLUMN 备注 TO 说明"}
                                          << "数据表 zj 缺少列 备注";
        QTest::newRow("the ledger a view")
            << "changed"
            << QStringList{"ALTER TABLE zj RENAME TO zj_old",
                           "CREATE VIEW zj AS SELECT ID, 类型, 金额, 时间, 备注 FROM zj_old WHERE 0"}
            << "文件含有视图 zj";
        QTest::newRow("a trigger") << "changed"
                                   << QStringList{"CREATE TRIGGER 清空 AFTER INSERT ON bm BEGIN DELETE FROM zj; END"}
                                   << "文件含有触发器 清空";
        QTest::newRow("an amount beyond the bound")
            << "changed" << QStringList{"UPDATE zj SET 金额 = 1e308" + firstLedger}
            << "数据表 zj 行号 %1 的“金额”不是本程序范围内的数字";
        QTest::newRow("an amount not finite") << "changed" << QStringList{"UPDATE zj SET 金额 = 9e999" + firstLedger}
                                              << "数据表 zj 行号 %1 的“金额”不是本程序范围内的数字";
        QTest::newRow("text in a number column") << "changed" << QStringList{"UPDATE zj SET 金额 = 'abc'" + firstLedger}
                                                 << "数据表 zj 行号 %1 的“金额”不是本程序范围内的数字";
        QTest::newRow("a fraction in an integer column")
            << "changed" << QStringList{"UPDATE lg SET 年龄 = 40.5" + firstWorker}
            << "数据表 lg 行号 %1 的“年龄”不是整数";
        QTest::newRow("a name longer than its column")
            << "changed" << QStringList{"UPDATE lg SET 姓名 = '" + QString(50, QChar(0x738B)) + "'" + firstWorker}
            << "数据表 lg 行号 %1 的“姓名”不是不超过 10 个字符的文字";
        QTest::newRow("bytes in a text column") << "changed" << QStringList{"UPDATE lg SET 姓名 = x'00ff'" + firstWorker}
                                                << "数据表 lg 行号 %1 的“姓名”不是不超过 10 个字符的文字";
        QTest::newRow("a date that is none") << "changed" << QStringList{"UPDATE zj SET 时间 = '2026-02-30'" + firstLedger}
                                             << "数据表 zj 行号 %1 的“时间”不是日期";
        QTest::newRow("text that is not UTF-8")
            << "changed" << QStringList{"UPDATE zj SET 备注 = CAST(x'e4bd' AS TEXT)" + firstLedger}
            << "数据表 zj 行号 %1 的“备注”不是有效的文字";
        QTest::newRow("a department without name")
            << "changed"
            << QStringList{"CREATE TABLE bm_free AS SELECT * FROM bm", "DROP TABLE bm", "ALTER TABLE bm_free RENAME TO bm",
                           "UPDATE bm SET 部门名称 = NULL" + first.arg("bm")}
            << "数据表 bm 行号 %1 的“部门名称”为空或不是不超过 30 个字符的文字";
        QTest::newRow("a NUL in a text") << "changed"
                                         << QStringList{"UPDATE zj SET 备注 = '甲' || char(0) || '乙'" + firstLedger}
                                         << "数据表 zj 行号 %1 的“备注”不是有效的文字";
        QTest::newRow("a value changed since the backup")
            << "changed" << QStringList{"UPDATE zj SET 金额 = 1" + firstLedger}
            << "数据表 zj 的内容与备份时不符（文件被改动过）";
        QTest::newRow("a row removed since the backup") << "changed" << QStringList{"DELETE FROM lg" + firstWorker}
                                                        << "数据表 lg 的内容与备份时不符（文件被改动过）";
    }
    void aFileThatIsNoBackupChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, statements);
        QFETCH(QString, reason);
        const QString good = file("good.db");
        // good.db is made once, by the first data row, and copied by the later rows.
        if (!QFile::exists(good))
            QVERIFY(accountsets::backUp(c(), good).accepted());
        // Each data row works on its own file, named by its tag; for "no such file" that name is
        // the missing path itself.
        const QString path = file(QTest::currentDataTag() + QString(".db"));
        QFile::remove(path);
        QFile source(good);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        if (kind == "garbage") {
            // As many 'x' bytes as the good file has.
            writeFile(path, QByteArray(bytes.size(), 'x'));
        } else if (kind == "truncated") {
            writeFile(path, bytes.left(bytes.size() / 2));
        } else if (kind == "short") {
            writeFile(path, bytes.left(bytes.size() - 1));
        } else if (kind == "foreign") {
            // The path was removed above, so opening it creates a new database whose only table is
            // notes, and restore reports the missing bm.
            changeFile(path, {"CREATE TABLE notes (line TEXT)", "INSERT INTO notes VALUES ('x')"});
        } else if (kind == "changed") {
            QVERIFY(QFile::copy(good, path));
            changeFile(path, statements);
            if (reason.contains("%1"))
                reason = reason.arg(firstKey(path, reason.section(' ', 1, 1)));
        }
        // A row that no backup holds, which a refused restore must keep.
        db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"尚未备份"});
        const auto before = testing::accountSetRows(c());

        const accountsets::RestoreOutcome outcome = accountsets::restore(c(), path);
        QCOMPARE(int(outcome.status), int(Status::Refused));
        const QString prefix = "所选文件不是本系统的帐套备份文件，帐套数据没有改动。\n";
        if (reason.isEmpty())
            QVERIFY2(outcome.message.startsWith(prefix) && outcome.message.size() > prefix.size(),
                     qPrintable(outcome.message));
        else
            QCOMPARE(outcome.message, prefix + reason);
        QCOMPARE(testing::accountSetRows(c()), before);
        // Removed so the next data row starts from the same book.
        db::execute(c(), "DELETE FROM zj WHERE 类型 = ?", {"尚未备份"});
    }

    // Ledger rows the account set refuses (here a rule of its own that the file breaks): the
    // tables before the ledger are emptied and refilled before the failure, and all of it is
    // rolled back.
    void aRestoreThatFailsHalfwayLeavesTheBookAsItWas()
    {
        const QString path = file("clashing.db");
        QFile::remove(path);
        QVERIFY(accountsets::backUp(c(), path).accepted());
        // The file gains a department and two ledger rows equal in 类型 and 金额, which the unique
        // index below turns into a failure while the ledger is loaded.
        changeFile(path, {"DROP TABLE cropdesk_manifest", "INSERT INTO bm (部门名称) VALUES ('备份里的部门')",
                          "INSERT INTO zj (ID, 类型, 金额) VALUES (70, '两次', 1), (71, '两次', 1)"});
        // More departments than the file holds: their row keys lie above the file's.
        for (const char* department : {"备份后甲", "备份后乙", "备份后丙"})
            db::execute(c(), "INSERT INTO bm (部门名称) VALUES (?)", {QString::fromUtf8(department)});
        db::execute(c(), "CREATE UNIQUE INDEX 只许一次 ON zj (类型, 金额)");
        // The scope guard drops the index on every exit, including a failed comparison.
        const auto dropRule = qScopeGuard([&] { db::execute(c(), "DROP INDEX 只许一次"); });
        const auto before = testing::accountSetRows(c());

        const accountsets::RestoreOutcome outcome = accountsets::restore(c(), path);
        QCOMPARE(outcome.message,
                 QString("数据库恢复失败,"
                         "请确认本操作是在服务端运行，并且没有其它客户端连接到服务端。现在重新启动本系统"));
        // Failed rather than Refused: the file passed the checks, and the failure came while
        // loading.
        QCOMPARE(int(outcome.status), int(Status::Failed));
        // The rows equal the earlier ones, including the three later departments, so the emptied
        // and refilled tables were rolled back.
        QCOMPARE(testing::accountSetRows(c()), before);
        // New rows still get keys of their own.
        db::execute(c(), "INSERT INTO bm (部门名称) VALUES (?)", {"之后"});
        // The pattern %后% matches the three 备份后 departments and 之后, so bm goes back to its rows
        // before this test.
        db::execute(c(), "DELETE FROM bm WHERE 部门名称 LIKE ?", {"%后%"});
    }

    // A table with a server column of a type the binary COPY form is not written for (here the
    // ledger's times with their zone) takes COPY's text form, its notes' escapes and all.
    void aColumnOfAnotherTypeIsLoadedAsText()
    {
        if (testing::backendUnderTest() != db::Backend::Postgresql)
            QSKIP("the binary COPY form is the server's");
        const QString path = file("as-text.db");
        QFile::remove(path);
        QVERIFY(accountsets::backUp(c(), path).accepted());
        // The column type changes after the backup, so the restore meets timestamptz where the
        // file holds a plain time.
        db::execute(c(), "ALTER TABLE zj ALTER COLUMN 时间 TYPE timestamptz");
        const auto restoreType = qScopeGuard([&] { db::execute(c(), "ALTER TABLE zj ALTER COLUMN 时间 TYPE timestamp"); });
        const auto before = testing::accountSetRows(c());
        // Emptying zj shows that the compared rows came from the file.
        db::execute(c(), "DELETE FROM zj");
        QCOMPARE(int(accountsets::restore(c(), path).status), int(Status::Restored));
        QCOMPARE(testing::accountSetRows(c()), before);
    }

    // The same file restores into an account set of the other backend, both ways.
    void aBackupMovesBetweenTheBackends()
    {
        if (qEnvironmentVariableIsEmpty("CROPDESK_PG_HOST"))
            QSKIP("needs CROPDESK_PG_* for the PostgreSQL side");
        db::ServerLocation other;
        QTemporaryDir otherFolder;
        // Testing on SQLite, the other side is a PostgreSQL server taken from the environment;
        // otherwise it is a SQLite folder inside a temporary directory.
        if (testing::backendUnderTest() == db::Backend::Sqlite) {
            other = db::ServerLocation{db::Backend::Postgresql,
                                       {},
                                       qEnvironmentVariable("CROPDESK_PG_HOST"),
                                       qEnvironmentVariableIntValue("CROPDESK_PG_PORT"),
                                       qEnvironmentVariable("CROPDESK_PG_USER"),
                                       qEnvironmentVariable("CROPDESK_PG_PASSWORD")};
        } else {
            other.dataFolder = otherFolder.path();
        }
        const QString name = testing::uniqueAccountSetName();
        QVERIFY(schema::createAccountSet(other, name, core::HjpzConfig::defaultInitialPassword()).created());
        // Drop is declared before the block that opens the connection, so that connection closes
        // first and the database is dropped on every exit from the test.
        struct Drop
        {
            db::ServerLocation location;
            QString name;
            ~Drop() { db::Dialect::of(location.backend).dropDatabase(location, name); }
        } drop{other, name};
        {
            db::Connection there = db::Connection::open(other, name);
            // The tag 乙 makes the other book differ from this one before the restore.
            addBook(there, "乙");

            const QString here = file("here.db");
            QVERIFY(accountsets::backUp(c(), here).accepted());
            QCOMPARE(int(accountsets::restore(there, here).status), int(Status::Restored));
            QCOMPARE(testing::accountSetRows(there), testing::accountSetRows(c()));

            const auto mine = testing::accountSetRows(c());
            // A date-time row added on the far side, so the file restored back holds exactly one
            // more ledger row.
            db::execute(there, "INSERT INTO zj (类型, 时间) VALUES (?, ?)",
                        {"那边记的", db::dateTimeValue(QDateTime(QDate(2026, 6, 14), QTime(8, 0)))});
            const QString back = file("there.db");
            QVERIFY(accountsets::backUp(there, back).accepted());
            QCOMPARE(int(accountsets::restore(c(), back).status), int(Status::Restored));
            QCOMPARE(testing::accountSetRows(c()), testing::accountSetRows(there));
            QCOMPARE(testing::accountSetRows(c())["zj"].size(), mine["zj"].size() + 1);
        }
        // Restoring here.db puts the scratch book back as it was before this test.
        QVERIFY(accountsets::restore(c(), file("here.db")).status == Status::Restored);
    }
};

// The tests create no widgets, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
