/*
 * Tests account-set creation on one backend chosen by the test harness, around a scratch account
 * set made in initTestCase and shared by all tests. Some tests read that set's seed rows, column
 * order and hashed password. Others create more sets under unique names and drop them when done.
 * The crash and contention cases start the creation helper as a separate process. It pauses at a
 * chosen CreationStep until a line arrives on its stdin, so a test can kill it there or let it
 * finish while another creation runs in this process.
 */
#include "core/accountsets.h"
#include "core/hjpzconfig.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "schema/accountsetcreator.h"
#include "schema/accountsetnames.h"
#include "schema/passwordhash.h"
#include "schema/tables.h"
#include "helperprocess.h"
#include "testbackend.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace cropdesk;

class TestAccountSet : public QObject
{
    Q_OBJECT

    // A program creating `name` that stops at `step` until told to go on.
    struct Creator : testing::HelperProcess
    {
        // The data folder is passed on every backend. The helper reads it only for SQLite and uses
        // the server location otherwise.
        Creator(const db::ServerLocation& location, const QString& name, const QString& step)
            : HelperProcess(CREATION_HELPER, {name, step, location.dataFolder})
        {
        }
    };

    // No account set of that name, and nothing of its creation left.
    void verifyNothingOf(const QString& name, bool workDatabaseLeft)
    {
        // Three checks are made: the login listing, the database under the name itself, and
        // whether the work database is still there, which the caller states.
        const db::ServerLocation location = m_set->location();
        const db::Dialect& dialect = db::Dialect::of(location.backend);
        QVERIFY(!core::listAccountSets(location).contains(name));
        QVERIFY(!dialect.databaseExists(location, name));
        QCOMPARE(dialect.listDatabases(location).contains(db::Dialect::workDatabaseName(name)), workDatabaseLeft);
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }

    void holdsExactlyTheSeedRows()
    {
        // Tables missing from this hash must be empty, since value() returns 0 for them.
        const QHash<QString, int> seeded{{"lggz", 2}, {"bm", 4}, {"zgxx", 1}, {"gzxx", 1}, {"rylx", 6}};
        QCOMPARE(schema::tables().size(), 33);
        for (const schema::Table& table : schema::tables()) {
            const int rows = db::scalar(m_set->connection(), "SELECT count(*) FROM " + table.name).toInt();
            QVERIFY2(rows == seeded.value(table.name, 0), qPrintable(table.name + ": " + QString::number(rows)));
        }
        QCOMPARE(db::scalar(m_set->connection(), "SELECT \"ID\" FROM zgxx WHERE 姓名 = ?", {"系统管理员"}).toInt(), 1);
    }

    void seedRowsCarryTheirValues()
    {
        db::Query bm(m_set->connection(), "SELECT 部门名称, 人员管理权限, 资金管理权限, 生产数据权限, 生产管理权限, "
                                          "进销存管理权限, 客户关系管理权限, 单位名称, 单位地址 FROM bm");
        bm.exec();
        QStringList rows;
        while (bm.next()) {
            QStringList values;
            for (int i = 0; i < 9; ++i)
                values << bm.value(i).toString();
            rows << values.join('|');
        }
        // The SELECT has no ORDER BY, so rows are sorted before being compared with the sorted
        // expected list.
        rows.sort();
        const QString unit = schema::seedUnitName() + '|' + schema::seedUnitAddress();
        QCOMPARE(rows, QStringList({"办公室|是|是|是|是|是|是|" + unit, "生产部门|否|否|否|是|是|否|" + unit,
                                    "财务部|否|是|否|否|是|否|" + unit, "运营部|否|否|是|是|否|是|" + unit}));

        // Ordering by the row key checks the staff types as a sequence, not merely as a set.
        db::Query types(m_set->connection(), "SELECT 人员类型 FROM rylx ORDER BY " + db::Dialect::rowKey());
        types.exec();
        QStringList staffTypes;
        while (types.next())
            staffTypes << types.value(0).toString();
        QCOMPARE(staffTypes, QStringList({"退休职工", "返聘职工", "病休职工", "在职正式职工", "在职临时职工", "外聘职工"}));

        db::Query wage(m_set->connection(), "SELECT 发放工资时间, 实发工资, 所属部门 FROM gzxx");
        wage.exec();
        QVERIFY(wage.next());
        QCOMPARE(db::readDate(wage.value(0)), QDate(2008, 8, 8));
        QCOMPARE(wage.value(1).toDouble(), 0.0);
        QCOMPARE(wage.value(2).toString(), QString("办公室"));
    }

    void columnsComeBackInDeclaredOrder()
    {
        const QSqlDatabase db = m_set->connection().handle();
        for (const schema::Table& table : schema::tables()) {
            const QSqlRecord record = db.record(table.name);
            QStringList names;
            for (int i = 0; i < record.count(); ++i) {
                if (record.fieldName(i) != db::Dialect::rowKey())
                    names << record.fieldName(i);
            }
            QCOMPARE(names, table.columnNames());
        }
    }

    void administratorPasswordIsStoredHashed()
    {
        const QString stored =
            db::scalar(m_set->connection(), "SELECT 密码 FROM zgxx WHERE \"ID\" = 1").toString();
        const QString initial = core::HjpzConfig::defaultInitialPassword();
        // Only one character long, so if the stored value differs from it, the password was not
        // kept as typed.
        QCOMPARE(initial.size(), 1);
        QVERIFY(stored != initial);
        QVERIFY(schema::PasswordHash::isHash(stored));
        QVERIFY(schema::PasswordHash::verify(stored, initial));
        QVERIFY(!schema::PasswordHash::verify(stored, initial + "x"));
        // An empty typed password fails against a hash. Only a non-hash stored value that is empty
        // accepts an empty password.
        QVERIFY(!schema::PasswordHash::verify(stored, QString()));
    }

    void identityColumnsCountOnAfterTheSeed()
    {
        db::Connection& c = m_set->connection();
        db::execute(c, "INSERT INTO zgxx (姓名, 所属部门) VALUES (?, ?)", {"张三", "财务部"});
        // The seed row took ID 1, so the next insert gets 2. lg has no seed rows, so its 编号 starts
        // at 1.
        QCOMPARE(db::scalar(c, "SELECT \"ID\" FROM zgxx WHERE 姓名 = ?", {"张三"}).toInt(), 2);
        db::execute(c, "INSERT INTO lg (姓名) VALUES (?)", {"李四"});
        QCOMPARE(db::scalar(c, "SELECT 编号 FROM lg").toInt(), 1);
        // Removing both rows leaves the shared set holding only its seed rows for the other tests.
        db::execute(c, "DELETE FROM zgxx WHERE 姓名 = ?", {"张三"});
        db::execute(c, "DELETE FROM lg");
    }

    void existingNameIsRefused()
    {
        const auto outcome = schema::createAccountSet(m_set->location(), m_set->name(), "1");
        QCOMPARE(outcome.status, schema::CreationOutcome::Status::AlreadyExists);
        QCOMPARE(outcome.message, QString("要增加的帐套已经存在，请重新输入'帐套名称'！"));
    }

    void successTextForBothCallers()
    {
        const QString name = testing::uniqueAccountSetName();
        const auto outcome = schema::createAccountSet(m_set->location(), name, "7");
        QVERIFY(outcome.created());
        // The text shows the given password, here "7", as typed and not hashed.
        QCOMPARE(outcome.message, "成功创建新帐套：" + name + "！初始用户'系统管理员'密码为'7'");
        {
            // The scope closes this connection before the database is dropped.
            db::Connection c = core::openAccountSet(m_set->location(), name);
            const QString stored = db::scalar(c, "SELECT 密码 FROM zgxx").toString();
            QVERIFY(schema::PasswordHash::verify(stored, "7"));
        }
        db::Dialect::of(m_set->location().backend).dropDatabase(m_set->location(), name);
    }

    void workNamesAreNeverListed()
    {
        for (const QString& name : {QString("种植业_测试"), QString("种植业_tillora"), testing::uniqueAccountSetName()}) {
            const QString work = db::Dialect::workDatabaseName(name);
            QVERIFY2(!schema::AccountSetNames::isListed(work), qPrintable(work));
            // 63 bytes is the same limit that AccountSetNames keeps for names.
            QVERIFY(work.toUtf8().size() <= 63);
        }
        // Different names give different work names, so two creations never share one work
        // database.
        QVERIFY(db::Dialect::workDatabaseName("种植业_a") != db::Dialect::workDatabaseName("种植业_b"));
    }

    // A creation killed at any step leaves nothing listed, and creating the name again works.
    void killedCreationLeavesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("empty work database") << "WorkDatabaseMade";
        QTest::newRow("tables made, seed rows not yet") << "TablesMade";
        QTest::newRow("built, not yet in place") << "Built";
    }
    void killedCreationLeavesNothing()
    {
        QFETCH(QString, step);
        const db::ServerLocation location = m_set->location();
        const QString name = testing::uniqueAccountSetName();
        {
            Creator creator(location, name, step);
            // The helper's output is printed if the step is never reached.
            QVERIFY2(creator.reaches(step), qPrintable(creator.output));
            // Meanwhile the login lists only what is complete.
            verifyNothingOf(name, true);
            // The scratch set still shows, so a creation in progress does not disturb the listing.
            QVERIFY(core::listAccountSets(location).contains(m_set->name()));
            creator.process.kill();
            QVERIFY(creator.process.waitForFinished());
        }
        // Killed mid-creation, only the work database remains; no account set of that name exists.
        verifyNothingOf(name, true);

        // This creation clears what the killed one left, then builds the set in full.
        QVERIFY(schema::createAccountSet(location, name, "1").created());
        QVERIFY(core::listAccountSets(location).contains(name));
        QVERIFY(!db::Dialect::of(location.backend).listDatabases(location).contains(db::Dialect::workDatabaseName(name)));
        // On SQLite the pattern also catches any file whose name starts with the work name, not
        // just the database file.
        if (location.backend == db::Backend::Sqlite)
            QCOMPARE(QDir(location.dataFolder).entryList({db::Dialect::workDatabaseName(name) + "*"}), QStringList());
        {
            db::Connection c = core::openAccountSet(location, name);
            // Six staff types, four departments and administrator ID 1 show a complete seed.
            QCOMPARE(db::scalar(c, "SELECT count(*) FROM rylx").toInt(), 6);
            QCOMPARE(db::scalar(c, "SELECT count(*) FROM bm").toInt(), 4);
            QCOMPARE(db::scalar(c, "SELECT \"ID\" FROM zgxx").toInt(), 1);
        }
        db::Dialect::of(location.backend).dropDatabase(location, name);
    }

    void secondCreatorWaitsAndIsToldTheNameExists()
    {
        const db::ServerLocation location = m_set->location();
        const QString name = testing::uniqueAccountSetName();
        // The first creator pauses at Built: tables and seed rows are committed, but nothing is
        // yet under the name.
        Creator first(location, name, "Built");
        QVERIFY2(first.reaches("Built"), qPrintable(first.output));

        std::atomic<bool> done = false;
        schema::CreationOutcome second;
        QString failure;
        std::thread thread([&] {
            try {
                second = schema::createAccountSet(location, name, "2");
            } catch (const db::Error& error) {
                failure = error.message();
            }
            done = true;
        });
        // After 500 ms the second creation should still be running. waited records this before the
        // first creator is released.
        QTest::qWait(500);
        const bool waited = !done;
        // The line ends the helper's getline so it goes on. Closing the write channel then ends
        // its stdin.
        first.process.write("go\n");
        first.process.closeWriteChannel();
        const bool firstFinished = first.reaches("Created");
        thread.join();
        QVERIFY(waited);
        QVERIFY2(firstFinished, qPrintable(first.output));
        QCOMPARE(failure, QString());
        // The second creation is told the name exists instead of failing with a DbError.
        QCOMPARE(second.status, schema::CreationOutcome::Status::AlreadyExists);
        {
            db::Connection c = core::openAccountSet(location, name);
            // The first creator's password "1" is stored; the second's "2" never was.
            QVERIFY(schema::PasswordHash::verify(db::scalar(c, "SELECT 密码 FROM zgxx").toString(), "1"));
        }
        db::Dialect::of(location.backend).dropDatabase(location, name);
    }

    void badNamesCreateNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("quote") << "a'b";
        QTest::newRow("double quote") << "a\"b";
        QTest::newRow("semicolon") << "x;drop";
        QTest::newRow("blank") << "a b";
        QTest::newRow("dot") << "a.b";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "..\\a";
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("empty") << "";
        // 30 characters of 3 UTF-8 bytes each make 90 bytes. With the 10-byte prefix that is 100,
        // over 63.
        QTest::newRow("too long") << QString(30, QChar(0x6d4b));
    }
    void badNamesCreateNothing()
    {
        QFETCH(QString, typed);
        const db::ServerLocation location = m_set->location();
        const QStringList before = db::Dialect::of(location.backend).listDatabases(location);
        const QString fullName = schema::AccountSetNames::fullName(typed);
        const auto outcome = schema::createAccountSet(location, fullName, "1");
        QCOMPARE(outcome.status, schema::CreationOutcome::Status::InvalidName);
        QVERIFY(!outcome.message.isEmpty());
        QVERIFY(!db::Dialect::of(location.backend).databaseExists(location, fullName));
        // The full list of databases is compared only on SQLite.
        if (location.backend == db::Backend::Sqlite)
            QCOMPARE(db::Dialect::of(location.backend).listDatabases(location), before);
    }

    void listingFollowsTheNamingRules_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("listed");
        QTest::newRow("prefix and name") << "种植业_%1" << true;
        QTest::newRow("one character after") << "%1种植业X" << true;
        QTest::newRow("anything before") << "abc%1种植业_果园" << true;
        QTest::newRow("ends with the stem") << "%1种植业" << false;
        QTest::newRow("tillora anywhere") << "x%1tillora" << true;
        QTest::newRow("tillora in capitals") << "%1TILLORAbook" << true;
        QTest::newRow("unrelated") << "farm%1" << false;
        QTest::newRow("stem split") << "种植%1业_x" << false;
    }
    void listingFollowsTheNamingRules()
    {
        QFETCH(QString, stem);
        QFETCH(bool, listed);
        const db::ServerLocation location = m_set->location();
        const db::Dialect& dialect = db::Dialect::of(location.backend);
        // %1 becomes "t" plus the process id, so with pid 4321 the first row is "种植业_t4321". The
        // last row becomes "种植t4321业_x", which splits the stem.
        const QString name = stem.arg(QString("t%1").arg(QCoreApplication::applicationPid()));
        dialect.createDatabase(location, name);
        const QStringList names = core::listAccountSets(location);
        // The database is dropped before the comparison, so a failed QCOMPARE leaves nothing
        // behind.
        dialect.dropDatabase(location, name);
        QCOMPARE(names.contains(name), listed);
        QVERIFY(names.contains(m_set->name()));
    }

private:
    // Created in initTestCase and released in cleanupTestCase; every test reads its location or
    // connection.
    std::unique_ptr<testing::ScratchAccountSet> m_set;
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAccountSet)
#include "tst_accountset.moc"
