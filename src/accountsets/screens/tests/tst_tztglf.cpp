/*
 * Tests the account set management window. It lists the account sets at the current location,
 * creates a new one from a typed name, and deletes a selected one after asking. Two scratch sets
 * live for the whole run, one of them being the set the user is logged into, and each test opens a
 * fresh window. Names a test makes carry the process ID and are dropped by that test, because a
 * shared database server may hold the account sets of other runs. Checks on files apply only to
 * SQLite, where each account set is a file in the data folder.
 */
#include "accountsets/screens/tztglf.h"
#include "core/hjpzconfig.h"
#include "db/dialect.h"
#include "db/query.h"
#include "schema/accountsetcreator.h"
#include "schema/tables.h"
#include "ui/testing/screenrun.h"

#include <QLabel>
#include <QPushButton>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// The files of the SQLite account sets, or nothing on a server.
QStringList files(const db::ServerLocation& location)
{
    // Sorted by name, so two listings compare equal when the folder has not changed. On a server,
    // the empty list makes every file comparison hold.
    return location.backend == db::Backend::Sqlite
               ? QDir(location.dataFolder).entryList(QDir::Files, QDir::Name)
               : QStringList();
}

} // namespace

class TestTztglf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // A second account set, so that the current one is not the last.
    std::unique_ptr<testing::ScratchAccountSet> m_other;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<accountsets::Tztglf> m_window;

    // The location of the set the user is logged into.
    db::ServerLocation location() const { return m_set->location(); }
    ui::DataGrid* grid() { return findControl<ui::DataGrid>(m_window.get(), "帐套"); }
    QLineEdit* newName() { return findControl<QLineEdit>(m_window.get(), "新帐套"); }
    QPushButton* button(const QString& text) { return findControl<QPushButton>(m_window.get(), text); }
    // The names in the grid's first column, in the grid's order.
    QStringList gridNames()
    {
        QStringList names;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            names << grid()->model()->index(row, 0).data().toString();
        return names;
    }
    QStringList listed() const
    {
        // Asks the server itself rather than the grid, and keeps only the names containing 种植业,
        // the prefix every account set in these tests gets.
        QStringList names;
        for (const QString& name : db::Dialect::of(location().backend).listDatabases(location()))
            if (name.contains("种植业"))
                names << name;
        return names;
    }
    void select(const QString& name)
    {
        // A name that is not in the grid fails the test and reports that name.
        const int row = gridNames().indexOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        ScreenRun::clickRow(grid(), row);
    }
    // A name for this run only, typed without the prefix.
    static QString typedName(const QString& stem)
    {
        // For example, stem B2 in process 4321 gives B24321, and the account set becomes
        // 种植业_B24321.
        return stem + QString::number(QCoreApplication::applicationPid());
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        // Created once for the whole run and dropped in cleanupTestCase.
        m_set = std::make_unique<testing::ScratchAccountSet>();
        m_other = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase()
    {
        m_other.reset();
        m_set.reset();
    }
    void init()
    {
        // Every window is opened as a user of m_set.
        m_run = std::make_unique<ScreenRun>(*m_set);
        m_window = std::make_unique<accountsets::Tztglf>(m_run->context);
        QVERIFY(ScreenRun::open(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_run.reset();
    }

    void showsTheAccountSetsAndTheCurrentOne()
    {
        QCOMPARE(m_window->windowTitle(), QString("帐套管理"));
        QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QStringList labels;
        for (QLabel* label : m_window->findChildren<QLabel*>())
            labels << label->text();
        // On failure, the message lists every label that was found.
        QVERIFY2(labels.contains("当前使用的帐套：" + m_set->name()), qPrintable(labels.join(',')));
        QVERIFY(labels.contains("请谨慎选择处理！"));
        QCOMPARE(newName()->toolTip(), QString("您必须输入数字或字母的组合名称,否则将会出错!"));
        QCOMPARE(grid()->model()->headerData(0, Qt::Horizontal).toString(), QString("帐套"));
        // Other runs may add account sets to a shared server at any moment; these two are there.
        QVERIFY(gridNames().contains(m_set->name()));
        QVERIFY(gridNames().contains(m_other->name()));

        // Rendered in every run, whether or not a file is named to keep the picture in.
        const QImage shot = m_window->grab().toImage();
        // CROPDESK_SCREENSHOT names a file to keep the picture in.
        if (const QString file = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !file.isEmpty())
            shot.save(file);
    }

    void createMakesTheAccountSetWithItsSeedRows()
    {
        const QString full = "种植业_" + typedName("B2");
        // Dropped first, in case an account set with the same process-stamped name is still there.
        db::Dialect::of(location().backend).dropDatabase(location(), full);
        ScreenRun::type(newName(), typedName("B2"));
        ScreenRun::click(button("新建"));
        // The success message gives the full name and the starting password of 系统管理员.
        QCOMPARE(m_run->messages.texts(),
                 QStringList{"成功创建新帐套：" + full + "！初始用户'系统管理员'密码为'" +
                             core::HjpzConfig::defaultInitialPassword() + "'"});
        QVERIFY(gridNames().contains(full));
        // The name field is cleared after a successful create.
        QVERIFY(newName()->text().isEmpty());
        {
            // Opened in its own block, so the connection is closed before the set is dropped at
            // the end.
            const db::Connection created = db::Connection::open(location(), full);
            const QMap<QString, int> seeded{{"lggz", 2}, {"bm", 4}, {"zgxx", 1}, {"gzxx", 1}, {"rylx", 6}};
            // Every table of the schema is counted. QMap::value gives 0 for a table not in the
            // map, so all the other tables must be empty.
            for (const schema::Table& table : schema::tables())
                QCOMPARE(db::scalar(created, "SELECT count(*) FROM " + table.name).toInt(),
                         seeded.value(table.name));
            // The seeded 系统管理员 gets ID 1.
            QCOMPARE(db::scalar(created, "SELECT \"ID\" FROM zgxx WHERE 姓名 = ?", {"系统管理员"}).toInt(),
                     1);
            QCOMPARE(db::distinctTexts(created, "SELECT 工作 FROM lggz"), (QStringList{"种植", "采收/出圃"}));
        }

        // The same name again is refused and keeps what was typed.
        m_run->messages.clear();
        ScreenRun::type(newName(), typedName("B2"));
        ScreenRun::click(button("新建"));
        // A name that already exists is refused with this message.
        QCOMPARE(m_run->messages.texts(), QStringList{"要增加的帐套已经存在，请重新输入'帐套名称'！"});
        QCOMPARE(newName()->text(), typedName("B2"));
        db::Dialect::of(location().backend).dropDatabase(location(), full);
    }

    void createRefusesNamesBeforeTouchingAnything_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString onlyLettersAndDigits =
            "帐套名称只能由数字或字母组成，不能含有空格、引号、分号、点、斜杠等符号，请重新输入！";
        // Each case must be refused before any database or file is made.
        QTest::newRow("empty") << ""
                               << "请输入帐套名称！";
        QTest::newRow("semicolon") << "A;x" << onlyLettersAndDigits;
        QTest::newRow("quote") << "甲'" << onlyLettersAndDigits;
        QTest::newRow("path") << "..\\x" << onlyLettersAndDigits;
        // Twenty characters of 甲, which the window refuses as too long.
        QTest::newRow("too long for a database name")
            << QString(20, QChar(u'甲')) << "帐套名称太长，请输入较短的名称！";
    }
    void createRefusesNamesBeforeTouchingAnything()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QString full = "种植业_" + typed;
        const db::Dialect& dialect = db::Dialect::of(location().backend);
        // A snapshot of the data folder, to show afterwards that nothing was written.
        const QStringList filesBefore = files(location());
        ScreenRun::type(newName(), typed);
        ScreenRun::click(button("新建"));
        QCOMPARE(m_run->messages.texts(), QStringList{message});
        QVERIFY(!dialect.databaseExists(location(), full));
        // The work database that belongs to an account set must not exist either.
        QVERIFY(!dialect.databaseExists(location(), db::Dialect::workDatabaseName(full)));
        QCOMPARE(files(location()), filesBefore);
        // The typed text is kept so it can be corrected.
        QCOMPARE(newName()->text(), typed);
    }

    void deleteAsksThenDropsTheAccountSet()
    {
        const QString full = "种植业_" + typedName("D");
        // Made directly, not through the window, so that only deleting is under test.
        QVERIFY(schema::createAccountSet(location(), full, "1").created());
        {
            // Files SQLite keeps beside an account set that was in use go with it.
            const db::Connection used = db::Connection::open(location(), full);
            db::execute(used, "INSERT INTO tz (标题) VALUES (?)", {"通知"});
        }
        // Leaves an empty -wal file beside the database, as SQLite keeps for a set that was in
        // use. The temporary QFile closes when the statement ends.
        QFile(location().dataFolder + "/" + full + ".db-wal").open(QIODevice::WriteOnly);
        // Reopened so the grid lists the set made above.
        m_window->hide();
        QVERIFY(ScreenRun::open(m_window.get()));

        select(full);
        // The first answer is No: one question is asked, and the set remains.
        m_run->messages.answer(false);
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.shown().size(), 1);
        QCOMPARE(m_run->messages.lastTitle(), QString("是否删除此帐套？"));
        QCOMPARE(m_run->messages.lastText(), QString("你确定删除此帐套吗？"));
        QVERIFY(listed().contains(full));

        m_run->messages.clear();
        // Selected again after the messages were cleared, before answering Yes.
        select(full);
        m_run->messages.answer(true);
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(),
                 (QStringList{"你确定删除此帐套吗？", "删除帐套" + full + "成功！"}));
        QVERIFY(!listed().contains(full));
        QVERIFY(!gridNames().contains(full));
        // No file whose name starts with the set's name remains, the -wal file included.
        for (const QString& file : files(location()))
            QVERIFY2(!file.startsWith(full), qPrintable(file));
    }

    void deleteRefusesTheCurrentAccountSetWithoutAsking()
    {
        select(m_set->name());
        // Refused outright: only the refusal is recorded, and no question is asked.
        ScreenRun::click(button("删除"));
        QCOMPARE(
            m_run->messages.texts(),
            QStringList{"帐套" + m_set->name() + "是当前正在使用的帐套，不能删除！请登录其它帐套后再删除。"});
        QVERIFY(listed().contains(m_set->name()));
    }

    // Another program working in it holds it back, a file as well as a server's database.
    void deleteRefusesAnAccountSetInUseElsewhere()
    {
        const QString full = "种植业_" + typedName("U");
        QVERIFY(schema::createAccountSet(location(), full, "1").created());
        {
            // Kept open through the delete attempt, as another client would keep it.
            const db::Connection elsewhere = db::Connection::open(location(), full);
            QCOMPARE(db::scalar(elsewhere, "SELECT count(*) FROM rylx").toInt(), 6);
            m_window->hide();
            QVERIFY(ScreenRun::open(m_window.get()));
            select(full);
            m_run->messages.answer(true);
            ScreenRun::click(button("删除"));
            QCOMPARE(m_run->messages.lastText(),
                     "帐套" + full + "正在被其它客户端使用，不能删除！请在其它客户端退出此帐套后再删除。");
            QVERIFY(listed().contains(full));
            // The open connection still reads the six seeded rows, so nothing was removed
            // underneath it.
            QCOMPARE(db::scalar(elsewhere, "SELECT count(*) FROM rylx").toInt(), 6);
        }
        // Once the other program has let go, it goes.
        m_run->messages.answer(true);
        // No new select here: the test relies on the row picked inside the block still being
        // selected.
        ScreenRun::click(button("删除"));
        QVERIFY(!listed().contains(full));
    }

    void deleteRefusesTheLastAccountSet()
    {
        // Skipped on a server, where other runs' account sets would keep this one from being the
        // last.
        if (location().backend != db::Backend::Sqlite)
            QSKIP("a shared server lists the account sets of other runs");
        QTemporaryDir alone;
        db::ServerLocation there = location();
        there.dataFolder = alone.path();
        QVERIFY(schema::createAccountSet(there, "种植业_唯一", "1").created());
        // The run's config now points at the folder that holds only 种植业_唯一; init builds a fresh
        // run for the next test, so this change does not carry over.
        m_run->context.config.dataFolder = alone.path();
        m_window->hide();
        QVERIFY(ScreenRun::open(m_window.get()));
        QCOMPARE(gridNames(), QStringList{"种植业_唯一"});
        // Nothing else is selected before clicking, and deleting the sole set is refused.
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(),
                 QStringList{"现在是最后一个帐套了，请先增加一个有效帐套后再删除，否则将无法登陆系统！"});
        // The database file is still there after the refusal.
        QVERIFY(QFile::exists(alone.filePath("种植业_唯一.db")));
    }
};

QTEST_MAIN(TestTztglf)
#include "tst_tztglf.moc"
