/*
 * Drives the Trsdaf personnel window, the Trylxf staff-type window, the login window and the
 * TprintF and Tprintg printouts against a scratch account set. It checks what is stored, shown,
 * heard by a screen reader and printed. Each Screen opens Trsdaf on its own connection with the
 * chosen permissions and waits for background reads before a check. Staff are added through
 * Personnel or the screen, and rows are counted straight from the tables. cleanup empties zgxx and
 * gzxx except the system administrator's rows, and all of zj, so every slot starts from the same
 * records.
 */
#include "db/query.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "personnel/screens/tprintf.h"
#include "personnel/screens/tprintg.h"
#include "personnel/screens/trsdaf.h"
#include "personnel/screens/trylxf.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "report/testing/widestvalues.h"
#include "report/textfit.h"
#include "shell/tdlf.h"
#include "shell/tmanin.h"
#include "shell/windowregistry.h"
#include "testbackend.h"
#include "ui/backgroundread.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QApplication>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using personnel::Personnel;
using personnel::Trsdaf;
using ui::testing::findControl;

namespace {

qint64 count(db::Connection& connection, const QString& sql)
{
    // Reads the first column of the query's first row as an integer, such as a count(*).
    return db::scalar(connection, sql).toLongLong();
}

// All texts of a laid-out report, page after page.
QStringList textsOf(const report::LaidOutReport& laidOut)
{
    QStringList texts;
    for (const report::Page& page : laidOut.pages)
        for (const report::PageText& text : page.texts)
            texts << text.text;
    return texts;
}

// What a screen reader hears as the control's name.
QString heard(QWidget* widget)
{
    // The accessible Name of the widget, which the slots compare with the text the widget shows.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The preview the screen opened last, its laid-out report taken and the preview closed.
report::LaidOutReport takePreview()
{
    // When several previews are visible, the last one in top-level order wins. A hidden preview
    // left from an earlier click is skipped.
    report::ReportPreview* preview = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<report::ReportPreview*>(widget); found && found->isVisible())
            preview = found;
    if (!preview)
        return {};
    report::LaidOutReport laidOut = preview->report();
    preview->close();
    // Runs pending deferred deletions, so a preview that deletes itself once closed is gone before
    // the next lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return laidOut;
}

} // namespace

// m_set is the scratch account set every Screen opens another connection on. m_config goes into
// each context. m_unit is the unit owning 生产部门, read once in initTestCase and used by filterTo and
// addStaff.
class TestPersonnelScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    core::HjpzConfig m_config;
    QString m_unit;

    // One screen on its own session, logged in with the given permissions.
    struct Screen
    {
        // session and messages are declared before context, so they already exist when the
        // initializer list builds context from them. window, declared last, is destroyed first,
        // while the context it was built on still lives.
        core::Session session;
        ui::testing::RecordingMessages messages;
        ui::AppContext context;
        std::unique_ptr<Trsdaf> window;

        Screen(testing::ScratchAccountSet& set, const core::HjpzConfig& config, core::Permissions permissions)
            : context{session, messages, QString(), config, [](const QString&) { return true; }}
        {
            // openAnother gives the screen its own connection, while the slots read and write
            // through m_set->connection().
            session.MainConnection = set.openAnother();
            session.CurrentUser = QStringLiteral("系统管理员");
            session.permissions = permissions;
            window = std::make_unique<Trsdaf>(context);
            window->show();
            // Lets the shown window handle its queued events before the background reads are
            // waited on.
            QCoreApplication::processEvents();
            // The wage sums follow the rows; a user sees them a moment later.
            QVERIFY(ui::BackgroundRead::settle());
        }

        template <class T> T* control(const QString& name) { return findControl<T>(window.get(), name); }
        QPushButton* button(const QString& text) { return control<QPushButton>(text); }
        ui::DataGrid* grid() { return window->findChild<ui::DataGrid*>(); }
        // The grid's source model is taken as a SqlPageModel. names() and the column checks read
        // through it, not through the grid's sorting.
        ui::SqlPageModel* model() { return static_cast<ui::SqlPageModel*>(grid()->sourceModel()); }

        void choose(const QString& caption, const QString& value)
        {
            auto* list = control<ui::PickList>(caption);
            // A click: the focus, and the popup opened and closed.
            list->setFocus(Qt::MouseFocusReason);
            list->showPopup();
            QCoreApplication::processEvents();
            list->hidePopup();
            QCoreApplication::processEvents();
            // findText returns -1 for a value not listed, which clears the choice. The QCOMPARE
            // then fails with the value asked for.
            list->setCurrentIndex(list->findText(value));
            QCOMPARE(list->text(), value);
        }
        void type(const QString& caption, const QString& text)
        {
            auto* field = control<QLineEdit>(caption);
            field->clear();
            // Chinese is not typed key by key; it arrives as committed input-method text.
            bool ascii = true;
            for (const QChar c : text)
                ascii = ascii && c.unicode() < 128;
            if (ascii)
                QTest::keyClicks(field, text);
            else
                field->insert(text);
        }
        void click(const QString& text)
        {
            // A disabled button fails the slot with its text instead of a click that does nothing.
            QVERIFY2(button(text)->isEnabled(), qPrintable(text));
            QTest::mouseClick(button(text), Qt::LeftButton);
            // Waits for the reads the click starts, so the grid and totals are current before the
            // next check.
            QVERIFY(ui::BackgroundRead::settle());
        }
        void clickRow(int row)
        {
            // Clicks the centre of the row's first cell, as a user selects a record.
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                              grid()->visualRect(grid()->model()->index(row, 0)).center());
        }
        QStringList names()
        {
            QStringList result;
            // Reads 姓名 of each row the model holds, in model order.
            for (int row = 0; row < model()->rowCount(); ++row)
                result << db::readText(model()->value(row, QStringLiteral("姓名")));
            return result;
        }
        void filterTo(const QString& unit, const QString& department, const QString& staffType)
        {
            // The unit is chosen first because the department list follows the chosen unit.
            choose("请选择单位", unit);
            choose("请选择部门", department);
            choose("请选择人员类型", staffType);
        }
    };

    void addStaff(const QString& name, const QString& type = QStringLiteral("在职临时职工"))
    {
        // Adds through Personnel, so 甲, 乙 and 李四 get both a zgxx and a gzxx row. Later slots
        // update or delete those gzxx rows.
        Personnel personnel(m_set->connection(), "1");
        QVERIFY(
            personnel.add({type, "生产部门", m_unit}, {name, "男", "1990-01-01", "", "", "", ""}).accepted());
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_config = testing::configUnderTest();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        // The unit that bm lists for 生产部门, which filterTo and addStaff use.
        m_unit = db::readText(
            db::scalar(m_set->connection(), "SELECT 单位名称 FROM bm WHERE 部门名称 = '生产部门'"));
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup()
    {
        // The administrator's rows stay, so counts such as zgxx = 2 after one added staff include
        // them.
        db::execute(m_set->connection(), "DELETE FROM zgxx WHERE 姓名 <> '系统管理员'");
        db::execute(m_set->connection(), "DELETE FROM gzxx WHERE 姓名 <> '系统管理员'");
        db::execute(m_set->connection(), "DELETE FROM zj");
    }

    void viewFollowsPermissions_data()
    {
        QTest::addColumn<bool>("personnel");
        QTest::addColumn<bool>("funds");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("changeable");
        // Personnel alone opens the basic view with the view list locked. Funds alone opens the
        // wage view, also locked. Only both permissions make the view changeable.
        QTest::newRow("P without Z") << true << false << "职工基本信息" << false;
        QTest::newRow("P and Z") << true << true << "职工工资信息" << true;
        QTest::newRow("Z without P") << false << true << "职工工资信息" << false;
    }
    void viewFollowsPermissions()
    {
        QFETCH(bool, personnel);
        QFETCH(bool, funds);
        QFETCH(QString, view);
        QFETCH(bool, changeable);
        core::Permissions permissions;
        permissions.personnel = personnel;
        permissions.funds = funds;
        Screen screen(*m_set, m_config, permissions);
        auto* choice = screen.control<ui::PickList>("请选择管理类型");
        QCOMPARE(choice->text(), view);
        QCOMPARE(choice->isEnabled(), changeable);
        const bool wages = view == "职工工资信息";
        // The wage view enables paying and the wage list print, shows the deduction field and
        // hides the transfer group. The basic view does the reverse.
        QCOMPARE(screen.button("发工资")->isEnabled(), wages);
        QCOMPARE(screen.button("打印工资信息列表")->isEnabled(), wages);
        QCOMPARE(screen.button("打印基本信息列表")->isEnabled(), !wages);
        QCOMPARE(screen.control<QLineEdit>("医疗保险扣款")->isVisible(), wages);
        QCOMPARE(screen.control<QWidget>("人事变动   ------>(在选择一条职工基本信息时有效)")->isVisible(),
                 !wages);
        // 密码 never reaches the grid, while each view's own column must be present.
        QCOMPARE(screen.model()->columnIndex("密码"), -1);
        QCOMPARE(screen.model()->columnIndex(wages ? "实发工资" : "身份证") >= 0, true);
        QCOMPARE(heard(screen.grid()), view);
        // The totals a screen reader hears are the ones shown: in the wage view, all of them.
        auto* totals = screen.window->findChild<QLabel*>("totals");
        QCOMPARE(heard(totals), totals->text());
        // Only the wage view's totals begin with the due-pay part.
        QCOMPARE(heard(totals).startsWith("(合计): 应发:"), wages);
    }

    // The window opens with its units listed and the first chosen; moving on to the departments
    // lists those of that unit.
    void unitsAreReadyAsTheWindowOpens()
    {
        Screen screen(*m_set, m_config, {true, false});
        screen.window->activateWindow();
        // Focus only settles in an active window, so the slot waits for activation before checking
        // where the focus starts.
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get()));
        auto* unit = screen.control<ui::PickList>("请选择单位");
        QCOMPARE(QApplication::focusWidget(), unit);
        QVERIFY(unit->count() > 0);
        QCOMPARE(unit->currentIndex(), 0);
        auto* department = screen.control<ui::PickList>("请选择部门");
        // Tab must land on the department list, which already holds the chosen unit's departments.
        QTest::keyClick(unit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), department);
        QVERIFY(department->count() > 0);
    }

    void addedStaffLogsInWithTheInitialPassword()
    {
        {
            Screen screen(*m_set, m_config, {true, false});
            screen.filterTo(m_unit, "生产部门", "在职临时职工");
            QTest::qWait(150); // the button-state timer runs meanwhile
            screen.type("姓名", "王小明");
            screen.type("性别", "男");
            screen.type("出生年月", "1991-02-03");
            screen.click("新增职工");
            // The add must pass without any message, list only the new staff under the filter and
            // clear the name field for the next entry.
            QVERIFY2(screen.messages.shown().isEmpty(), qPrintable(screen.messages.texts().join('\n')));
            QCOMPARE(screen.names(), QStringList{"王小明"});
            QCOMPARE(screen.control<QLineEdit>("姓名")->text(), QString());
        }
        // Once the screen is gone, each of zgxx and gzxx holds one row for the new staff.
        QCOMPARE(count(m_set->connection(), "SELECT count(*) FROM zgxx WHERE 姓名 = '王小明'"), 1);
        QCOMPARE(count(m_set->connection(), "SELECT count(*) FROM gzxx WHERE 姓名 = '王小明'"), 1);

        // A fresh session carrying only the server settings logs in through the registry's login
        // window, as the program starts.
        core::Session session;
        ui::testing::RecordingMessages messages;
        ui::AppContext context{session, messages, QString(), m_config, [](const QString&) { return true; }};
        session.ServerIp = m_config.serverIp;
        session.ServerName = m_config.serverName;
        shell::WindowRegistry windows(context);
        windows.createAll();
        shell::Tdlf* login = windows.login();
        login->show();
        login->activateWindow();
        // Waits for the login window to be active, so focus changes there take effect.
        QVERIFY(QTest::qWaitFor([login] { return login->isActiveWindow(); }));
        // Unlike Screen::choose, these lists are picked without opening a popup, after focus and
        // queued events.
        const auto choose = [login](const QString& caption, const QString& value) {
            auto* list = findControl<ui::PickList>(login, caption);
            list->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            list->setCurrentIndex(list->findText(value));
            QCOMPARE(list->text(), value);
        };
        choose("请选择帐套:", m_set->name());
        choose("部      门", "生产部门");
        choose("人      员", "王小明");
        auto* password = findControl<QLineEdit>(login, "密      码");
        password->setFocus(Qt::MouseFocusReason);
        // The new staff's password is the configuration's initial password.
        QTest::keyClicks(password, m_config.initialPassword);
        QTest::mouseClick(findControl<QPushButton>(login, "登陆"), Qt::LeftButton);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join('\n')));
        QCOMPARE(session.CurrentUser, QString("王小明"));
        QVERIFY(windows.mainWindow()->isVisible());
    }

    void deleteRefusedAtTheLastWageRecordWithAFilteredGrid()
    {
        addStaff("李四");
        // With 李四's gzxx row removed, deleting him is refused with Personnel::kLastStaff. zgxx
        // keeps both the administrator's row and 李四's row.
        db::execute(m_set->connection(), "DELETE FROM gzxx WHERE 姓名 = '李四'");
        Screen screen(*m_set, m_config, {true, false});
        screen.filterTo(m_unit, "生产部门", "在职临时职工");
        QCOMPARE(screen.names(), QStringList{"李四"});
        screen.clickRow(0);
        screen.click("删除职工");
        QCOMPARE(screen.messages.texts(), QStringList{Personnel::kLastStaff});
        QCOMPARE(count(m_set->connection(), "SELECT count(*) FROM zgxx"), 2);
    }

    void wageEditMovesToTheNextRecord()
    {
        addStaff("甲");
        addStaff("乙");
        Screen screen(*m_set, m_config, {true, true});
        screen.filterTo(m_unit, "生产部门", "在职临时职工");
        QCOMPARE(screen.names(), QStringList({"甲", "乙"}));
        screen.clickRow(0);
        QCOMPARE(screen.control<QLineEdit>("姓名")->text(), QString("甲"));
        // Selecting a record loads it into the fields and locks the name field.
        QVERIFY(!screen.control<QLineEdit>("姓名")->isEnabled());
        screen.type("基础工资", "1000");
        screen.type("岗位工资", "500");
        screen.type("医疗保险扣款", "50");
        screen.type("住房公积金扣款", "100");
        // Due is 1000 + 500 = 1500 and deducted is 50 + 100 = 150, so net is 1500 − 150 = 1350.
        // The row is stamped with the day the pinned environment gives.
        screen.click("修改工资");
        QVERIFY2(screen.messages.shown().isEmpty(), qPrintable(screen.messages.texts().join('\n')));
        db::Query row(m_set->connection(),
                      "SELECT 应发工资, 应扣工资, 实发工资, 发放工资时间 FROM gzxx WHERE 姓名 = '甲'");
        row.exec();
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toDouble(), 1500.0);
        QCOMPARE(row.value(1).toDouble(), 150.0);
        QCOMPARE(row.value(2).toDouble(), 1350.0);
        QCOMPARE(db::readDate(row.value(3)), QDate(2026, 6, 15));
        // After a change the screen moves to the next record, 乙, whose amounts start at 0, and the
        // grid follows.
        QCOMPARE(screen.control<QLineEdit>("姓名")->text(), QString("乙"));
        QCOMPARE(screen.control<QLineEdit>("基础工资")->text(), QString("0"));
        QCOMPARE(screen.grid()->currentRow(), 1);
        // The totals label counts the changed wage at once.
        QStringList totals;
        for (const QLabel* label : screen.window->findChildren<QLabel*>())
            if (label->text().startsWith("(合计)"))
                totals << label->text();
        // Only 甲 has wages so far, so the totals equal 甲's figures at once.
        QCOMPARE(totals, QStringList{"(合计): 应发:1500元 应扣:150元 实发:1350元"});

        // The last record stays, and a lone point is refused before anything is stored.
        screen.type("住房补贴", ".");
        screen.click("修改工资");
        QCOMPARE(screen.messages.texts(), QStringList{"“住房补贴”中的“.”不是有效的数字，请重新输入！"});
        // No 住房补贴 was stored for 乙, checked before a valid value is typed.
        QCOMPARE(count(m_set->connection(),
                       "SELECT count(*) FROM gzxx WHERE 姓名 = '乙' AND 发放工资时间 IS NOT NULL "
                       "AND 住房补贴 <> 0"),
                 0);
        // On the last record a valid change stays on 乙, and due and net both become 7.
        screen.type("住房补贴", "7");
        screen.click("修改工资");
        QCOMPARE(screen.control<QLineEdit>("姓名")->text(), QString("乙"));
        QCOMPARE(screen.control<QLineEdit>("住房补贴")->text(), QString("7"));
        // What a screen reader hears of the labels shown.
        QStringList results;
        for (QLabel* label : screen.window->findChildren<QLabel*>())
            if (label->isVisible())
                results << heard(label);
        // The results are read through each visible label's accessible name.
        QVERIFY2(results.contains("应发：7元") && results.contains("实发：7元"),
                 qPrintable(results.join('|')));
    }

    void payThroughTheScreen()
    {
        // Only the administrator's gzxx row exists here, so the net to pay is 800.
        db::execute(m_set->connection(), "UPDATE gzxx SET 实发工资 = 800");
        // Puts 800 into the funds, dated before the payment, so the payment can be booked.
        finance::FundsLedger(m_set->connection()).post("销售", 800, QDate(2026, 6, 1), {});
        Screen screen(*m_set, m_config, {false, true});
        // Answers yes to the confirmation the pay click asks.
        screen.messages.answer(true);
        screen.click("发工资");
        QVERIFY(screen.messages.texts().contains("确定发工资吗？"));
        QCOMPARE(screen.messages.lastText(), QString("06月工资发放成功，并已入账！"));
        QCOMPARE(db::scalar(m_set->connection(), "SELECT 金额 FROM zj WHERE 类型 = '职工工资'").toDouble(),
                 -800.0);
        screen.messages.clear();
        // A second payment in the same month is refused with Personnel::kAlreadyPaid and books
        // nothing.
        screen.click("发工资");
        QCOMPARE(screen.messages.texts(), QStringList{Personnel::kAlreadyPaid});
        QCOMPARE(count(m_set->connection(), "SELECT count(*) FROM zj WHERE 类型 = '职工工资'"), 1);
        // The net wages are zeroed and the booked payment removed, so only the nothing-to-pay
        // check can stop the click.
        db::execute(m_set->connection(), "UPDATE gzxx SET 实发工资 = 0");
        // Nothing to pay is refused before the question.
        db::execute(m_set->connection(), "DELETE FROM zj WHERE 类型 = '职工工资'");
        screen.messages.clear();
        screen.click("发工资");
        QCOMPARE(screen.messages.texts(), QStringList{Personnel::kNothingToPay});
        QCOMPARE(count(m_set->connection(), "SELECT count(*) FROM zj WHERE 类型 = '职工工资'"), 0);
    }

    void transferMovesTheRowOutOfTheGrid()
    {
        addStaff("李四");
        Screen screen(*m_set, m_config, {true, false});
        screen.filterTo(m_unit, "生产部门", "在职临时职工");
        screen.clickRow(0);
        // The transfer group is enabled only with a basic record selected.
        QVERIFY(screen.control<QWidget>("人事变动   ------>(在选择一条职工基本信息时有效)")->isEnabled());
        auto* department = screen.control<ui::PickList>("请选择新部门");
        department->setCurrentIndex(department->findText("财务部"));
        screen.messages.answer(true);
        screen.click("确定人事变动");
        QVERIFY(screen.messages.texts().contains("你确定更改此职工的人事信息吗！"));
        QCOMPARE(screen.messages.lastText(), QString("已完成人事调动！"));
        // Moved to 财务部, 李四 leaves the grid filtered to 生产部门, and his gzxx row names the new
        // department.
        QVERIFY(screen.names().isEmpty());
        QCOMPARE(count(m_set->connection(),
                       "SELECT count(*) FROM gzxx WHERE 姓名 = '李四' AND 所属部门 = '财务部'"),
                 1);
    }

    void staffTypesWindow()
    {
        core::Session session;
        session.MainConnection = m_set->openAnother();
        ui::testing::RecordingMessages messages;
        ui::AppContext context{session, messages, QString(), m_config, [](const QString&) { return true; }};
        personnel::Trylxf window(context);
        window.show();
        auto* field = findControl<QLineEdit>(&window, "请输入职工类型：");
        auto* grid = window.findChild<ui::DataGrid*>();
        // The scratch set starts with six staff types.
        QCOMPARE(grid->model()->rowCount(), 6);
        // The trailing blanks are ignored when checking for an existing type, so 外聘职工 is refused
        // as a duplicate.
        field->setText("外聘职工  ");
        QTest::mouseClick(findControl<QPushButton>(&window, "新增"), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList{"要增加的类型已经存在，请重新输入'职工类型'！"});
        field->setText("季节工");
        QTest::mouseClick(findControl<QPushButton>(&window, "新增"), Qt::LeftButton);
        QCOMPARE(grid->model()->rowCount(), 7);
        QVERIFY(field->text().isEmpty());
        // After an add the field clears and the selection returns to the first row.
        QCOMPARE(grid->currentRow(), 0);
        grid->setCurrentIndex(grid->model()->index(6, 0));
        // Deletes row 6, the added 季节工. The message count of one shows the delete asks nothing.
        QTest::mouseClick(findControl<QPushButton>(&window, "删除"), Qt::LeftButton);
        QCOMPARE(count(m_set->connection(), "SELECT count(*) FROM rylx WHERE 人员类型 = '季节工'"), 0);
        QCOMPARE(messages.texts().size(), 1);
    }

    void printLayouts()
    {
        addStaff("甲");
        addStaff("乙", "外聘职工");
        // Only 乙 gets wages of 1000, so the sheet prints 1000 for 乙's figures, and the rows
        // without wages print 0元人民币 as net.
        db::execute(m_set->connection(), "UPDATE gzxx SET 基础工资 = 1000, 应发工资 = 1000, 实发工资 = 1000 "
                                         "WHERE 姓名 = '乙'");
        Personnel personnel(m_set->connection(), "1");

        personnel::TprintF staffList;
        staffList.setRange({}, "生产部门");
        // The filter leaves only 甲 in the list. The printed 编号 1 comes from the numbered
        // selection.
        staffList.bind(m_set->connection(), Personnel::numbered(personnel.staff(
                                                personnel::StaffFilter{"在职临时职工", "生产部门", m_unit})));
        const auto staff = staffList.layOut();
        QVERIFY(staff);
        QCOMPARE(staff->caption, QString("人事信息档案"));
        QCOMPARE(staff->rowCount, 1);
        QStringList texts = textsOf(*staff);
        for (const char* expected : {"人事档案信息", "报表范围：", "所有人员类型的", "部门：生产部门", "编号",
                                     "1", "[姓名]", "甲", "[出生年月]", "1990-01-01", "在职临时职工"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);

        personnel::Tprintg wageSheet;
        wageSheet.setRange("外聘职工", {});
        wageSheet.bind(m_set->connection(), Personnel::numbered(personnel.wages()));
        const auto wages = wageSheet.layOut();
        QVERIFY(wages);
        // wages() has no filter, so the sheet holds all three gzxx rows: the administrator, 甲 and
        // 乙.
        QCOMPARE(wages->rowCount, 3);
        texts = textsOf(*wages);
        for (const char* expected :
             {"工    资    表", "类型：外聘职工", "所有部门人员", "姓名:", "乙", "应发工资", "医疗保险",
              "应发工资合计:", "1000", "1000元人民币", "0元人民币"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);

        // The screen makes a printout per click and its preview opens on top.
        Screen screen(*m_set, m_config, {true, false});
        // The screen's print lists all three zgxx rows.
        screen.click("打印基本信息列表");
        report::ReportPreview* preview = nullptr;
        // Takes the last preview among the top-level widgets, visible or not.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<report::ReportPreview*>(widget))
                preview = found;
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QString("人事信息档案"));
        QCOMPARE(preview->report().rowCount, 3);
        preview->close();
    }

    void printoutsPrintWidestValuesWhole_data()
    {
        QTest::addColumn<bool>("wages");
        QTest::newRow("TprintF") << false;
        QTest::newRow("Tprintg") << true;
    }
    void printoutsPrintWidestValuesWhole()
    {
        QFETCH(bool, wages);
        using report::testing::widestText;
        const QString table = wages ? "gzxx" : "zgxx";
        // Fills one row of the table with the widest values and returns them by column. Only its
        // 姓名 selects it below.
        const QHash<QString, QString> printed = report::testing::insertWidestRow(m_set->connection(), table);
        Personnel personnel(m_set->connection(), "1");
        std::unique_ptr<personnel::StaffPrintout> printout;
        if (wages)
            printout = std::make_unique<personnel::Tprintg>();
        else
            printout = std::make_unique<personnel::TprintF>();
        // 20 and 30 characters, the longest type and department the range labels must hold.
        const QString type = widestText("类型", 20);
        const QString department = widestText("部门", 30);
        printout->setRange(type, department);
        const db::Selection all = wages ? personnel.wages() : personnel.staff();
        printout->bind(m_set->connection(),
                       Personnel::numbered({all.sql + " WHERE 姓名 = ?", {printed.value("姓名")}, all.orderBy}));
        const report::LaidOutReport laidOut = *printout->layOut();
        QCOMPARE(laidOut.rowCount, 1);

        QStringList wanted = {"类型：" + type, "部门：" + department, "1"};
        // The columns each printout shows for its row. The wage sheet also prints the net as the
        // amount followed by 元人民币.
        const QStringList columns =
            wages ? QStringList{"姓名"} + personnel::wageColumns() + QStringList{"应发工资", "应扣工资"}
                  : QStringList{"姓名", "所属类型", "所属部门", "性别", "出生年月", "职务", "职称", "学历"};
        for (const QString& column : columns)
            wanted << printed.value(column);
        if (wages)
            wanted << printed.value("实发工资") + "元人民币";
        const QRectF content = printout->definition().contentRect();
        // Every non-empty text must lie inside the content area, and no font may be shrunk below
        // report::kMinimumPixelSize to fit.
        for (const report::Page& page : laidOut.pages)
            for (const report::PageText& text : page.texts) {
                QVERIFY2(text.text.isEmpty() || content.contains(text.rect), qPrintable(text.text));
                QVERIFY(text.font.pixelSize >= report::kMinimumPixelSize);
            }

        QTemporaryDir temporary;
        // When CROPDESK_REPORT_OUT is set, the printed output stays in that folder. Otherwise it
        // goes to a temporary folder removed afterwards.
        const bool keep = qEnvironmentVariableIsSet("CROPDESK_REPORT_OUT");
        const QString folder = keep ? qEnvironmentVariable("CROPDESK_REPORT_OUT") : temporary.path();
        QDir().mkpath(folder);
        const QString text = report::testing::printedText(laidOut, folder, laidOut.caption, keep);
        // Each value is compared in its compact form with the printed text, so a value cut or left
        // out fails with the whole text shown.
        for (const QString& value : std::as_const(wanted))
            QVERIFY2(text.contains(report::testing::compact(value)),
                     qPrintable(value + " not printed whole in:\n" + text));
    }

    void wageSheetRangeSaysWhatItLists()
    {
        addStaff("甲");
        addStaff("乙", "外聘职工");
        Screen screen(*m_set, m_config, {true, true});
        QCOMPARE(screen.control<ui::PickList>("请选择管理类型")->text(), QString("职工工资信息"));
        screen.filterTo(m_unit, "生产部门", "外聘职工");
        // Filtering to 外聘职工 leaves only 乙, and the sheet's range names both the type and the
        // department.
        QCOMPARE(screen.names(), QStringList{"乙"});
        screen.click("打印工资信息列表");
        report::LaidOutReport laidOut = takePreview();
        QCOMPARE(laidOut.rowCount, 1);
        QStringList texts = textsOf(laidOut);
        QVERIFY(texts.contains("类型：外聘职工"));
        QVERIFY(texts.contains("部门：生产部门"));

        // The wage view keeps the lists' texts when it shows all records; the sheet lists them all.
        screen.click("显示全部所选信息");
        QCOMPARE(screen.control<ui::PickList>("请选择人员类型")->text(), QString("外聘职工"));
        screen.click("打印工资信息列表");
        laidOut = takePreview();
        // All gzxx rows print: the administrator, 甲 and 乙, so at least three.
        QCOMPARE(laidOut.rowCount, int(count(m_set->connection(), "SELECT count(*) FROM gzxx")));
        QVERIFY(laidOut.rowCount >= 3);
        texts = textsOf(laidOut);
        QVERIFY2(texts.contains("所有人员类型的") && texts.contains("所有部门人员"), qPrintable(texts.join('|')));
        // The range says all even though the type list still reads 外聘职工.
        QVERIFY(!texts.contains("类型：外聘职工"));
        QVERIFY(!texts.contains("部门：生产部门"));
    }
};

QTEST_MAIN(TestPersonnelScreens)
#include "tst_personnelscreens.moc"
