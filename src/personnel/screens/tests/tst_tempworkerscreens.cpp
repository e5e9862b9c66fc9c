/*
 * Drives the Tlgxxf temporary-worker register and the Tlggzf wage window through a ScreenRun and
 * checks the lg, jjgz, jsgz and zj tables, the grids, messages, status texts and printed
 * settlement sheets. init empties those tables and td and builds a fresh ScreenRun before each
 * slot. open() makes the window on that run's context, and cleanup can save the window's picture
 * before dropping the window, then the run. Workers come from addWorker, and records either from
 * the screen or from recordAt, which writes through TempWorkers at a chosen moment. rows() turns
 * query results into "a|b|c" strings in row-key order, so expected table contents read as plain
 * lists.
 */
#include "core/clock.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "personnel/screens/tlggzf.h"
#include "personnel/screens/tlgxxf.h"
#include "personnel/screens/wagetab.h"
#include "personnel/tempworkers.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"
#include "ui/testing/screenrun.h"

#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace cropdesk;
using personnel::TempWorkers;
using personnel::WageKind;
using testing::ScreenRun;
using ui::testing::findControl;
using Kind = ui::testing::RecordingMessages::Kind;

// Lets WageKind be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(WageKind)

namespace {

QStringList titles(const ui::DataGrid* grid)
{
    // The model's horizontal header texts, left to right.
    QStringList all;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        all << grid->model()->headerData(column, Qt::Horizontal).toString();
    return all;
}

// What a screen reader hears as the control's name.
QString heard(QWidget* widget)
{
    // The accessible Name, compared with shown status texts.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

QStringList items(const QComboBox* list)
{
    QStringList all;
    // Every entry of the list in index order, used to check what a pick list offers.
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

// CROPDESK_SCREENSHOT names a folder to keep each window's picture in (run under Xvfb to see it).
void keepPicture(QWidget* window, const QString& name)
{
    // Nothing is saved unless CROPDESK_SCREENSHOT names a folder. The file takes m_picture's name.
    if (const QString folder = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + ".png"));
}

// The preview the screen opened last, its laid-out report taken and the preview closed.
std::optional<report::LaidOutReport> takePreview()
{
    // The last visible preview among the top-level widgets is taken.
    report::ReportPreview* preview = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<report::ReportPreview*>(widget); found && found->isVisible())
            preview = found;
    if (!preview)
        return std::nullopt;
    report::LaidOutReport laidOut = preview->report();
    preview->close();
    // Runs pending deferred deletions, so a preview that deletes itself once closed is gone before
    // the next lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return laidOut;
}

} // namespace

class TestTempWorkerScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Rebuilt in init, so its messages start empty in every slot. The window is built on its
    // context.
    std::unique_ptr<ScreenRun> m_run;
    // Reset in cleanup before m_run, because it was built on m_run's context.
    std::unique_ptr<QWidget> m_window;
    // The picture's file name: the window's object name unless a slot sets another.
    QString m_picture;

    db::Connection& c() { return m_set->connection(); }
    ui::testing::RecordingMessages& messages() { return m_run->messages; }

    // Returns null when ScreenRun::open fails, so callers wrap it in QVERIFY. The static_cast
    // holds because m_window was just made as Window.
    template <class Window> Window* open()
    {
        m_window = std::make_unique<Window>(m_run->context);
        m_picture = m_window->objectName();
        if (!ScreenRun::open(m_window.get()))
            return nullptr;
        return static_cast<Window*>(m_window.get());
    }
    template <class T = QWidget> T* control(const QString& name, QWidget* root = nullptr)
    {
        // Searching under root picks the right control when a caption such as 删除 or 姓名 appears in
        // several groups or tabs.
        return findControl<T>(root ? root : m_window.get(), name);
    }
    QWidget* group(const QString& name) { return control<QGroupBox>(name); }
    void type(const QString& caption, const QString& text, QWidget* root = nullptr)
    {
        ScreenRun::type(control<QLineEdit>(caption, root), text);
    }
    void click(const QString& text, QWidget* root = nullptr)
    {
        ScreenRun::click(control<QPushButton>(text, root));
    }

    QStringList rows(const QString& sql)
    {
        // Ordering by the dialect's row key gives a stable order to compare expected lists with.
        db::Query query(c(), sql + " ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList all;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.raw().record().count(); ++i) {
                const QVariant value = query.value(i);
                // NULL reads as -, and doubles go through db::formatNumber, so a stored −63 reads
                // -63 and 35 reads 35. Everything else is taken as text.
                values << (value.isNull()                        ? QString("-")
                           : value.typeId() == QMetaType::Double ? db::formatNumber(value.toDouble())
                                                                 : value.toString());
            }
            all << values.join('|');
        }
        return all;
    }
    QStringList gridNames(const ui::DataGrid* grid)
    {
        QStringList names;
        // Reads through the source model, so sorting in the grid does not change the order.
        const auto* model = static_cast<const ui::SqlPageModel*>(grid->sourceModel());
        for (int row = 0; row < model->rowCount(); ++row)
            names << db::readText(model->value(row, "姓名"));
        return names;
    }
    qint64 addWorker(const QString& name, const QString& sex = "男")
    {
        // Registers with age 40 and a blank id, then looks the number up by name. Names must
        // therefore be unique within a slot.
        TempWorkers(c()).add({name, sex, "40", ""});
        return db::scalar(c(), "SELECT 编号 FROM lg WHERE 姓名 = ?", {name}).toLongLong();
    }
    void fund(double amount)
    {
        // Opening funds dated 2026-01-05, the balance a settlement is checked against.
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES ('原始资金', ?, ?, '期初')",
                    {amount, db::dateValue(QDate(2026, 1, 5))});
    }
    void recordAt(WageKind kind, qint64 number, const QStringList& typed, const QDateTime& moment,
                  const QString& note = "拔草")
    {
        // The record takes this moment. pinEnvironment afterwards restores the pinned environment,
        // so later stamps, such as the settlement time, do not keep this moment.
        core::Clock::setFixed(moment);
        const db::Outcome outcome =
            TempWorkers(c()).record(kind, {QString::number(number), typed[0], typed[1], typed[2], typed[3],
                                           "种植", "A1", note, "晴"});
        testing::pinEnvironment();
        QVERIFY2(outcome.accepted(), qPrintable(outcome.refusal));
    }
    personnel::WageTab* tab(WageKind kind)
    {
        auto* window = static_cast<personnel::Tlggzf*>(m_window.get());
        // The open window is taken as a Tlggzf.
        return kind == WageKind::Piece ? &window->pieceTab() : &window->timeTab();
    }
    // The tab of that kind, brought to the front as the user clicks its title.
    personnel::WageTab* showTab(WageKind kind)
    {
        personnel::WageTab* page = tab(kind);
        m_window->findChild<QTabWidget*>()->setCurrentWidget(page);
        return page;
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        testing::pinEnvironment();
        // td is emptied too, because slots insert plots A1 and B2.
        for (const char* table : {"lg", "jjgz", "jsgz", "zj", "td"})
            db::execute(c(), QString("DELETE FROM ") + table);
        m_run = std::make_unique<ScreenRun>(*m_set);
    }
    void cleanup()
    {
        // The picture is grabbed while the window still exists.
        if (m_window)
            keepPicture(m_window.get(), m_picture);
        m_window.reset();
        m_run.reset();
    }

    // ---- 临工信息 ----

    void registerLayoutAndKeys()
    {
        addWorker("张三");
        QVERIFY(open<personnel::Tlgxxf>());
        QCOMPARE(m_window->windowTitle(), QString("临工信息"));
        auto* grid = control<ui::DataGrid>("临工人员信息");
        QCOMPARE(titles(grid), (QStringList{"编号", "姓名", "性别", "年龄", "身份证"}));
        QCOMPARE(grid->toolTip(), QString("点击标题排序！"));
        QCOMPARE(gridNames(grid), QStringList{"张三"});
        // The register's rows are drawn plain: no alternating rows, the style's selection.
        QVERIFY(!grid->alternatingRowColors());
        // The highlight must be the style's own, not DataGrid::selectedBackground.
        QCOMPARE(grid->palette().color(QPalette::Highlight), QApplication::palette(grid).color(QPalette::Highlight));
        QVERIFY(grid->palette().color(QPalette::Highlight) != ui::DataGrid::selectedBackground());

        QWidget* entry = group("临工信息录入");
        // Age keeps only digits, so 3a7 becomes 37.
        type("年龄", "3a7", entry);
        QCOMPARE(control<QLineEdit>("年龄", entry)->text(), QString("37"));
        // The id keeps digits plus x and X, so the Y is dropped.
        type("身份证", "12x3Y4X", entry);
        QCOMPARE(control<QLineEdit>("身份证", entry)->text(), QString("12x34X"));
        // The name stops at ten characters and the sex at two.
        type("姓名", "一二三四五六七八九十一", entry);
        QCOMPARE(control<QLineEdit>("姓名", entry)->text(), QString("一二三四五六七八九十"));
        type("性别", "男女男", entry);
        QCOMPARE(control<QLineEdit>("性别", entry)->text(), QString("男女"));
        m_picture = "Tlgxxf";
    }

    void registerAdd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listed");
        // A blank age is stored as 0.
        QTest::newRow("new worker without age")
            << "李四"
            << "女"
            << ""
            << "" << QStringList{"张三|男|40", "李四|女|0"} << QStringList{"张三", "李四"};
        // The name is trimmed before the duplicate check, so " 张三" meets 张三 and is refused.
        QTest::newRow("same name after a blank")
            << " 张三"
            << "女"
            << "30"
            << "系统中有同名临工！" << QStringList{"张三|男|40"} << QStringList{"张三"};
        // A blank sex ends the add without any message or row.
        QTest::newRow("no sex: nothing happens") << "李四"
                                                 << ""
                                                 << "30"
                                                 << "" << QStringList{"张三|男|40"} << QStringList{"张三"};
    }
    void registerAdd()
    {
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(QString, age);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        addWorker("张三");
        QVERIFY(open<personnel::Tlgxxf>());
        auto* grid = control<ui::DataGrid>("临工人员信息");
        QWidget* entry = group("临工信息录入");
        type("姓名", name, entry);
        type("性别", sex, entry);
        type("年龄", age, entry);
        click("新增", entry);
        QCOMPARE(messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(rows("SELECT 姓名, 性别, 年龄 FROM lg"), stored);
        QCOMPARE(gridNames(grid), listed);
        // The name field clears only when a row was added.
        const bool added = stored.size() == 2;
        QCOMPARE(control<QLineEdit>("姓名", entry)->text().isEmpty(), added);
    }

    void registerQueryAndDelete()
    {
        addWorker("张三");
        const qint64 li = addWorker("李四");
        QVERIFY(open<personnel::Tlgxxf>());
        auto* grid = control<ui::DataGrid>("临工人员信息");
        QWidget* search = group("查询");

        // A query by number lists that worker and then empties the number field.
        type("编号", QString::number(li), search);
        click("查询", search);
        QCOMPARE(gridNames(grid), QStringList{"李四"});
        QVERIFY(control<QLineEdit>("编号", search)->text().isEmpty());

        type("编号", "abc", search);
        click("查询", search);
        QCOMPARE(messages().texts(), QStringList{TempWorkers::kBadNumber});
        QVERIFY(control<QLineEdit>("编号", search)->text().isEmpty());

        // An unknown number gives an empty grid. Querying with the field empty lists every worker
        // again.
        type("编号", "99999", search);
        click("查询", search);
        QCOMPARE(gridNames(grid), QStringList{});
        click("查询", search);
        QCOMPARE(gridNames(grid), (QStringList{"张三", "李四"}));

        messages().clear();
        ScreenRun::clickRow(grid, 1);
        // The first answer is no, so nothing is deleted. The second is yes, so 李四, the selected
        // second row, goes. Both asks show the same question.
        messages().answer(false);
        click("删除", group("临工信息录入"));
        QCOMPARE(rows("SELECT 姓名 FROM lg").size(), 2);
        messages().answer(true);
        click("删除", group("临工信息录入"));
        QCOMPARE(messages().shown().constLast().title, QString("你确定？"));
        QCOMPARE(messages().texts(), (QStringList{"确定删除吗？", "确定删除吗？"}));
        QCOMPARE(rows("SELECT 姓名 FROM lg"), QStringList{"张三"});
        QCOMPARE(gridNames(grid), QStringList{"张三"});
    }

    // ---- 临工工资 ----

    void wageWindowLayout()
    {
        // Two plots in td, so the plot lists have entries to read once focused.
        db::execute(c(), "INSERT INTO td (土地编号, 备注) VALUES ('A1', '土地编号'), ('B2', '土地编号')");
        QVERIFY(open<personnel::Tlggzf>());
        QCOMPARE(m_window->windowTitle(), QString("临工工资"));
        bool reminded = false;
        for (QLabel* label : m_window->findChildren<QLabel*>())
            reminded =
                reminded || label->text() == "当天的临工工资一定要当天记录！否则，成本核算会不精确！！";
        QVERIFY(reminded);
        for (const char* shown : {"姓名", "性别", "年龄"})
            QVERIFY(!control<QLineEdit>(shown, m_window.get())->isEnabled());
        auto* tabs = m_window->findChild<QTabWidget*>();
        QCOMPARE(tabs->tabText(0), QString("计件工资"));
        QCOMPARE(tabs->tabText(1), QString("计时工资"));

        for (WageKind kind : {WageKind::Piece, WageKind::Time}) {
            personnel::WageTab* page = tab(kind);
            // The window opens on "no plot"; entering the list reads the register's plots.
            QCOMPARE(items(page->plot), QStringList{"（与土地无关）"});
            ScreenRun::focus(page->plot);
            QCOMPARE(items(page->plot), (QStringList{"（与土地无关）", "A1", "B2"}));
            QCOMPARE(page->plot->currentIndex(), 0);
            QCOMPARE(items(page->work), (QStringList{"种植", "采收/出圃"}));
            QCOMPARE(page->work->currentIndex(), 0);
            // Both tabs start on the pinned day with the day span chosen.
            QCOMPARE(page->date->date(), QDate(2026, 6, 15));
            QVERIFY(page->day->isChecked());
            QCOMPARE(page->grid->toolTip(), QString("点击一行查看个人未结算工资！\n点击标题排序！"));
            // The piece tab has 时间, 工作 and 数量. The time tab has 天气, 时间 and 小时, and adds 工作 after
            // 土地.
            const QStringList own = kind == WageKind::Piece ? QStringList{"时间", "工作", "数量"}
                                                            : QStringList{"天气", "时间", "小时"};
            QStringList columns = QStringList{"编号", "姓名", "性别", "年龄"} + own;
            columns << "单价"
                    << "补贴"
                    << "扣款"
                    << "工资"
                    << "土地";
            if (kind == WageKind::Time)
                columns << "工作";
            columns << "已发否"
                    << "备注";
            QCOMPARE(titles(page->grid), columns);
        }
        // The two tabs name their settle buttons differently. Only the time tab has the 时长 and 天气
        // fields.
        QVERIFY(control<QPushButton>("查询/结算 工资", tab(WageKind::Piece)));
        QVERIFY(control<QPushButton>("查询并结算 工资", tab(WageKind::Time)));
        QVERIFY(control<QLineEdit>("时长", tab(WageKind::Time)));
        QVERIFY(control<QLineEdit>("天气", tab(WageKind::Time)));

        // Number fields take digits and the point; pick lists take no typing.
        ScreenRun::type(tab(WageKind::Piece)->measure, "1a2.5");
        QCOMPARE(tab(WageKind::Piece)->measure->text(), QString("12.5"));
        ScreenRun::focus(tab(WageKind::Piece)->plot);
        // Typing B does not select B2, because the plot list takes no typing and stays on its
        // first entry.
        QTest::keyClicks(tab(WageKind::Piece)->plot, "B");
        QCOMPARE(tab(WageKind::Piece)->plot->currentIndex(), 0);
        m_picture = "Tlggzf";
    }

    void recordWages_data()
    {
        QTest::addColumn<WageKind>("kind");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("stored");
        // The stored row has wage 12 × 2.5 + 5 − 0 = 35, the default plot and work, the typed note
        // and the unpaid mark.
        QTest::newRow("piece 12 × 2.5 + 5 − 0") << WageKind::Piece << QStringList{"12", "2.5", "5", "0"}
                                                << "张三|男|40|35|（与土地无关）|种植|拔草|未发";
        // Here the wage is 8 × 15 + 0 − 10 = 110.
        QTest::newRow("time 8 × 15 + 0 − 10") << WageKind::Time << QStringList{"8", "15", "0", "10"}
                                              << "张三|男|40|110|（与土地无关）|种植|拔草|未发";
    }
    void recordWages()
    {
        QFETCH(WageKind, kind);
        QFETCH(QStringList, typed);
        QFETCH(QString, stored);
        const qint64 zhang = addWorker("张三");
        addWorker("李四");
        QVERIFY(open<personnel::Tlggzf>());
        // Typing an existing number fills the worker's read-only details.
        ScreenRun::type(control<QLineEdit>("输入编号："), QString::number(zhang));
        QCOMPARE(control<QLineEdit>("姓名", m_window.get())->text(), QString("张三"));
        QCOMPARE(control<QLineEdit>("年龄", m_window.get())->text(), QString("40"));
        // Brings the tab forward as a user would before entering amounts.
        personnel::WageTab* page = showTab(kind);
        const QList<ui::NumberField*> amounts{page->measure, page->price, page->allowance, page->deduction};
        for (int i = 0; i < 4; ++i)
            ScreenRun::type(amounts[i], typed[i]);
        ScreenRun::type(page->note, "拔草");
        // Only the time tab has a weather field. On the piece tab it is null.
        if (page->weather)
            ScreenRun::type(page->weather, "晴");
        click("记录", page);
        QCOMPARE(messages().texts(), QStringList{});
        const QString table = kind == WageKind::Piece ? "jjgz" : "jsgz";
        QCOMPARE(rows("SELECT 姓名, 性别, 年龄, 工资, 土地, 工作, 备注, 已发否 FROM " + table),
                 QStringList{stored});
        QCOMPARE(gridNames(page->grid), QStringList{"张三"});
        // After recording, the amounts and the note clear for the next entry.
        for (ui::NumberField* amount : amounts)
            QVERIFY(amount->text().isEmpty());
        QVERIFY(page->note->text().isEmpty());
        if (page->weather) {
            QVERIFY(page->weather->text().isEmpty());
            QCOMPARE(rows("SELECT 天气 FROM jsgz"), QStringList{"晴"});
        }

        // A click on the row tells the worker's unsettled sum, and a screen reader hears it.
        ScreenRun::clickRow(page->grid, 0);
        // The unsettled sum is the stored wage, the fourth field of the stored row: 35 or 110.
        const QString sum = "张三未结算" + QString(kind == WageKind::Piece ? "计件" : "计时") + "工资合计：" +
                            stored.section('|', 3, 3) + "元";
        QCOMPARE(page->status->text(), sum);
        QCOMPARE(heard(page->status), sum);
    }

    void badRecordsStoreNothing_data()
    {
        QTest::addColumn<WageKind>("kind");
        QTest::addColumn<QString>("number"); // "#" stands for the worker's number
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("number not a number")
            << WageKind::Piece << "abc" << QStringList{"1", "2", "0", "0"} << TempWorkers::kBadNumber;
        QTest::newRow("unknown worker")
            << WageKind::Time << "99999" << QStringList{"1", "2", "0", "0"} << "请输入一个存在的临工编号！";
        // The piece tab needs measure and price. The time tab needs every amount, including the
        // deduction.
        QTest::newRow("piece price missing")
            << WageKind::Piece << "#" << QStringList{"1", "", "0", "0"} << "请输入数量或单价！";
        QTest::newRow("time deduction missing")
            << WageKind::Time << "#" << QStringList{"8", "15", "0", ""} << "请输入相关信息！";
        // A lone point is refused, and the message names the field's caption.
        QTest::newRow("lone point") << WageKind::Time << "#" << QStringList{".", "15", "0", "0"}
                                    << "“时长”中的“.”不是有效的数字，请重新输入！";
    }
    void badRecordsStoreNothing()
    {
        QFETCH(WageKind, kind);
        QFETCH(QString, number);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        const qint64 zhang = addWorker("张三");
        QVERIFY(open<personnel::Tlggzf>());
        ScreenRun::type(control<QLineEdit>("输入编号："), number == "#" ? QString::number(zhang) : number);
        personnel::WageTab* page = showTab(kind);
        const QList<ui::NumberField*> amounts{page->measure, page->price, page->allowance, page->deduction};
        for (int i = 0; i < 4; ++i)
            ScreenRun::type(amounts[i], typed[i]);
        click("记录", page);
        QCOMPARE(messages().texts(), QStringList{message});
        // Neither table gets a row.
        QCOMPARE(rows("SELECT 工资 FROM jjgz") + rows("SELECT 工资 FROM jsgz"), QStringList{});
    }

    // Settling a day: the rows of that day marked with their notes, one ledger row, the sheet
    // printed; a second settlement finds nothing.
    void settleADay()
    {
        // 1000 of funds covers the 63 to be settled.
        fund(1000);
        const qint64 zhang = addWorker("张三");
        const qint64 li = addWorker("李四", "女");
        // 张三 earns 12 × 2.5 + 5 = 35 at 08:00 and 李四 10 × 3 − 2 = 28 at 22:00 with no note. 张三's 1
        // × 1 falls on the 14th.
        recordAt(WageKind::Piece, zhang, {"12", "2.5", "5", "0"}, QDateTime(QDate(2026, 6, 15), QTime(8, 0)));
        recordAt(WageKind::Piece, li, {"10", "3", "0", "2"}, QDateTime(QDate(2026, 6, 15), QTime(22, 0)), {});
        recordAt(WageKind::Piece, zhang, {"1", "1", "0", "0"}, QDateTime(QDate(2026, 6, 14), QTime(23, 0)),
                 "昨天");
        QVERIFY(open<personnel::Tlggzf>());
        personnel::WageTab* page = tab(WageKind::Piece);

        messages().answer(true);
        // The day span on the pinned 2026-06-15 takes both records of the 15th: 35 + 28 = 63,
        // booked as −63.
        click("查询/结算 工资", page);
        QCOMPARE(messages().shown().at(0).title, QString("要结算吗？"));
        QCOMPARE(messages().texts(),
                 (QStringList{"你要结算此日计件工资吗？", "已完成结算，并列账！合计：-63元"}));
        QCOMPARE(page->status->text(), QString("此日未结算计件工资合计：63元"));
        // Settled rows get 已发 and the settlement stamp after their notes. The row of the 14th
        // stays 未发.
        QCOMPARE(rows("SELECT 姓名, 已发否, 备注 FROM jjgz"),
                 (QStringList{"张三|已发|拔草(2026-6-15 09:30:00 结算)",
                              "李四|已发|(2026-6-15 09:30:00 结算)", "张三|未发|昨天"}));
        QCOMPARE(rows("SELECT 类型, 金额, 备注 FROM zj WHERE 类型 <> '原始资金'"),
                 QStringList{"临工计件工资|-63|2026年06月15日计件工资(2026/6/15 结算)"});
        // Once settled, the rows leave the grid of unsettled wages.
        QCOMPARE(gridNames(page->grid), QStringList{});

        const std::optional<report::LaidOutReport> laidOut = takePreview();
        QVERIFY(laidOut);
        QTemporaryDir temporary;
        const bool keep = qEnvironmentVariableIsSet("CROPDESK_REPORT_OUT");
        const QString folder = keep ? qEnvironmentVariable("CROPDESK_REPORT_OUT") : temporary.path();
        QDir().mkpath(folder);
        const QString text = report::testing::printedText(*laidOut, folder, "Tjjgzpf", keep);
        // Compact lines of the sheet. 张三: allowance 5, deduction 0, wage 35. 李四: 0, 2, 28. The
        // totals are 5, 2 and 63.
        const QStringList wanted = {"2026年06月15日临工计件工资表",
                                    "合计金额：63元",
                                    "报表生成时间：2026/6/15 09:30:00",
                                    "个人编号姓名性别年龄工种补贴扣款工资本人签名",
                                    QString::number(zhang) + "张三男40种植5035",
                                    QString::number(li) + "李四女40种植0228",
                                    "合计5263",
                                    "上级领导签字：领导签字：审核：制表：",
                                    "共1页第1页"};
        for (const QString& value : wanted)
            QVERIFY2(text.contains(report::testing::compact(value)),
                     qPrintable(value + " not printed in:\n" + text));

        messages().clear();
        // A second settlement finds no unpaid row that day. zj keeps only the fund row and the −63
        // row, and no sheet opens.
        click("查询/结算 工资", page);
        QCOMPARE(messages().texts(), QStringList{"此日没有未结算的工资！"});
        QCOMPARE(rows("SELECT 金额 FROM zj").size(), 2);
        QVERIFY(!takePreview());
    }

    void settleAMonthOfTimeWages()
    {
        fund(1000);
        const qint64 zhang = addWorker("张三");
        // June 1 at 07:00 earns 8 × 15 − 10 = 110. June 30 at 23:59:59 earns 2 × 15 = 30. The July
        // 1 midnight record lies outside June.
        recordAt(WageKind::Time, zhang, {"8", "15", "0", "10"}, QDateTime(QDate(2026, 6, 1), QTime(7, 0)));
        recordAt(WageKind::Time, zhang, {"2", "15", "0", "0"},
                 QDateTime(QDate(2026, 6, 30), QTime(23, 59, 59)));
        recordAt(WageKind::Time, zhang, {"1", "15", "0", "0"}, QDateTime(QDate(2026, 7, 1), QTime(0, 0)));
        QVERIFY(open<personnel::Tlggzf>());
        personnel::WageTab* page = showTab(WageKind::Time);
        // Choosing the month span before settling takes the pinned June: 110 + 30 = 140.
        ScreenRun::click(page->month);
        messages().answer(true);
        click("查询并结算 工资", page);
        QCOMPARE(messages().texts(),
                 (QStringList{"你要结算此月计时工资吗？", "已完成结算，并列账！合计：-140元"}));
        QCOMPARE(page->status->text(), QString("未结算计时工资合计：140元"));
        QCOMPARE(rows("SELECT 已发否 FROM jsgz"), (QStringList{"已发", "已发", "未发"}));
        QCOMPARE(rows("SELECT 类型, 金额, 备注 FROM zj WHERE 类型 <> '原始资金'"),
                 QStringList{"临工计时工资|-140|2026年06月计时工资(2026/6/15 结算)"});
        const std::optional<report::LaidOutReport> laidOut = takePreview();
        QVERIFY(laidOut);
        QTemporaryDir temporary;
        const QString text = report::testing::printedText(*laidOut, temporary.path(), "Tjsgzpf");
        // 张三's line: age 40, 10 hours, price 15, allowance 0, deduction 10, wage 140.
        for (const QString& value :
             {QString("2026年06月临工计时工资表"),
              QString("个人编号姓名性别年龄用时单价补贴扣款工资本人签名"),
              QString(QString::number(zhang) + "张三男401015010140"), QString("合计010140")})
            QVERIFY2(text.contains(value), qPrintable(value + " not printed in:\n" + text));
    }

    void refusedOrCancelledSettlementChangesNothing_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("texts");
        // 109.99 is one cent short of the day's 110, so the payment is refused after the question.
        QTest::newRow("balance below the total")
            << 109.99 << true << QStringList{"你要结算此日计时工资吗？", "超出结余资金，无法出账！"};
        // Answering no stops before anything is booked.
        QTest::newRow("cancelled") << 1000.0 << false << QStringList{"你要结算此日计时工资吗？"};
    }
    void refusedOrCancelledSettlementChangesNothing()
    {
        QFETCH(double, balance);
        QFETCH(bool, answer);
        QFETCH(QStringList, texts);
        fund(balance);
        recordAt(WageKind::Time, addWorker("张三"), {"8", "15", "0", "10"},
                 QDateTime(QDate(2026, 6, 15), QTime(7, 0)));
        QVERIFY(open<personnel::Tlggzf>());
        messages().answer(answer);
        click("查询并结算 工资", showTab(WageKind::Time));
        QCOMPARE(messages().texts(), texts);
        // The record stays unpaid with its note, zj keeps only the fund row and no sheet is shown.
        QCOMPARE(rows("SELECT 已发否, 备注 FROM jsgz"), QStringList{"未发|拔草"});
        QCOMPARE(rows("SELECT 金额 FROM zj").size(), 1);
        QVERIFY(!takePreview());
    }

    void deleteOnlyUnsettledRecords()
    {
        fund(1000);
        const qint64 zhang = addWorker("张三");
        recordAt(WageKind::Piece, zhang, {"1", "5", "0", "0"}, QDateTime(QDate(2026, 6, 14), QTime(8, 0)),
                 "昨天");
        recordAt(WageKind::Piece, zhang, {"1", "6", "0", "0"}, QDateTime(QDate(2026, 6, 15), QTime(8, 0)),
                 "今天");
        // Settles the 14th directly, so the 5 record is paid and the 6 record of the 15th is not.
        QVERIFY(TempWorkers(c())
                    .settle(WageKind::Piece, personnel::SettlementSpan::Day, QDate(2026, 6, 14))
                    .accepted());
        QVERIFY(open<personnel::Tlggzf>());
        personnel::WageTab* page = tab(WageKind::Piece);

        click("全部已结算工资", page);
        QCOMPARE(page->status->text(), QString("已结算计件工资合计：5元"));
        ScreenRun::clickRow(page->grid, 0);
        // A settled row cannot be deleted.
        click("删除记录", page);
        QCOMPARE(messages().texts(), QStringList{"只容许删除未发工资的记录！"});

        messages().clear();
        click("全部未结算工资", page);
        QCOMPARE(page->status->text(), QString("未结算计件工资合计：6元"));
        ScreenRun::clickRow(page->grid, 0);
        messages().answer(true);
        // After a yes the unsettled row goes. Only the row of the 14th remains, its note stamped.
        click("删除记录", page);
        QCOMPARE(messages().texts(), QStringList{"确定删除吗？"});
        QCOMPARE(rows("SELECT 备注 FROM jjgz"), QStringList{"昨天(2026-6-15 09:30:00 结算)"});
        QCOMPARE(gridNames(page->grid), QStringList{});
    }

    void openForAPlot_data()
    {
        QTest::addColumn<QString>("plot");
        QTest::addColumn<int>("index");
        // B2 follows （与土地无关） and A1, so it is index 2. An unknown plot leaves the lists at -1.
        QTest::newRow("registered plot") << "B2" << 2;
        QTest::newRow("unknown plot") << "Z9" << -1;
    }
    void openForAPlot()
    {
        QFETCH(QString, plot);
        QFETCH(int, index);
        db::execute(c(), "INSERT INTO td (土地编号, 备注) VALUES ('A1', '土地编号'), ('B2', '土地编号')");
        m_window = std::make_unique<personnel::Tlggzf>(m_run->context);
        // openForPlot shows the window itself and sets the plot on both tabs.
        static_cast<personnel::Tlggzf*>(m_window.get())->openForPlot(plot);
        QVERIFY(m_window->isVisible());
        QCOMPARE(tab(WageKind::Piece)->plot->currentIndex(), index);
        QCOMPARE(tab(WageKind::Time)->plot->currentIndex(), index);
    }
};

QTEST_MAIN(TestTempWorkerScreens)
#include "tst_tempworkerscreens.moc"
