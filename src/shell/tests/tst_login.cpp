/*
 * Drives the login window through Program, which builds every window of the shell on a scratch
 * account set and records message boxes and program starts instead of showing or running them.
 * Each test builds its own Program. It picks an account set, a department and a person through the
 * pick lists the way a user would. It then checks the session, the main window and the recorded
 * messages. The account set is made once per run. cleanup deletes every zgxx row with an ID above
 * 1, so each test and each data row starts with only the first staff row.
 */
#include "core/login.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/passwordhash.h"
#include "shell/tdlf.h"
#include "shell/tmanin.h"
#include "shell/windowregistry.h"
#include "schema/versions.h"
#include "testbackend.h"
#include "version1fixture.h"
#include "ui/fields.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using ui::testing::findControl;

// One run of the program's windows on the test's account set.
struct Program
{
    // context is built from session and messages. Members are constructed in declaration order, so
    // both exist before context, and context exists before windows, which takes it.
    core::Session session;
    ui::testing::RecordingMessages messages;
    QStringList started;
    ui::AppContext context;
    shell::WindowRegistry windows;

    // The start callback records each name and reports success, so nothing is launched.
    // missingConfigurationStartsTheSetupTool reads `started` to see what would have been run.
    explicit Program(const core::HjpzConfig& config)
        : context{session, messages, QString(), config,
                  [this](const QString& name) {
                      started << name;
                      return true;
                  }},
          windows(context)
    {
        // The configured server goes into the session before any window is created or shown.
        session.ServerIp = config.serverIp;
        session.ServerName = config.serverName;
        windows.createAll();
        windows.login()->show();
        windows.login()->activateWindow();
        // Opening gives the account-set list the focus; without a configuration that closes it.
        if (!QTest::qWaitFor([this] { return login()->isActiveWindow() || !login()->isVisible(); }))
            QTest::qFail("the login window did not become active", __FILE__, __LINE__);
    }

    shell::Tdlf* login() const { return windows.login(); }
    // Finds the pick list by its caption on the login window; every helper below goes through it,
    // so a caption changed in the window must change here.
    ui::PickList* list(const QString& caption) const { return findControl<ui::PickList>(login(), caption); }

    // Moves the focus as a user does, so the lists' enter and leave handlers run; a list is
    // clicked, its popup opened and closed.
    void focus(QWidget* widget)
    {
        // processEvents after each step lets the focus-in, popup and focus-out handlers run before
        // the next step. listsAreRebuiltOnEveryFocus relies on this to see rows added meanwhile.
        widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        if (auto* list = qobject_cast<ui::PickList*>(widget)) {
            list->showPopup();
            QCoreApplication::processEvents();
            list->hidePopup();
            QCoreApplication::processEvents();
        }
    }

    // Focuses the list first so it is rebuilt from the database, then copies its items. For
    // example, after a staff row is added in 财务部, the department list read here includes 财务部.
    QStringList entries(const QString& caption)
    {
        ui::PickList* pick = list(caption);
        focus(pick);
        QStringList values;
        for (int i = 0; i < pick->count(); ++i)
            values << pick->itemText(i);
        return values;
    }

    // Selects `value` by its text after the list has been rebuilt by focus.
    void choose(const QString& caption, const QString& value)
    {
        ui::PickList* pick = list(caption);
        focus(pick);
        // If `value` is not in the list, findText gives no matching index, so the text differs and
        // the QCOMPARE fails. A failed QCOMPARE returns only from choose, and QtTest still reports
        // the failure.
        pick->setCurrentIndex(pick->findText(value));
        QCOMPARE(pick->text(), value);
    }

    // Chooses in the order the lists depend on: the account set fills the departments, and the
    // department fills the people. The password is cleared and then typed key by key, so the
    // field's maximum length applies as it would to a user.
    void logIn(const QString& accountSet, const QString& department, const QString& person, const QString& password)
    {
        choose("请选择帐套:", accountSet);
        choose("部      门", department);
        choose("人      员", person);
        auto* field = findControl<QLineEdit>(login(), "密      码");
        focus(field);
        field->clear();
        QTest::keyClicks(field, password);
        QTest::mouseClick(findControl<QPushButton>(login(), "登陆"), Qt::LeftButton);
    }
};

// Tests share one scratch account set, made in initTestCase. Tests that change it undo their
// changes, and cleanup removes the staff rows they add.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    core::HjpzConfig m_config;

    // A null QVariant stores NULL in 密码, which staffLogsIn uses as the "NULL stored" case.
    void addStaff(const QString& department, const QString& name, const QVariant& password)
    {
        db::execute(m_set->connection(), "INSERT INTO zgxx (姓名, 所属部门, 密码) VALUES (?, ?, ?)",
                    {name, department, password});
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_config = testing::configUnderTest();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // QtTest calls cleanup after every test function and after every data row. Only the staff row
    // with ID 1 survives.
    void cleanup() { db::execute(m_set->connection(), "DELETE FROM zgxx WHERE \"ID\" > 1"); }

    // Typing eight digits into a field with a maximum length of 6 leaves "123456", which shows the
    // limit holds for keyboard input and not just for setText.
    void layoutAndCaption()
    {
        Program program(m_config);
        QCOMPARE(program.login()->windowTitle(), QString("系统登陆(默认用户原始密码：1)"));
        QVERIFY(program.login()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        auto* password = findControl<QLineEdit>(program.login(), "密      码");
        QCOMPARE(password->maxLength(), 6);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), int('*'));
        QCOMPARE(password->toolTip(), QString("默认用户原始密码为：1"));
        QTest::keyClicks(password, "12345678");
        QCOMPARE(password->text(), QString("123456"));
        QVERIFY(findControl<QPushButton>(program.login(), "退出"));
        // CROPDESK_SCREENSHOT names a file to keep the window's picture in (run under Xvfb to see it).
        if (const QString file = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !file.isEmpty())
            program.login()->grab().save(file);
        // The login window is the first window the registry creates.
        QCOMPARE(program.windows.creationOrder().first(), QString("Tdlf"));
    }

    // The account-set list opens on its first entry, and the session keeps the same list the user
    // sees. 办公室 gets all six permissions.
    void successfulLoginFillsTheSessionAndShowsTheMainWindow()
    {
        Program program(m_config);
        const QStringList sets = program.entries("请选择帐套:");
        QVERIFY2(sets.contains(m_set->name()), qPrintable(sets.join(",") + " / " + program.context.location().dataFolder));
        QCOMPARE(program.list("请选择帐套:")->currentIndex(), 0);
        QCOMPARE(program.session.AccountSetList, sets);

        program.logIn(m_set->name(), "办公室", "系统管理员", "1");

        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
        const core::Session& s = program.session;
        QCOMPARE(s.AccountSet, m_set->name());
        QCOMPARE(s.CurrentDepartment, QString("办公室"));
        QCOMPARE(s.CurrentUser, QString("系统管理员"));
        QCOMPARE(s.permissions, (core::Permissions{true, true, true, true, true, true}));
        QVERIFY(s.MainConnection.isOpen());
        QCOMPARE(s.MainConnection.databaseName(), m_set->name());
        QCOMPARE(s.ServerConnectionString.backend, m_config.backend);

        shell::Tmanin* main = program.windows.mainWindow();
        QVERIFY(main->isVisible());
        QVERIFY(!program.login()->isVisible());
        QCOMPARE(main->windowTitle(), QString("Tillora种植业管理系统  2016"));
        QCOMPARE(main->accountSetPane(), "当前帐套：" + m_set->name());
        QCOMPARE(main->userPane(), QString("当前用户：办公室的系统管理员"));
    }

    // One box only. The session stays without a user, the login window stays up, and the typed
    // password is kept in the field.
    void wrongPasswordIsRefusedWithItsBox()
    {
        Program program(m_config);
        program.logIn(m_set->name(), "办公室", "系统管理员", "2");
        QCOMPARE(program.messages.shown().size(), 1);
        QCOMPARE(program.messages.lastText(), QString("密码不正确，请重新输入"));
        QCOMPARE(program.messages.lastTitle(), QString("提示信息"));
        QVERIFY(program.session.CurrentUser.isEmpty());
        QVERIFY(!program.windows.mainWindow()->isVisible());
        QVERIFY(program.login()->isVisible());
        QCOMPARE(findControl<QLineEdit>(program.login(), "密      码")->text(), QString("2"));
    }

    // An account set of an older version is backed up and upgraded when it is chosen, and the user
    // is told so; one a newer program made is refused and offers nothing to log in to.
    void olderAccountSetsAreUpgradedNewerOnesRefused()
    {
        // In Qt's test mode, any standard location used during the upgrade resolves to Qt's test
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        const db::ServerLocation location = m_config.location(m_config.folder());
        const QString older = testing::uniqueAccountSetName();
        // Installs a second account set at data version 1. The guard drops it when the test
        // returns, also after a failed check.
        testing::installVersion1(location, older);
        const auto drop = qScopeGuard([&] { db::Dialect::of(location.backend).dropDatabase(location, older); });
        {
            // Marks the scratch set as version 3, newer than this program accepts. The write runs
            // in a transaction and is committed at once so that the Program sees it.
            db::Transaction t(m_set->connection());
            schema::writeVersion(m_set->connection(), 3);
            t.commit();
        }
        // Puts the current schema version back on every exit path, so later tests can open the
        // scratch set.
        const auto current = qScopeGuard([&] {
            db::Transaction t(m_set->connection());
            schema::writeVersion(m_set->connection(), schema::kSchemaVersion);
            t.commit();
        });

        Program program(m_config);
        program.choose("请选择帐套:", older);
        // Leaving the list opens the account set; its progress window may take the focus for a
        // while, which the window manager then gives back.
        program.focus(program.list("部      门"));
        // Reactivating and waiting gives the login window the focus back before its lists are read
        // again.
        program.login()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.login()));
        QCOMPARE(program.entries("部      门"), QStringList({"办公室", "zgxx所属部门1", "zgxx所属部门2", "zgxx所属部门3"}));
        // (The list's first entry, which may be the newer one, was refused on the way.)
        const QString backup = program.messages.lastText().section("升级前的数据已备份到：", 1);
        QCOMPARE(program.messages.lastText(), "帐套“" + older + "”已从数据版本 1 升级到版本 2。\n升级前的数据已备份到：" + backup);
        QVERIFY2(QFile::exists(backup), qPrintable(backup));
        QFile::remove(backup);
        // The upgrade ran on the session's open connection and stored version 2.
        QCOMPARE(schema::storedVersion(program.session.MainConnection), 2);
        // Chosen again, it is simply opened.
        program.messages.clear();
        // The upgraded set now opens without another message, and the login succeeds.
        program.logIn(older, "办公室", "系统管理员", "1");
        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
        QVERIFY(program.windows.mainWindow()->isVisible());

        // A fresh Program chooses the version-3 set. It is refused, no departments are offered,
        // the connection stays closed and no account set is recorded.
        Program again(m_config);
        again.choose("请选择帐套:", m_set->name());
        QCOMPARE(again.entries("部      门"), QStringList());
        QCOMPARE(again.messages.lastText(), "帐套“" + m_set->name() +
                                                "”的数据版本为 3，本程序只能使用版本 2 及以前的帐套，请使用新版本的程序！");
        QVERIFY(!again.session.MainConnection.isOpen());
        QVERIFY(again.session.AccountSet.isEmpty());
    }

    // Only 办公室 has staff after cleanup, so it is the only department offered.
    void onlyDepartmentsWithStaffAreOffered()
    {
        Program program(m_config);
        program.choose("请选择帐套:", m_set->name());
        QCOMPARE(program.entries("部      门"), QStringList({"办公室"}));
    }

    // Staff added after the lists were first filled show on the next focus, without a new Program.
    void listsAreRebuiltOnEveryFocus()
    {
        Program program(m_config);
        program.choose("请选择帐套:", m_set->name());
        program.choose("部      门", "办公室");
        QCOMPARE(program.entries("人      员"), QStringList({"系统管理员"}));
        // Another workstation adds people meanwhile.
        addStaff("财务部", "王会计", QVariant());
        addStaff("办公室", "赵文书", QVariant());
        QCOMPARE(program.entries("部      门"), QStringList({"办公室", "财务部"}));
        program.choose("部      门", "办公室");
        QCOMPARE(program.entries("人      员"), QStringList({"系统管理员", "赵文书"}));
    }

    // Each row stores `stored` for 李工 and types `typed`. The hashed password is case-sensitive
    // ("ABC" is refused). An empty or NULL stored password accepts only an empty typed one. A
    // plain-text stored password is accepted when the same text is typed.
    void staffLogsIn_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("hashed") << QVariant(schema::PasswordHash::hash("abc")) << "abc" << true;
        QTest::newRow("hashed, wrong case") << QVariant(schema::PasswordHash::hash("abc")) << "ABC" << false;
        QTest::newRow("empty stored, empty typed") << QVariant("") << "" << true;
        QTest::newRow("NULL stored, empty typed") << QVariant() << "" << true;
        QTest::newRow("empty stored, something typed") << QVariant("") << "x" << false;
        QTest::newRow("plain text from an old book") << QVariant("123") << "123" << true;
    }
    void staffLogsIn()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // The staff row is removed by cleanup after each data row, so rows never see each other's
        // 李工.
        addStaff("温室组", "李工", stored);
        Program program(m_config);
        program.logIn(m_set->name(), "温室组", "李工", typed);
        QCOMPARE(program.session.CurrentUser.isEmpty(), !accepted);
        QCOMPARE(program.windows.mainWindow()->isVisible(), accepted);
        if (accepted) {
            // 温室组 has no bm row: every permission off.
            QCOMPARE(program.session.permissions, core::Permissions{});
            QVERIFY(program.messages.shown().isEmpty());
        } else {
            QCOMPARE(program.messages.lastText(), QString("密码不正确，请重新输入"));
        }
    }

    // Two identical staff rows with different hashes. The department is still listed once, the
    // second row's password is refused and the first one's is accepted, so the first row found
    // decides.
    void firstOfTwoEqualRowsDecides()
    {
        addStaff("财务部", "张三", schema::PasswordHash::hash("first"));
        addStaff("财务部", "张三", schema::PasswordHash::hash("second"));
        {
            Program program(m_config);
            program.choose("请选择帐套:", m_set->name());
            QCOMPARE(program.entries("部      门"), QStringList({"办公室", "财务部"}));
            program.logIn(m_set->name(), "财务部", "张三", "second");
            QCOMPARE(program.messages.lastText(), QString("密码不正确，请重新输入"));
        }
        // The inner scope destroyed the first Program, so this one starts with empty lists and no
        // messages.
        Program program(m_config);
        program.logIn(m_set->name(), "财务部", "张三", "first");
        QCOMPARE(program.session.CurrentUser, QString("张三"));
        // Permission order is personnel, funds, productionData, productionManagement,
        // stockAndSales, customerRelations. 财务部 thus has funds and stockAndSales only.
        QCOMPARE(program.session.permissions, (core::Permissions{false, true, false, false, true, false}));
    }

    void missingChoicesAreRefused()
    {
        Program program(m_config);
        program.choose("请选择帐套:", m_set->name());
        // Clicking 登陆 with only the account set chosen gives exactly one message, and the main
        // window stays hidden.
        QTest::mouseClick(findControl<QPushButton>(program.login(), "登陆"), Qt::LeftButton);
        QCOMPARE(program.messages.texts(), QStringList({"请选择部门或人员!"}));
        QVERIFY(!program.windows.mainWindow()->isVisible());
    }

    // Port 1 on the loopback address makes the PostgreSQL connection fail. The account-set list
    // stays empty without a message. Each later list focus adds one "请先选择帐套！", so there is one
    // after the department list and two after the person list.
    void unreachableServerLeavesTheListsEmpty()
    {
        core::HjpzConfig config = m_config;
        config.backend = db::Backend::Postgresql;
        config.host = "127.0.0.1";
        config.port = 1;
        Program program(config);
        QVERIFY(program.entries("请选择帐套:").isEmpty());
        QVERIFY(program.messages.shown().isEmpty());
        QVERIFY(program.entries("部      门").isEmpty());
        QCOMPARE(program.messages.texts(), QStringList({"请先选择帐套！"}));
        QVERIFY(program.entries("人      员").isEmpty());
        QCOMPARE(program.messages.texts(), QStringList({"请先选择帐套！", "请先选择帐套！"}));
    }

    // With no server IP the login window closes itself, which the constructor's wait accepts.
    // envsetup is requested through the start callback.
    void missingConfigurationStartsTheSetupTool()
    {
        core::HjpzConfig config = m_config;
        config.serverIp.clear();
        Program program(config);
        QCOMPARE(program.messages.texts(),
                 QStringList({"没有找到环境配置信息，请运行 ‘‘envsetup’’ 输入服务端信息后再运行此系统！"}));
        QCOMPARE(program.started, QStringList({"envsetup"}));
        QVERIFY(!program.login()->isVisible());
        QVERIFY(!program.windows.mainWindow()->isVisible());
    }

    // The file sets an initial password of 7 characters, one more than the login field takes.
    // Reading it gives a message naming the file, and nothing is started.
    void unusableConfigurationIsShownAndEndsTheProgram()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("hjpz.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[服务器ip]\r\nip=127.0.0.1\r\n[数据库]\r\n类型=PostgreSQL\r\n初始密码=1234567\r\n");
        f.close();
        Program program(core::HjpzConfig::read(file));
        QCOMPARE(program.messages.texts(),
                 QStringList({file + " 中[数据库]的“初始密码”最多 6 个字符（登录窗口的密码框只能输入 6 个字符），现在是 7 个字符！"}));
        QVERIFY(program.started.isEmpty());
        QVERIFY(!program.login()->isVisible());
        QVERIFY(!program.windows.mainWindow()->isVisible());
        // The login's field really does stop at that length.
        QCOMPARE(findControl<QLineEdit>(program.login(), "密      码")->maxLength(), core::HjpzConfig::kMaxPasswordLength);
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestLogin in
// declaration order.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
