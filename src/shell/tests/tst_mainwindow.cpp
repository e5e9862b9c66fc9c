/*
 * Tests the main window and the screens it opens, using LoggedIn, which creates every window on
 * the scratch account set. LoggedIn fills the session as 系统管理员 of 办公室 without going through the
 * login window, and it records messages, queued answers and program starts. Two tables,
 * screenItems and otherItems, feed the data-driven menu tests, and everyMenuItemIsInATable checks
 * that together they name every menu path. Tests expect the clock fixed by testing::pinEnvironment
 * (09:30 shows in expected texts), and tests that move it put it back. No cleanup slot runs here,
 * so each test removes the rows it inserts.
 */
#include "accountsets/backup.h"
#include "accountsets/screens/datamanagement.h"
#include "core/clock.h"
#include "core/login.h"
#include "db/query.h"
#include "schema/passwordhash.h"
#include "shell/permissions.h"
#include "shell/scheduledbackup.h"
#include "shell/tbmqxf.h"
#include "shell/tmanin.h"
#include "shell/trjsmsf.h"
#include "shell/txgmm.h"
#include "shell/windowregistry.h"
#include "testbackend.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"
#include "ui/testing/screenrun.h"

#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace cropdesk;
using ui::testing::findControl;

namespace {
// What a screen reader hears as the control's name.
QString heard(QWidget* widget)
{
    // Returns the accessible Name, which is what the status-bar and grid checks compare.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}
// The menu items that open a screen, with the screen's window.
struct ScreenItem
{
    // name labels the data row. path is the menu path with '|' between levels, and window is the
    // registry name of the window the item should show.
    const char* name;
    const char* path;
    const char* window;
};
// The static list is built on first use and returned by reference. The data function and
// everyMenuItemIsInATable therefore read the same entries.
const QList<ScreenItem>& screenItems()
{
    static const QList<ScreenItem> items = {
        {"personnel", "人事类基础信息|人事工资管理", "Trsdaf"},
        {"departments", "人事类基础信息|部门及权限设置", "Tbmqxf"},
        {"staff types", "人事类基础信息|职工类型设置", "Trylxf"},
        {"suppliers", "人事类基础信息|供应商管理", "Tgysf"},
        {"materials inbound", "进销存管理|生产资料入库", "Trkf"},
        {"materials outbound", "进销存管理|生产资料出库", "Tspckf"},
        {"purchase requests", "进销存管理|生产资料采购申请", "Tcgsqf"},
        {"funds", "资金管理", "Tcwf"},
        {"password", "人事类基础信息|修改当前登陆用户密码", "Txgmm"},
        {"land register", "生产类基础信息|土地信息", "Ttdxxf"},
        {"land allocation", "生产类基础信息|土地分配", "Ttdfpf"},
        {"maintenance reminders", "生产类基础信息|日常维护提醒设置", "Trctxf"},
        {"land overview", "生产类基础信息|土地综合信息查看", "Tzhxxf"},
        {"work types", "生产类基础信息|工作种类", "Tgzzlf"},
        {"temporary workers", "人事类基础信息|临工管理|临工信息", "Tlgxxf"},
        {"temporary wages", "人事类基础信息|临工管理|临工工资", "Tlggzf"},
        {"account sets", "数据管理|帐套管理", "Tztglf"},
        {"publish notice", "网络通讯|发布通知", "Ttzf"},
        {"view notices", "网络通讯|查看通知", "Tcktzf"},
        {"chat", "网络通讯|文字聊天", "Tltf"},
        {"memo", "生产劳动|个人备忘录", "Tmmxxf"},
        {"work records", "生产劳动|工作情况记录", "Tgzrzf"},
        {"planting", "生产劳动|产品种植", "Tcpzzf"},
        {"surveys", "生产劳动|规格和产量变化记录", "Tcpdcf"},
        {"planting cost", "成本管理|种植成本管理", "Tcbglf"},
        {"cost budget", "成本管理|成本预算设置", "Tcbysf"},
        {"fixed assets", "固定资产管理", "Tgdzc_m"},
        {"customers", "人事类基础信息|客户管理|客户管理", "Tkhglf"},
        {"customer types", "人事类基础信息|客户管理|客户类型/单位管理", "Tdwkhlxgl"},
        {"product inbound", "进销存管理|产品入库（采收/出圃）", "Tcprkf"},
        {"base-data import", "数据管理|导入帐套基本数据", "Tsjdrf"},
        {"summary", "信息汇总", "Txxhzf"},
        {"sales", "进销存管理|产品出库（销售）", "Tcpkcf"},
        {"calendar", "常用工具|万年历", "Twnlf"},
    };
    return items;
}

// The other items: what each does, also when the program or page it starts is missing.
struct OtherItem
{
    // missing is a name the start callback refuses. effect picks the branch of
    // menuItemsWithoutAScreenAnswer, and detail is what that branch expects: a started name, a
    // message, a panel text, a dialog object name, a picker mark or a question title.
    QString name;
    QString path;
    QString missing;
    QString effect;
    QString detail;
};
// Built on each call because the page address comes from ui::makerWebPage(). The "no manual" row
// differs from "manual" only in its effect, because the manual folder is linked only for effect
// "manual".
QList<OtherItem> otherItems()
{
    const QString page = ui::makerWebPage();
    const QString noBrowser = "无法打开网页，请检查本机是否安装了网页浏览器。";
    return {
        {"calculator", "常用工具|计算器", "", "started", "calc"},
        {"no calculator", "常用工具|计算器", "calc", "message",
         "没有找到计算器程序，请在本机安装一个计算器（如 gnome-calculator 或 kcalc）后再试。"},
        {"phone", "网络通讯|网络电话", "", "started", "电话"},
        {"no phone", "网络通讯|网络电话", "电话", "message", "没有找到网络电话程序“电话”，请检查本系统是否安装完整。"},
        {"weather", "常用工具|天气预报", "", "started", page + "/weather"},
        {"weather without a browser", "常用工具|天气预报", page + "/weather", "message", noBrowser},
        {"web site", "系统|Tillora科技官网", "", "started", page},
        {"web site without a browser", "系统|Tillora科技官网", page, "message", noBrowser},
        {"manual", "系统|软件说明书", "", "manual", ""},
        {"no manual", "系统|软件说明书", "", "message",
         "软件说明书没有安装：在程序目录中找不到 manual/index.html，请重新安装本系统。"},
        {"reminders", "生产类基础信息|更新提醒", "", "panel", "【7时05分土地'M1'需要浇水】"},
        {"about", "系统|关于", "", "dialog", "AboutBox"},
        {"background", "系统|背景设置", "", "picker", "背景设置"},
        {"backup", "数据管理|备份当前帐套数据", "", "picker", "备份"},
        {"restore", "数据管理|恢复当前帐套数据", "", "question", "恢复数据库？"},
        {"exit", "退出", "", "question", "退出？"},
    };
}
} // namespace

// The program's windows, logged in on the test's account set as 系统管理员 of 办公室.
struct LoggedIn
{
    core::Session session;
    ui::testing::RecordingMessages messages;
    QStringList started;
    // Programs and pages this machine lacks: starting them fails.
    QStringList missing;
    // The temporary folder is the program folder passed to context. It is declared before context,
    // so folder.path() is valid when context is built.
    QTemporaryDir folder;
    ui::AppContext context;
    shell::WindowRegistry windows;

    // By default all six permissions are on and the configuration is the one under test. Tests
    // pass other flags or a backup schedule through the extra arguments.
    LoggedIn(testing::ScratchAccountSet& set, const core::Permissions& flags = {true, true, true, true, true, true},
             const core::HjpzConfig& config = testing::configUnderTest())
        : context{session, messages, folder.path(), config,
                  [this](const QString& name) {
                      // A name listed in `missing` fails to start and is not recorded, so
                      // `started` holds only successful starts.
                      if (missing.contains(name))
                          return false;
                      started << name;
                      return true;
                  }},
          windows(context)
    {
        windows.createAll();
        // The session gets its own connection to the scratch set, and the same fields the login
        // would fill are set before showAfterLogin.
        session.MainConnection = set.openAnother();
        session.AccountSet = set.name();
        session.CurrentDepartment = "办公室";
        session.CurrentUser = "系统管理员";
        session.permissions = flags;
        main()->showAfterLogin();
    }
    shell::Tmanin* main() const { return windows.mainWindow(); }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Built once and reused by all 64 permission rows, so those rows do not each rebuild every
    // window. It is freed in cleanupTestCase.
    std::unique_ptr<LoggedIn> m_program;

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    // [自动备份]: one backup a day at or after its time, also when the program was closed then;
    // the newest 保留份数 of its own files kept, a backup made by hand left alone; the file restores.
    void scheduledBackupsOnceADay()
    {
        // A hand-made backup named by defaultBackupName does not match the "_自动备份_" pattern that
        // own() lists. Pruning must leave it, and the check at the end confirms it.
        QTemporaryDir backups;
        QFile byHand(QDir(backups.path()).filePath(accountsets::defaultBackupName(m_set->name(), core::Clock::now())));
        QVERIFY(byHand.open(QIODevice::WriteOnly));
        byHand.close();
        core::HjpzConfig config = testing::configUnderTest();
        // Backups go to the temporary folder at 22:30, and 2 files are kept.
        config.backupSchedule = core::BackupSchedule{backups.path(), QTime(22, 30), 2};
        // A marker row that the restore at the end must bring back.
        db::execute(m_set->connection(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)",
                    {"自动备份测试", 12.5, "2026-06-15"});

        const QString name = m_set->name();
        auto own = [&] {
            // Sorting by name is chronological, because names carry the date and time. constLast()
            // is therefore the newest backup.
            return QDir(backups.path()).entryList({name + "_自动备份_*.db"}, QDir::Files, QDir::Name);
        };
        auto at = [](int day, int hour, int minute) {
            return QDateTime(QDate(2026, 6, day), QTime(hour, minute));
        };
        // At 22:29, one minute before today's 22:30, the due run is the previous day's. The first
        // start makes it at once and names it with the current time, 222900.
        core::Clock::setFixed(at(15, 22, 29));
        {
            LoggedIn program(*m_set, {true, true, true, true, true, true}, config);
            auto check = [&] {
                program.main()->checkScheduledBackup();
                QTRY_VERIFY(!program.main()->scheduledBackupRunning());
            };
            // The first start finds yesterday's run missing and makes it at once.
            QTRY_VERIFY(!program.main()->scheduledBackupRunning());
            QCOMPARE(own(), QStringList{name + "_自动备份_20260615_222900.db"});
            // Repeated at 22:29, the previous day's run is already done, so no file is added.
            check();
            QCOMPARE(own().size(), 1);
            // At 22:31 today's time has passed, which makes a second file. At 23:59 it is already
            // done, so there are still two.
            core::Clock::setFixed(at(15, 22, 31));
            check();
            QCOMPARE(own().size(), 2);
            core::Clock::setFixed(at(15, 23, 59));
            check();
            QCOMPARE(own().size(), 2);
            // Closed over the 16th's time: the next check makes the missed one and keeps the newest two.
            core::Clock::setFixed(at(17, 8, 0));
            check();
            QCOMPARE(own(), (QStringList{name + "_自动备份_20260615_223100.db", name + "_自动备份_20260617_080000.db"}));
            QVERIFY(byHand.exists());
            QVERIFY(!program.main()->reminderText().contains("自动备份失败"));
        }
        // Back to the clock the other tests expect.
        core::Clock::setFixed(at(15, 9, 30));

        // The marker row is deleted, then the newest backup is restored into the live connection.
        // The row must come back with 12.5, and it is deleted again afterwards.
        db::execute(m_set->connection(), "DELETE FROM zj WHERE 类型 = ?", {"自动备份测试"});
        const accountsets::RestoreOutcome restored =
            accountsets::restore(m_set->connection(), QDir(backups.path()).filePath(own().constLast()));
        QCOMPARE(restored.status, accountsets::RestoreOutcome::Status::Restored);
        QCOMPARE(db::scalar(m_set->connection(), "SELECT 金额 FROM zj WHERE 类型 = ?", {"自动备份测试"}).toDouble(), 12.5);
        db::execute(m_set->connection(), "DELETE FROM zj WHERE 类型 = ?", {"自动备份测试"});
    }

    // After a restore the program ends for real: its event loop returns, although the main window
    // refuses a plain close.
    void theProgramEndsAfterARestore()
    {
        QTemporaryDir backups;
        const QString path = QDir(backups.path()).filePath("整本.db");
        // A full backup is made first, so the restore has a file to read.
        QVERIFY(accountsets::backUp(m_set->connection(), path).accepted());
        LoggedIn program(*m_set);
        auto* data = program.main()->findChild<accountsets::DataManagement*>("DataManagement");
        QVERIFY(data);
        // The file picker returns the backup path, and the queued answer accepts the restore
        // question.
        data->setOpenFilePicker([&] { return path; });
        program.messages.answer(true);
        // Queued with a zero timer, so the restore runs inside the event loop started by exec
        // below.
        QTimer::singleShot(0, program.main(), [&] { program.main()->action("数据管理|恢复当前帐套数据")->trigger(); });
        // A 60-second watchdog ends the loop with 99. A program that never quits then fails the
        // comparison with 99 instead of hanging the run.
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stillRunning.start(60000);
        // 0 means the restore itself ended the event loop.
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(program.messages.lastText(), QString("数据库恢复完成,现在重新启动本系统"));
    }

    // A backup that cannot be made is shown in the reminder panel, once, until one succeeds.
    void scheduledBackupFailureShowsInThePanel()
    {
        QTemporaryDir folder;
        // A plain file sits where the backup folder should be, so creating that folder fails.
        const QString blocked = folder.filePath("备份");
        QFile file(blocked); // a file where the folder should be
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        core::HjpzConfig config = testing::configUnderTest();
        config.backupSchedule = core::BackupSchedule{blocked, QTime(8, 0), 7};
        LoggedIn program(*m_set, {true, true, true, true, true, true}, config);
        // The failure text names the path with native separators.
        const QString failure = "自动备份失败：无法创建目录 " + QDir::toNativeSeparators(blocked);
        QVERIFY2(program.main()->reminderText().contains(failure), qPrintable(program.main()->reminderText()));
        // The failure appears only in the panel, never as a box.
        QCOMPARE(program.messages.shown().size(), 0);

        // With the blocking file gone, the 08:00 run can create the folder.
        QVERIFY(QFile::remove(blocked));
        core::Clock::setFixed(QDateTime(QDate(2026, 6, 16), QTime(8, 0)));
        program.main()->checkScheduledBackup();
        // Made beside the program, which goes on meanwhile; the panel says so.
        QVERIFY(program.main()->scheduledBackupRunning());
        QVERIFY2(program.main()->reminderText().contains("自动备份进行中"), qPrintable(program.main()->reminderText()));
        QTRY_VERIFY(!program.main()->scheduledBackupRunning());
        QVERIFY(!program.main()->reminderText().contains("自动备份"));
        // Exactly one backup file is in the newly created folder.
        QCOMPARE(QDir(blocked).entryList(QDir::Files).size(), 1);
        // Back to the clock the other tests expect.
        core::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
    }

    // The shared program holds a connection opened from m_set, so it is released before the
    // account set.
    void cleanupTestCase()
    {
        m_program.reset();
        m_set.reset();
    }

    void menusCarryTheirCaptionsAndShortcuts_data()
    {
        QTest::addColumn<QString>("path");
        // An empty shortcut string gives an empty QKeySequence, which means the item has no
        // shortcut.
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("departments") << "人事类基础信息|部门及权限设置" << "Ctrl+B";
        QTest::newRow("temporary workers") << "人事类基础信息|临工管理|临工信息" << "Ctrl+F4";
        QTest::newRow("customer types") << "人事类基础信息|客户管理|客户类型/单位管理" << "";
        QTest::newRow("materials inbound") << "进销存管理|生产资料入库" << "F1";
        QTest::newRow("memo") << "生产劳动|个人备忘录" << "Ctrl+Alt+B";
        QTest::newRow("calculator") << "常用工具|计算器" << "Ctrl+F7";
        QTest::newRow("reminders") << "生产类基础信息|更新提醒" << "Ctrl+T";
        QTest::newRow("funds") << "资金管理" << "";
        QTest::newRow("cost budget") << "成本管理|成本预算设置" << "Ctrl+F5";
        QTest::newRow("planting cost") << "成本管理|种植成本管理" << "Ctrl+F6";
        QTest::newRow("exit") << "退出" << "";
    }
    void menusCarryTheirCaptionsAndShortcuts()
    {
        QFETCH(QString, path);
        QFETCH(QString, shortcut);
        LoggedIn program(*m_set);
        QAction* item = program.main()->action(path);
        QVERIFY2(item, qPrintable(path));
        // The item's text is the last level of its path, for example "临工信息" for
        // "人事类基础信息|临工管理|临工信息".
        QCOMPARE(item->text(), path.section('|', -1));
        QCOMPARE(item->shortcut(), QKeySequence(shortcut));
    }

    void windowsAreMadeOnceInTheirOrder()
    {
        LoggedIn program(*m_set);
        // Tgdzc_r, Tgdzc_c and Trjsmsf are created here but are in neither menu table.
        QCOMPARE(program.windows.creationOrder(),
                 QStringList({"Tdlf", "Tmanin", "AboutBox", "Trsdaf", "Tbmqxf", "Trkf", "Tgysf", "Ttdxxf", "Ttdfpf",
                              "Tcpzzf", "Tcpdcf", "Trctxf", "Tzhxxf", "Tkhglf", "Trylxf", "Tcprkf", "Tcpkcf", "Tspckf",
                              "Tcgsqf", "Ttzf", "Tcktzf", "Tcwf", "Tltf", "Tmmxxf", "Tlgxxf", "Tlggzf", "Tztglf", "Tgzrzf",
                              "Tsjdrf", "Txxhzf", "Tcbglf", "Tcbysf", "Tgdzc_m", "Tgdzc_r", "Tgdzc_c", "Txgmm", "Tdwkhlxgl",
                              "Tgzzlf", "Twnlf", "Trjsmsf"}));
    }

    void menuItemsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("window");
        for (const ScreenItem& item : screenItems())
            QTest::newRow(item.name) << QString(item.path) << QString(item.window);
    }
    void menuItemsOpenTheirScreens()
    {
        QFETCH(QString, path);
        QFETCH(QString, window);
        LoggedIn program(*m_set);
        // Every screen exists hidden before its item is triggered, and showing it must not raise a
        // message.
        QWidget* screen = program.windows.window(window);
        QVERIFY(screen);
        QVERIFY(!screen->isVisible());
        program.main()->action(path)->trigger();
        QVERIFY(screen->isVisible());
        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
    }

    void dataMenuBacksUpAndRestores()
    {
        LoggedIn program(*m_set);
        auto* data = program.main()->findChild<accountsets::DataManagement*>();
        QVERIFY(data);
        QString suggested;
        // The picker records the suggested name and returns an empty path, which cancels the
        // backup.
        data->setSaveFilePicker([&](const QString& name) {
            suggested = name;
            return QString();
        });
        program.main()->action("数据管理|备份当前帐套数据")->trigger();
        // The suggested name is the account set followed by the pinned clock's date and time.
        QCOMPARE(QFileInfo(suggested).fileName(), m_set->name() + "_20260615_093000.db");
        // Declining the queued question leaves the data alone. Only the question's title is
        // checked.
        program.messages.answer(false);
        program.main()->action("数据管理|恢复当前帐套数据")->trigger();
        QCOMPARE(program.messages.lastTitle(), QString("恢复数据库？"));
    }

    void panelButtonsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("window");
        QTest::newRow("work types") << "工作种类" << "Tgzzlf";
        QTest::newRow("land register") << "土地信息" << "Ttdxxf";
        QTest::newRow("land allocation") << "土地分配" << "Ttdfpf";
        QTest::newRow("maintenance reminders") << "日常维护提醒设置" << "Trctxf";
        QTest::newRow("temporary workers") << "临工管理" << "Tlgxxf";
        QTest::newRow("publish notice") << "发布通知" << "Ttzf";
        QTest::newRow("work records") << "工作情况记录" << "Tgzrzf";
        QTest::newRow("planting") << "产品种植" << "Tcpzzf";
        QTest::newRow("surveys") << "规格和产量变化记录" << "Tcpdcf";
        QTest::newRow("cost budget") << "成本预算设置" << "Tcbysf";
        QTest::newRow("customer types") << "客户管理" << "Tdwkhlxgl";
        QTest::newRow("product inbound") << "产品入库" << "Tcprkf";
        QTest::newRow("sales") << "产品出库" << "Tcpkcf";
    }
    void panelButtonsOpenTheirScreens()
    {
        QFETCH(QString, caption);
        QFETCH(QString, window);
        LoggedIn program(*m_set);
        QWidget* screen = program.windows.window(window);
        QVERIFY(screen);
        QVERIFY(!screen->isVisible());
        // The same screens as the menu, reached through the side panel's buttons by caption.
        program.main()->panelButton(caption)->click();
        QVERIFY(screen->isVisible());
        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
    }

    // The menu item and the panel button open product inbound for a harvest, whatever it was left at.
    void productInboundOpensForAHarvest()
    {
        LoggedIn program(*m_set);
        QWidget* window = program.windows.window("Tcprkf");
        // Before each opening the fields are changed by hand. Both openers must reset the date to
        // today and the type to 初级产品, and clear and disable the processed-name field.
        for (const QString& opener : {QString("menu"), QString("button")}) {
            auto* processed = findControl<QLineEdit>(window, "深加工后名称：");
            processed->setEnabled(true);
            processed->setText("果脯");
            findControl<QLineEdit>(window, "入库日期：")->setText("2026/1/2");
            if (opener == "menu")
                program.main()->action("进销存管理|产品入库（采收/出圃）")->trigger();
            else
                program.main()->panelButton("产品入库")->click();
            QVERIFY(window->isVisible());
            QCOMPARE(findControl<QLineEdit>(window, "入库日期：")->text(), QString("2026/6/15"));
            QCOMPARE(findControl<QLineEdit>(window, "产品类型：")->text(), QString("初级产品"));
            QCOMPARE(processed->text(), QString());
            QVERIFY(!processed->isEnabled());
            // Hidden again so the next pass opens it anew.
            window->hide();
        }
    }

    // Work with people on it offers the wage window, opened on the same plot.
    void workRecordsOpenTheWageWindowOnTheirPlot()
    {
        // The plot must exist before the windows load their plot lists.
        db::execute(m_set->connection(), "INSERT INTO td (土地编号) VALUES ('W1')");
        LoggedIn program(*m_set);
        program.main()->action("生产劳动|工作情况记录")->trigger();
        QWidget* records = program.windows.window("Tgzrzf");
        QWidget* wages = program.windows.window("Tlggzf");
        testing::ScreenRun::focus(findControl<QComboBox>(records, "土地/单株编号"));
        findControl<QComboBox>(records, "土地/单株编号")->setCurrentIndex(1);
        findControl<QLineEdit>(records, "参加人数")->setText("2");
        // Answers are taken in the order the questions come. The first goes to the wage question,
        // the second to the material question.
        program.messages.answer(true);  // 是否登记人工工资记录？
        program.messages.answer(false); // 你确定没有使用生产资料？
        findControl<QPushButton>(records, "记录工作")->click();
        QVERIFY(wages->isVisible());
        // Every combo box in the wage window with the accessible name 土地 must show W1, and there
        // are two.
        const auto plots = wages->findChildren<QComboBox*>();
        QStringList chosen;
        for (QComboBox* plot : plots) {
            if (plot->accessibleName() == "土地")
                chosen << plot->currentText();
        }
        QCOMPARE(chosen, (QStringList{"W1", "W1"}));
        QCOMPARE(program.messages.texts(), (QStringList{"如果此劳动产生了人工工资，请在临工工资登记中输入工资信息！",
                                                        "你确定没有使用生产资料？"}));
        db::execute(m_set->connection(), "DELETE FROM td");
    }

    // A planting opens the wage window and the work-record window on its plot.
    void plantingOpensWagesAndWorkRecordsOnItsPlot()
    {
        // One plot and one seed inbound row, so a planting can draw material from stock.
        db::execute(m_set->connection(),
                    "INSERT INTO td (土地编号, 面积, 所属单位) VALUES ('W1', 2, '一分场')");
        db::execute(m_set->connection(),
                    "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品数量, 商品单位, 商品单价, "
                    "金额) VALUES ('SPRK202606011', '种子', '玉米种', 5, '斤', 2, 10)");
        LoggedIn program(*m_set);
        program.main()->action("生产劳动|产品种植")->trigger();
        QWidget* planting = program.windows.window("Tcpzzf");
        QWidget* records = program.windows.window("Tgzrzf");
        QWidget* wages = program.windows.window("Tlggzf");
        findControl<QLineEdit>(planting, "种植数量")->setText("2");
        findControl<QPushButton>(planting, "添加种植记录")->click();
        // Adding the planting moves the seed out of stock by itself and opens both the wage and
        // the work-record windows on W1.
        QCOMPARE(program.messages.texts(), QStringList{"此生产资料已自动出库！"});
        QVERIFY(wages->isVisible());
        QVERIFY(records->isVisible());
        QStringList chosen;
        for (QComboBox* plot : wages->findChildren<QComboBox*>()) {
            if (plot->accessibleName() == "土地")
                chosen << plot->currentText();
        }
        chosen << findControl<QComboBox>(records, "土地/单株编号")->currentText();
        QCOMPARE(chosen, (QStringList{"W1", "W1", "W1"}));
        // The planting also wrote to spck and cpzz, so all four tables are emptied.
        for (const char* table : {"td", "sprk", "spck", "cpzz"})
            db::execute(m_set->connection(), QString("DELETE FROM ") + table);
    }

    void permissionTableGatesEveryItem_data()
    {
        QTest::addColumn<int>("mask"); // P Z S G J K as bits 0..5
        // 64 rows cover every combination of the six flags.
        for (int mask = 0; mask < 64; ++mask)
            QTest::addRow("flags %02d", mask) << mask;
    }
    void permissionTableGatesEveryItem()
    {
        QFETCH(int, mask);
        // Bit i sets the i-th field. For example, mask 5 (bits 0 and 2) turns on personnel and
        // productionData only.
        const core::Permissions f{bool(mask & 1), bool(mask & 2), bool(mask & 4),
                                  bool(mask & 8), bool(mask & 16), bool(mask & 32)};
        if (!m_program)
            m_program = std::make_unique<LoggedIn>(*m_set);
        LoggedIn* program = m_program.get();
        // Flags are applied straight to the shared window without a new login, so each row only
        // re-gates the items.
        program->main()->applyPermissions(f);
        auto menu = [&](const QString& path) { return program->main()->action(path)->isEnabled(); };
        auto button = [&](const QString& caption) { return program->main()->panelButton(caption)->isEnabled(); };
        const bool P = f.personnel, Z = f.funds, S = f.productionData, G = f.productionManagement,
                   J = f.stockAndSales, K = f.customerRelations;

        // The table, written out once more by hand.
        QCOMPARE(menu("人事类基础信息|部门及权限设置") && button("部门及权限设置"), P);
        QCOMPARE(menu("人事类基础信息|职工类型设置") && button("职工类型设置"), P);
        QCOMPARE(menu("人事类基础信息|临工管理|临工信息"), P);
        QCOMPARE(button("临工管理"), P);
        // 人事工资管理 opens for either personnel or funds. For mask 2, funds alone, it is on.
        QCOMPARE(menu("人事类基础信息|人事工资管理"), P || Z);
        QCOMPARE(button("人事工资管理"), P || Z);
        QCOMPARE(menu("人事类基础信息|临工管理|临工工资"), Z);
        QCOMPARE(menu("资金管理"), Z);
        QCOMPARE(menu("固定资产管理"), Z);
        QCOMPARE(menu("成本管理|成本预算设置"), Z);
        QCOMPARE(button("成本预算设置"), Z);
        QCOMPARE(menu("进销存管理|产品出库（销售）"), Z);
        QCOMPARE(button("产品出库"), Z);
        QCOMPARE(menu("进销存管理|生产资料入库"), J);
        QCOMPARE(button("生产资料入库"), J);
        QCOMPARE(menu("进销存管理|生产资料出库"), J);
        QCOMPARE(menu("进销存管理|生产资料采购申请"), G);
        QCOMPARE(menu("进销存管理|产品入库（采收/出圃）"), G);
        QCOMPARE(button("产品入库"), G);
        for (const char* item : {"产品种植", "工作情况记录", "规格和产量变化记录"}) {
            QCOMPARE(menu(QString("生产劳动|") + item), G);
            QCOMPARE(button(item), G);
        }
        for (const char* item : {"工作种类", "土地信息", "土地分配"}) {
            QCOMPARE(menu(QString("生产类基础信息|") + item), S);
            QCOMPARE(button(item), S);
        }
        QCOMPARE(menu("网络通讯|发布通知"), S);
        QCOMPARE(button("发布通知"), S);
        QCOMPARE(menu("数据管理"), S);
        // Off only when K is on and G and S are off. Mask 32 disables it, while mask 0 and mask 63
        // enable it.
        QCOMPARE(menu("生产类基础信息|日常维护提醒设置"), G || S || !K);
        QCOMPARE(button("日常维护提醒设置"), G || S || !K);
        QCOMPARE(menu("人事类基础信息|供应商管理"), K);
        QCOMPARE(button("供应商管理"), K);
        QCOMPARE(menu("人事类基础信息|客户管理"), K);
        QCOMPARE(button("客户管理"), K);
        // Purchase decisions follow the production-data flag alone.
        QCOMPARE(shell::canDecidePurchases(f), S);
        // Never gated.
        for (const char* always : {"信息汇总", "成本管理|种植成本管理", "生产类基础信息|土地综合信息查看",
                                   "网络通讯|查看通知", "人事类基础信息|修改当前登陆用户密码", "退出"})
            QVERIFY(menu(always));
    }

    void reminderPanelOnShowAndRefresh()
    {
        // A daily reminder at 7:05 shows at once when the window is shown.
        db::execute(m_set->connection(),
                    "INSERT INTO txsz (土地编号, 维护类型, 内容, 提醒方式, 时, 分) VALUES (?, ?, ?, ?, ?, ?)",
                    {"A1", "浇水", "浇透水", "每天", "7", "05"});
        LoggedIn program(*m_set);
        QCOMPARE(program.main()->reminderText(), QString("今日提醒:\n【7时05分土地'A1'需要浇水】详细内容:\n浇透水"));

        // A bad row is named and skipped, without a message box; the others still show.
        db::execute(m_set->connection(), "INSERT INTO txsz (土地编号, 年, 月, 日, 提醒方式) VALUES (?, ?, ?, ?, ?)",
                    {"B", "2026", "6", "1", "x天提醒一次"});
        program.main()->action("生产类基础信息|更新提醒")->trigger();
        QCOMPARE(program.messages.shown().size(), 0);
        QCOMPARE(program.main()->reminderText(),
                 QString("今日提醒:\n【7时05分土地'A1'需要浇水】详细内容:\n浇透水\n"
                         "土地'B'的提醒“x天提醒一次”无法计算（“x”不是整数天数），已跳过。"));
        // With no rows the panel shows 无.
        db::execute(m_set->connection(), "DELETE FROM txsz");
        program.main()->action("生产类基础信息|更新提醒")->trigger();
        QCOMPARE(program.main()->reminderText(), QString("今日提醒:\n\n   无"));
    }

    // A reminder saved in its window shows in the panel at the next refresh.
    void savedReminderReachesThePanel()
    {
        db::execute(m_set->connection(), "INSERT INTO td (土地编号) VALUES ('R1')");
        LoggedIn program(*m_set);
        program.main()->action("生产类基础信息|日常维护提醒设置")->trigger();
        QWidget* reminders = program.windows.window("Trctxf");
        // A time-based reminder for R1 saved at 6:45 shows with a zero-padded hour, 06时45分, after
        // the refresh.
        findControl<QRadioButton>(reminders, "按时间设置")->click();
        findControl<QLineEdit>(reminders, "时")->setText("6");
        findControl<QLineEdit>(reminders, "分")->setText("45");
        findControl<QPlainTextEdit>(reminders, "提醒内容")->setPlainText("开棚通风");
        findControl<QPushButton>(reminders, "确定")->click();
        program.main()->action("生产类基础信息|更新提醒")->trigger();
        QCOMPARE(program.main()->reminderText(),
                 QString("今日提醒:\n【06时45分土地'R1'需要浇灌】详细内容:\n开棚通风"));
        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
        db::execute(m_set->connection(), "DELETE FROM txsz");
        db::execute(m_set->connection(), "DELETE FROM td");
    }

    void statusBarAndClock()
    {
        LoggedIn program(*m_set);
        QVERIFY(program.main()->isVisible());
        QCOMPARE(program.main()->accountSetPane(), "当前帐套：" + m_set->name());
        QCOMPARE(program.main()->userPane(), QString("当前用户：办公室的系统管理员"));
        // The time comes from the pinned clock.
        QCOMPARE(program.main()->clockPane(), QString("当前时间：2026年6月15日星期一 09:30:00"));
        QCOMPARE(program.main()->sidePanel()->width(), 137);

        // A screen reader hears each pane's caption with its value, and the clock as it moves on.
        QStringList panes;
        QLabel* clock = nullptr;
        // Status-bar labels are walked in child order, and the accessible name of each is kept.
        // The one whose text starts with 当前时间： is kept for the clock check.
        for (QLabel* pane : program.main()->statusBar()->findChildren<QLabel*>()) {
            panes << heard(pane);
            if (pane->text().startsWith("当前时间："))
                clock = pane;
        }
        QCOMPARE(panes, QStringList({"当前帐套：" + m_set->name(), "当前用户：办公室的系统管理员",
                                     "当前时间：2026年6月15日星期一 09:30:00"}));
        // Moving the clock forward by 1 minute 5 seconds, QTRY_COMPARE waits until the clock pane
        // updates its accessible name.
        core::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 31, 5)));
        QTRY_COMPARE(heard(clock), QString("当前时间：2026年6月15日星期一 09:31:05"));
        // Restores the pinned clock for later tests.
        testing::pinEnvironment();
    }

    void drawsItsParts()
    {
        db::execute(m_set->connection(),
                    "INSERT INTO txsz (土地编号, 维护类型, 内容, 提醒方式, 时, 分) VALUES (?, ?, ?, ?, ?, ?)",
                    {"A1", "浇水", "浇透水", "每天", "7", "05"});
        LoggedIn program(*m_set);
        // A fixed size, and a wait until the window is exposed, so grab() captures drawn pixels.
        program.main()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(program.main()));
        const QImage shot = program.main()->grab().toImage();
        // CROPDESK_SCREENSHOT names a file to keep the picture in (run under Xvfb to see it).
        if (const QString file = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !file.isEmpty())
            shot.save(file);
        QVERIFY(program.main()->menuBar()->isVisible());
        QVERIFY(program.main()->sidePanel()->isVisible());
        QVERIFY(program.main()->findChild<QTextBrowser*>()->isVisible());
        QVERIFY(program.main()->slogan()->isVisible());
        // The side panel is not the background: it is drawn over it.
        const QPoint inPanel = program.main()->sidePanel()->geometry().center();
        const QPoint inBackground = program.main()->centralWidget()->geometry().center();
        // The pixel at the side panel's centre must differ from the one at the central widget's
        // centre.
        QVERIFY(shot.pixelColor(inPanel) != shot.pixelColor(inBackground));
        db::execute(m_set->connection(), "DELETE FROM txsz");
    }

    void onlyExitEndsTheProgram()
    {
        LoggedIn program(*m_set);
        // A plain close is refused, and the window stays visible.
        program.main()->close();
        QVERIFY(program.main()->isVisible());
        // The first queued answer declines the exit question, and the window stays. The second
        // accepts it, and the window hides.
        program.messages.answer(false);
        program.main()->action("退出")->trigger();
        QCOMPARE(program.messages.lastText(), QString("你确定要退出本系统？"));
        QCOMPARE(program.messages.lastTitle(), QString("退出？"));
        QVERIFY(program.main()->isVisible());
        program.messages.answer(true);
        program.main()->action("退出")->trigger();
        QVERIFY(!program.main()->isVisible());
    }

    // Every item of the menu opens a window (the table above), starts a program or page, or
    // answers with a dialog, a question or a message: none does nothing.
    void menuItemsWithoutAScreenAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("detail");
        for (const OtherItem& item : otherItems())
            QTest::newRow(qPrintable(item.name)) << item.path << item.missing << item.effect << item.detail;
    }
    // Both pickers mark which one ran and return an empty path, which cancels. The 背景设置 and 备份
    // rows compare that mark.
    void menuItemsWithoutAScreenAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QString, missing);
        QFETCH(QString, effect);
        QFETCH(QString, detail);
        LoggedIn program(*m_set);
        if (!missing.isEmpty())
            program.missing << missing;
        QString picked;
        program.main()->setPicturePicker([&] {
            picked = "背景设置";
            return QString();
        });
        program.main()->findChild<accountsets::DataManagement*>()->setSaveFilePicker([&](const QString&) {
            picked = "备份";
            return QString();
        });
        // A declined question leaves the program running, which the question branch checks.
        if (effect == "question")
            program.messages.answer(false);
        // The manual is linked into the program folder only for the "manual" row. "no manual"
        // therefore finds none and gives its message.
        if (effect == "manual")
            QVERIFY(QFile::link(CROPDESK_MANUAL_DIR, program.folder.filePath("manual")));
        if (effect == "panel")
            db::execute(m_set->connection(),
                        "INSERT INTO txsz (土地编号, 维护类型, 内容, 提醒方式, 时, 分) VALUES (?, ?, ?, ?, ?, ?)",
                        {"M1", "浇水", "浇透水", "每天", "7", "05"});
        // The reminder table is emptied on every exit path, also after a failed check.
        auto cleanUp = qScopeGuard([&] { db::execute(m_set->connection(), "DELETE FROM txsz"); });
        QString dialog;
        // The zero timer fires once an event loop runs, which happens inside a modal dialog's own
        // loop. It records the dialog's object name and closes it. If no modal widget is open,
        // nothing is recorded.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialog = modal->objectName();
                modal->close();
            }
        });

        program.main()->action(path)->trigger();

        // For example, "no calculator" puts "calc" in `missing`. The start fails, nothing is
        // recorded and the message row applies.
        if (effect == "started") {
            QCOMPARE(program.started, QStringList{detail});
            QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
        } else if (effect == "message") {
            QVERIFY(program.started.isEmpty());
            QCOMPARE(program.messages.texts(), QStringList{detail});
        } else if (effect == "manual") {
            auto* manual = static_cast<shell::Trjsmsf*>(program.windows.window("Trjsmsf"));
            QVERIFY(manual->isVisible());
            QCOMPARE(manual->section(), detail);
            QVERIFY(manual->browser()->toPlainText().startsWith("Tillora种植业管理系统 软件说明书"));
            QVERIFY(program.messages.shown().isEmpty());
        } else if (effect == "panel") {
            QVERIFY2(program.main()->reminderText().contains(detail), qPrintable(program.main()->reminderText()));
        } else if (effect == "dialog") {
            QCOMPARE(dialog, detail);
        } else if (effect == "picker") {
            QCOMPARE(picked, detail);
        } else if (effect == "question") {
            QCOMPARE(program.messages.lastTitle(), detail);
            QVERIFY(program.main()->isVisible());
        } else {
            QFAIL(qPrintable("unknown effect " + effect));
        }
    }

    // F1 in any window but the main one (where it is "生产资料入库") opens the manual at the
    // window's own section.
    void f1OpensTheWindowsSection_data()
    {
        QTest::addColumn<QString>("window");
        // A LoggedIn is built here only to list the created windows. The main window is left out
        // because its F1 is a shortcut.
        LoggedIn program(*m_set);
        for (const QString& name : program.windows.creationOrder()) {
            if (name != "Tmanin")
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void f1OpensTheWindowsSection()
    {
        QFETCH(QString, window);
        LoggedIn program(*m_set);
        // Each row links the manual into its own program folder, so the manual window can load it.
        QVERIFY(QFile::link(CROPDESK_MANUAL_DIR, program.folder.filePath("manual")));
        auto* manual = static_cast<shell::Trjsmsf*>(program.windows.window("Trjsmsf"));
        QWidget* shown = program.windows.window(window);
        shown->show();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // The manual is hidden before F1 unless it is the window under test.
        QVERIFY(window == "Trjsmsf" || !manual->isVisible());
        QTest::keyClick(shown, Qt::Key_F1);
        QVERIFY(manual->isVisible());
        // Above the data window it was asked from, which stays on top.
        QVERIFY(manual->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(manual->section(), window);
        // The loaded document holds an anchor named after the window.
        QVERIFY(manual->browser()->document()->toHtml().contains(QString("name=\"%1\"").arg(window)));
        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
    }

    void f1InTheMainWindowReceivesMaterials()
    {
        LoggedIn program(*m_set);
        program.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program.main()));
        // In the main window F1 opens the materials-inbound window and not the manual.
        QTest::keyClick(program.main(), Qt::Key_F1);
        QVERIFY(program.windows.window("Trkf")->isVisible());
        QVERIFY(!program.windows.window("Trjsmsf")->isVisible());
    }

    // The two tables together name every item of the menu.
    void everyMenuItemIsInATable()
    {
        LoggedIn program(*m_set);
        QStringList tabled;
        for (const ScreenItem& item : screenItems())
            tabled << item.path;
        for (const OtherItem& item : otherItems())
            tabled << item.path;
        // Paths repeat across rows (calculator and no calculator share one), so duplicates go
        // before both lists are sorted and compared.
        tabled.removeDuplicates();
        QStringList items = program.main()->actionPaths();
        items.sort();
        tabled.sort();
        QCOMPARE(tabled, items);
    }

    void backgroundPictureIsKeptInBjtpIni()
    {
        LoggedIn program(*m_set);
        const QImage builtIn = program.main()->backgroundImage();
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString picture = program.folder.filePath("红.png");
        QVERIFY(red.save(picture));

        // An empty picker result changes nothing and shows no message.
        program.main()->setPicturePicker([] { return QString(); });
        program.main()->action("系统|背景设置")->trigger();
        QVERIFY(program.messages.shown().isEmpty());
        QCOMPARE(program.main()->backgroundImage(), builtIn);

        program.main()->setPicturePicker([&] { return picture; });
        program.main()->action("系统|背景设置")->trigger();
        // A chosen picture is applied and recorded in bjtp.ini in the program folder.
        QCOMPARE(program.messages.texts(), QStringList({"更换背景成功！"}));
        QCOMPARE(program.main()->backgroundImage().pixelColor(0, 0), QColor(Qt::red));

        // The next start reads it back; a lost picture silently keeps the default.
        LoggedIn again(*m_set);
        QVERIFY(QFile::copy(program.folder.filePath("bjtp.ini"), again.folder.filePath("bjtp.ini")));
        again.main()->loadBackgroundSetting();
        QCOMPARE(again.main()->backgroundImage().pixelColor(0, 0), QColor(Qt::red));
        QFile::remove(picture);
        LoggedIn lost(*m_set);
        QFile::copy(program.folder.filePath("bjtp.ini"), lost.folder.filePath("bjtp.ini"));
        lost.main()->loadBackgroundSetting();
        QCOMPARE(lost.main()->backgroundImage(), builtIn);
        QVERIFY(lost.messages.shown().isEmpty());
    }

    // Programs in a folder the user may not write (an installed package): the choice goes into the
    // user's configuration folder and is read back from there.
    void anInstalledProgramKeepsTheBackgroundPerUser()
    {
        QTemporaryDir home;
        // Standard config locations are pointed at the temporary home, and the guard unsets the
        // variable afterwards.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
        const QString userFile = home.filePath("config/cropdesk/bjtp.ini");
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        const QString bluePicture = home.filePath("蓝.png");
        QVERIFY(blue.save(bluePicture));

        LoggedIn program(*m_set);
        // Not a folder one can write into: the programs' folder of the package, say.
        program.context.programFolder = program.folder.filePath("程序");
        program.main()->setPicturePicker([&] { return bluePicture; });
        program.main()->action("系统|背景设置")->trigger();
        QCOMPARE(program.messages.texts(), QStringList({"更换背景成功！"}));
        QVERIFY(QFileInfo::exists(userFile));

        LoggedIn again(*m_set);
        again.context.programFolder = program.context.programFolder;
        again.main()->loadBackgroundSetting();
        QCOMPARE(again.main()->backgroundImage().pixelColor(0, 0), QColor(Qt::blue));
    }

    void departmentsAreAddedRefusedAndDeleted()
    {
        LoggedIn program(*m_set);
        program.main()->action("人事类基础信息|部门及权限设置")->trigger();
        auto* window = qobject_cast<shell::Tbmqxf*>(program.windows.window("Tbmqxf"));
        QVERIFY(window->isVisible());
        auto type = [&](const QString& caption, const QString& text) {
            testing::ScreenRun::type(findControl<QLineEdit>(window, caption), text);
        };
        auto click = [&](const QString& caption) { QTest::mouseClick(findControl<QPushButton>(window, caption), Qt::LeftButton); };
        auto count = [&](const QString& where, const QVariantList& params) {
            return db::scalar(m_set->connection(), "SELECT count(*) FROM bm WHERE " + where, params).toInt();
        };

        // Missing the unit name, the add is refused.
        type("请输入部门名称：", "温室组");
        type("请输入单位名称：", "");
        click("新增");
        QCOMPARE(program.messages.lastText(), QString("请完整输入单位部门的三个信息！"));

        type("请输入单位名称：", "Tillora科技");
        type("请输入单位地址：", "云南省");
        click("新增");
        // A new department starts with personnel and customer-relations rights, and the input is
        // cleared.
        QCOMPARE(count("部门名称 = ? AND 人员管理权限 = '是' AND 客户关系管理权限 = '是'", {"温室组"}), 1);
        QVERIFY(findControl<QLineEdit>(window, "请输入部门名称：")->text().isEmpty());

        // The same unit and department are refused even with another address. Another unit makes a
        // second 温室组 row.
        type("请输入部门名称：", "温室组");
        type("请输入单位名称：", "Tillora科技");
        type("请输入单位地址：", "别处");
        click("新增");
        QCOMPARE(program.messages.lastText(), QString("要增加的单位部门已经存在，请重新输入！"));
        // The same department under another unit is another row.
        type("请输入单位名称：", "分公司");
        click("新增");
        QCOMPARE(count("部门名称 = ?", {"温室组"}), 2);

        // 办公室 still has its administrator: refused.
        auto* grid = window->findChild<ui::DataGrid*>();
        // Finds the row whose department column (1) reads 办公室, or -1.
        const int office = [&] {
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 1).data().toString() == "办公室")
                    return row;
            return -1;
        }();
        // 保存 stays off until a row is chosen. Clicking a row loads its flags into the check boxes.
        QVERIFY(!findControl<QPushButton>(window, "保存")->isEnabled());
        testing::ScreenRun::clickRow(grid, office);
        QVERIFY(findControl<QPushButton>(window, "保存")->isEnabled());
        QVERIFY(findControl<QCheckBox>(window, "客户关系管理")->isChecked());
        click("删除");
        QCOMPARE(program.messages.lastText(), QString("要删除的单位部门中还有职工信息！不能删除！"));
        QCOMPARE(count("部门名称 = ?", {"办公室"}), 1);

        // Flags saved from the check boxes.
        findControl<QCheckBox>(window, "客户关系管理")->setChecked(false);
        click("保存");
        QCOMPARE(count("部门名称 = ? AND 客户关系管理权限 = '否' AND 人员管理权限 = '是'", {"办公室"}), 1);

        // A department whose only staff record has no wage record is still refused.
        db::execute(m_set->connection(), "INSERT INTO zgxx (姓名, 所属单位, 所属部门) VALUES (?, ?, ?)",
                    {"钱六", "分公司", "温室组"});
        // Closing and showing reloads the grid, so it includes the staff row just inserted. The
        // row is then picked by its unit column (0).
        window->close();
        window->show();
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, 0).data().toString() == "分公司") {
                grid->setCurrentIndex(grid->model()->index(row, 0));
                break;
            }
        }
        click("删除");
        QCOMPARE(program.messages.lastText(), QString("要删除的单位部门中还有职工信息！不能删除！"));
        // Once the staff row is removed, the delete goes through, leaving only the Tillora科技 温室组.
        db::execute(m_set->connection(), "DELETE FROM zgxx WHERE 姓名 = ?", {"钱六"});
        click("删除");
        QCOMPARE(count("部门名称 = ?", {"温室组"}), 1);
        // Removes the remaining test department and turns customer relations back on for every
        // department, including 办公室.
        db::execute(m_set->connection(), "DELETE FROM bm WHERE 部门名称 = ?", {"温室组"});
        db::execute(m_set->connection(), "UPDATE bm SET 客户关系管理权限 = '是'");
    }

    void permissionFlagsFollowTheCurrentRow()
    {
        // Three departments whose flags tell them apart: only 人员管理, only 基础生产数据, only 进销存管理.
        const QStringList names = {"甲组", "乙组", "丙组"};
        for (int i = 0; i < names.size(); ++i) {
            QVariantList flags;
            // Department i gets flag i*2 only. 甲组 gets flag 0 (人员管理), 乙组 flag 2 (基础生产数据) and 丙组
            // flag 4 (进销存管理).
            for (int flag = 0; flag < 6; ++flag)
                flags << (flag == i * 2 ? "是" : "否");
            db::execute(m_set->connection(),
                        "INSERT INTO bm (单位名称, 部门名称, 人员管理权限, 资金管理权限, 生产数据权限, 生产管理权限, "
                        "进销存管理权限, 客户关系管理权限, 单位地址) VALUES ('测试单位', ?, ?, ?, ?, ?, ?, ?, '本地')",
                        QVariantList{names.at(i)} + flags);
        }
        LoggedIn program(*m_set);
        program.main()->action("人事类基础信息|部门及权限设置")->trigger();
        auto* window = qobject_cast<shell::Tbmqxf*>(program.windows.window("Tbmqxf"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* grid = window->findChild<ui::DataGrid*>();
        auto* save = findControl<QPushButton>(window, "保存");
        const QStringList boxes = {"人员管理", "资金管理", "基础生产数据", "生产管理", "进销存管理", "客户关系管理"};
        const auto checked = [&] {
            QStringList on;
            for (const QString& box : boxes)
                if (findControl<QCheckBox>(window, box)->isChecked())
                    on << box;
            return on;
        };
        const auto department = [&] { return grid->model()->index(grid->currentIndex().row(), 1).data().toString(); };
        // Down the grid with the arrow key until `name` is current.
        const auto moveTo = [&](const QString& name) {
            grid->setFocus();
            for (int presses = 0; department() != name && presses < grid->model()->rowCount(); ++presses)
                QTest::keyClick(grid, grid->currentIndex().row() + 1 < grid->model()->rowCount() ? Qt::Key_Down : Qt::Key_Home);
            return department() == name;
        };
        // Reads the six flags of the first bm row with that department name, as box captions in
        // the same order.
        const auto stored = [&](const QString& name) {
            db::Query row(m_set->connection(), "SELECT 人员管理权限, 资金管理权限, 生产数据权限, 生产管理权限, "
                                               "进销存管理权限, 客户关系管理权限 FROM bm WHERE 部门名称 = ?");
            row.bind(name).exec();
            QStringList on;
            if (row.next())
                for (int flag = 0; flag < 6; ++flag)
                    if (row.value(flag).toString() == "是")
                        on << boxes.at(flag);
            return on;
        };

        // The table opens on its first row; saving waits for the user's choice.
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
        QVERIFY(!save->isEnabled());
        QCOMPARE(checked(), stored(department()));
        QCOMPARE(heard(grid), QString("部门"));

        // The check boxes follow the keyboard.
        QVERIFY(moveTo("乙组"));
        QVERIFY(save->isEnabled());
        QCOMPARE(checked(), QStringList({"基础生产数据"}));
        QVERIFY(moveTo("丙组"));
        QCOMPARE(checked(), QStringList({"进销存管理"}));

        // A row clicked, then another reached with the keyboard: "保存" writes the current one.
        testing::ScreenRun::clickRow(grid, [&] {
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 1).data().toString() == "甲组")
                    return row;
            return -1;
        }());
        QCOMPARE(department(), QString("甲组"));
        QCOMPARE(checked(), QStringList({"人员管理"}));
        QVERIFY(moveTo("乙组"));
        findControl<QCheckBox>(window, "客户关系管理")->setChecked(true);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(stored("乙组"), QStringList({"基础生产数据", "客户关系管理"}));
        QCOMPARE(stored("甲组"), QStringList({"人员管理"}));
        QCOMPARE(stored("丙组"), QStringList({"进销存管理"}));
        // The grid shows what was stored and stays on the saved row.
        QCOMPARE(department(), QString("乙组"));
        QCOMPARE(grid->model()->index(grid->currentIndex().row(), 7).data().toString(), QString("是"));
        QCOMPARE(checked(), QStringList({"基础生产数据", "客户关系管理"}));
        QVERIFY(program.messages.shown().isEmpty());

        // Shown again: back on the first row, "保存" off until a choice.
        window->close();
        window->show();
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(!save->isEnabled());
        QCOMPARE(checked(), stored(department()));
        db::execute(m_set->connection(), "DELETE FROM bm WHERE 单位名称 = '测试单位'");
    }

    void passwordChange()
    {
        LoggedIn program(*m_set);
        program.main()->action("人事类基础信息|修改当前登陆用户密码")->trigger();
        auto* window = program.windows.window("Txgmm");
        QVERIFY(window->isVisible());
        // Clears and types each of the three fields, clicks 修改密码 and returns the last message.
        auto fill = [&](const QString& old, const QString& fresh, const QString& repeat) {
            for (auto [caption, text] : {std::pair{"原  密  码", old}, {"新  密  码", fresh}, {"确认新密码", repeat}}) {
                auto* field = findControl<QLineEdit>(window, caption);
                field->clear();
                QTest::keyClicks(field, text);
            }
            QTest::mouseClick(findControl<QPushButton>(window, "修改密码"), Qt::LeftButton);
            return program.messages.lastText();
        };
        // The checks run in this order: new password, repeat, old password, old password correct,
        // then match.
        QCOMPARE(fill("1", "", "x"), QString("请输入新密码！"));
        QCOMPARE(fill("1", "abc", ""), QString("请重复新密码！"));
        QCOMPARE(fill("", "abc", "abc"), QString("请输入原密码！"));
        QCOMPARE(fill("9", "abc", "abc"), QString("原密码不正确！"));
        QCOMPARE(fill("1", "abc", "abd"), QString("两次输入的密码不一致！"));
        QCOMPARE(findControl<QLineEdit>(window, "新  密  码")->maxLength(), 6);
        QCOMPARE(fill("1", "abc", "abc"), QString("密码修改成功！请重新登陆！"));
        QVERIFY(!window->isVisible());
        // The stored password of staff row ID 1 is a hash that verifies "abc", not the text
        // itself.
        const QString stored = db::scalar(m_set->connection(), "SELECT 密码 FROM zgxx WHERE \"ID\" = 1").toString();
        QVERIFY(stored != "abc");
        QVERIFY(schema::PasswordHash::verify(stored, "abc"));
        // The hash of "1" is put back, so later tests and runs can log in with 1.
        db::execute(m_set->connection(), "UPDATE zgxx SET 密码 = ? WHERE \"ID\" = 1", {schema::PasswordHash::hash("1")});
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestMainWindow in
// declaration order.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
