/*
 * Tests the cost window (Tcbglf) and the budget window (Tcbysf) as a user drives them, on a
 * scratch account set. Each test inserts cost rows through CostFixture and opens a window through
 * ScreenRun. It then compares the window's fields, status labels (text and colour) and grids with
 * expected values. The cost tests also print through the window's button and search the printed
 * text for the same values. After each test function, cleanup() empties the fixture's rows, so
 * every test starts from its own data.
 */
#include "db/query.h"
#include "finance/screens/tcbglbbf.h"
#include "finance/screens/tcbglf.h"
#include "finance/screens/tcbysf.h"
#include "finance/tests/costfixture.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "report/testing/widestvalues.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"
#include "ui/testing/screenrun.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// A grid's rows as shown, cells joined by '|'.
QStringList gridRows(ui::DataGrid* grid)
{
    // The same grid-reading loop as FundsWindow::gridRows, but with cells joined by '|' and the
    // rows sorted. Expected lists are therefore written in sorted order, not database order.
    const QAbstractItemModel* model = grid->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort(); // the backends collate Chinese differently
    return rows;
}

// A status label's text and its colour.
QString status(QWidget* window, const QString& name)
{
    // Returns "<missing>" when no label has the name, so the comparison fails with a readable
    // value instead of crashing. Only a WindowText colour exactly equal to Qt::red reads as "red";
    // every other colour reads as "black".
    auto* label = window->findChild<QLabel*>(name);
    if (!label)
        return "<missing>";
    const bool red = label->palette().color(QPalette::WindowText) == QColor(Qt::red);
    return label->text() + (red ? " red" : " black");
}

QString field(QWidget* window, const QString& name)
{
    // Like status(), a missing field gives "<missing>" rather than a null dereference.
    auto* edit = findControl<QLineEdit>(window, name);
    return edit ? edit->text() : "<missing>";
}

// Clicks the print button, then takes the last visible ReportPreview among the top-level windows.
// It returns that preview's laid-out pages, so tests check what the preview holds rather than
// paper output.
report::LaidOutReport printThroughWindow(QWidget* window, const QString& button)
{
    ScreenRun::click(findControl<QAbstractButton>(window, button));
    report::ReportPreview* preview = nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* candidate : windows)
        if (auto* found = qobject_cast<report::ReportPreview*>(candidate); found && found->isVisible())
            preview = found;
    if (!preview) {
        // qFail records the failure without stopping the caller. The caller then works on an empty
        // report, so its later checks fail too.
        QTest::qFail("no preview opened", __FILE__, __LINE__);
        return {};
    }
    report::LaidOutReport laidOut = preview->report();
    preview->close();
    // Processes pending deferred deletes right away, so a preview whose close scheduled one is
    // gone before the next test looks for previews.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return laidOut;
}

} // namespace

class TestCostScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }
    // Builds a new CostFixture on the shared connection at each call. The fixture holds no state
    // of its own between calls.
    testing::CostFixture rows() { return {c()}; }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup() { rows().clear(); }

    // The worked example as a user sees it: the plot picked by keys, its figures, the
    // overspends in red, and the same figures in the printed report.
    void workedExampleOnScreenAndInPrint()
    {
        rows().workedExample();
        // A second plot, B2 with area 3, gives the pick list a second entry for the key presses
        // below to move to.
        rows().land("B2", 3, "自营地", 100);
        rows().planting("B2", 3, "红枫", 10, "棵", 120, "2026-05-01 00:00:00", QVariant(), "原始种植信息");
        ScreenRun run(*m_set);
        finance::Tcbglf window(run.context);
        QVERIFY(ScreenRun::open(&window));

        // A1 is selected on opening, but its figures stay empty until a choice is made. Down picks
        // B2 and computes its area (3); Up returns to A1 and fills the fields checked next.
        auto* plot = findControl<ui::PickList>(&window, "请选择土地/单株编号");
        QCOMPARE(plot->currentText(), QString("A1"));
        QCOMPARE(field(&window, "土地面积"), QString()); // chosen, not yet computed
        ScreenRun::focus(plot);
        QTest::keyClick(plot, Qt::Key_Down);
        QCOMPARE(field(&window, "土地面积"), QString("3"));
        QTest::keyClick(plot, Qt::Key_Up);

        // The expected 预计生长期 of 214 days is one more than the 213 days between 2026/3/1 and
        // 2026/9/30.
        const QList<std::pair<QString, QString>> shown = {
            {"土地面积", "2"},         {"土地类型", "租入地"},     {"租金", "500"},
            {"土地说明", "沙壤土"},    {"产品类型", "苗木"},       {"产品名称", "月季"},
            {"种植时规格", "一年生"},  {"种植数量", "300株"},      {"种植日期", "2026/3/1"},
            {"采收日期", "2026/9/30"}, {"预计生长期", "214天"},    {"目前产量", "150株"},
            {"合计人工成本", "400"},   {"预算人工成本", "500"},    {"合计物资成本", "600"},
            {"预算物资成本", "500"},   {"平均每亩成本", "750.00"}, {"预算平均每亩成本", "500.00"},
            {"产品平均成本", "10.00"},
        };
        // The failure message names the field and its actual text, so one loop reports which field
        // differs.
        for (const auto& [name, value] : shown)
            QVERIFY2(field(&window, name) == value, qPrintable(name + ": " + field(&window, name)));
        // Each status is a budget minus a cost. Labour is 500 − 400, which leaves 100 (black).
        // Material is 600 against a budget of 500, and per mu is 750.00 against 500.00; these
        // overspends show as red.
        QCOMPARE(status(&window, "labourStatus"), QString("还余100元 black"));
        QCOMPARE(status(&window, "materialStatus"), QString("超支100元 red"));
        QCOMPARE(status(&window, "perMuStatus"), QString("超支250元 red"));
        QCOMPARE(status(&window, "productUnit"), QString("元/株 black"));
        QCOMPARE(status(&window, "status"), QString("汇总的是当前选择土地成本！ black"));
        auto* labourGrid = findControl<ui::DataGrid>(&window, "投入人工情况");
        auto* materialGrid = findControl<ui::DataGrid>(&window, "投入生产物资情况");
        QCOMPARE(gridRows(labourGrid), QStringList({"除草|400"}));
        QCOMPARE(gridRows(materialGrid), QStringList({"农药|100", "复合肥|200", "月季|300"}));
        // A status is heard with its text and says which budget it belongs to.
        auto* materialStatus = window.findChild<QLabel*>("materialStatus");
        // The accessible name is the label's bare text, without the colour word the status()
        // helper adds.
        QCOMPARE(QAccessible::queryAccessibleInterface(materialStatus)->text(QAccessible::Name),
                 QString("超支100元"));
        QCOMPARE(materialStatus->accessibleDescription(), QString("物资成本预算情况"));

        const report::LaidOutReport laidOut = printThroughWindow(&window, "打印报表");
        QCOMPARE(laidOut.caption, QString("成本管理报表"));
        QTemporaryDir folder;
        const QString printed = report::testing::printedText(laidOut, folder.path(), "cost");
        // Each wanted string is a run of adjacent printed cells with nothing between them, matched
        // as a substring of the whole printed text.
        for (const QString& wanted : QStringList{"产品成本管理报表",
                                                 "报表生成时间：2026/6/15",
                                                 "土地/单株编号A1土地面积(亩)2",
                                                 "土地类型租入地土地年租金(元)500",
                                                 "土地说明沙壤土产品类型苗木",
                                                 "产品名称月季种植时规格一年生",
                                                 "种植数量300株种植日期2026/3/1",
                                                 "采收日期2026/9/30预计生长期214天",
                                                 "投入人工情况人工种类工资(元)",
                                                 "除草400",
                                                 "投入物资情况物资名称价值(元)",
                                                 "复合肥200",
                                                 "农药100",
                                                 "月季300",
                                                 "合计人工成本(元)400预算人工成本(元)500还余100元",
                                                 "合计物资成本(元)600预算物资成本(元)500超支100元",
                                                 "平均每亩成本(元)750.00预算平均每亩成本(元)500.00超支250元",
                                                 "产品目前产量150株产品平均成本10.00元/株",
                                                 "备注：汇总的是当前选择土地成本！",
                                                 "共1页",
                                                 "第1页",
                                                 "制表：张三",
                                                 "审核："})
            QVERIFY2(printed.contains(wanted), qPrintable(wanted + " missing from:\n" + printed));
        // No message box may appear during the whole run. On failure, the recorded texts are
        // printed.
        QVERIFY2(run.messages.shown().isEmpty(), qPrintable(run.messages.texts().join('\n')));
    }

    // The widest texts and figures the tables hold: every value the window shows prints whole.
    void widestValuesPrintWhole()
    {
        using report::testing::insertWidestRow;
        // Every table gets its widest row for the same 20-character plot name. One plot selection
        // therefore pulls the widest value of each table into the window.
        const QString plot = report::testing::widestText("地", 20);
        insertWidestRow(c(), "td", {{"土地编号", plot}, {"土地类型", "租入地"}});
        insertWidestRow(c(), "cpzz", {{"土地编号", plot}, {"备注", "原始种植信息"}});
        // A second planting row with a null 金额 sits beside the widest one.
        insertWidestRow(c(), "cpzz", {{"土地编号", plot}, {"备注", "实际信息"}, {"金额", QVariant()}});
        insertWidestRow(c(), "gzjd", {{"土地", plot}});
        insertWidestRow(c(), "jjgz", {{"土地", plot}});
        insertWidestRow(c(), "jsgz", {{"土地", plot}});
        insertWidestRow(c(), "cprk", {{"土地", plot}});
        insertWidestRow(c(), "ys", {{"土地编号", plot}});

        ScreenRun run(*m_set);
        finance::Tcbglf window(run.context);
        QVERIFY(ScreenRun::open(&window));
        auto* list = findControl<ui::PickList>(&window, "请选择土地/单株编号");
        // Emitting activated(0) selects the single plot directly, without the focus and key
        // presses used in the worked example.
        emit list->activated(0);
        // Collects everything the window shows: the plot name, every read-only field, the four
        // status labels and every grid cell. All of these must then appear in print.
        QStringList wanted{plot};
        const auto fields = window.findChildren<QLineEdit*>();
        for (const QLineEdit* edit : fields)
            if (edit->isReadOnly())
                wanted << edit->text();
        for (const char* name : {"labourStatus", "materialStatus", "perMuStatus", "productUnit"})
            wanted << window.findChild<QLabel*>(name)->text();
        for (const char* name : {"投入人工情况", "投入生产物资情况"})
            for (const QString& row : gridRows(findControl<ui::DataGrid>(&window, name)))
                wanted << row.split('|');
        QVERIFY(wanted.contains(plot));
        // The land note field must not be empty, so the widest land row really reached the window.
        QVERIFY(!findControl<QLineEdit>(&window, "土地说明")->text().isEmpty());

        const report::LaidOutReport laidOut = printThroughWindow(&window, "打印报表");
        QTemporaryDir folder;
        const QString printed = report::testing::printedText(laidOut, folder.path(), "widest");
        for (const QString& value : std::as_const(wanted))
            QVERIFY2(printed.contains(report::testing::compact(value)),
                     qPrintable(value + " missing from:\n" + printed));
        QVERIFY2(run.messages.shown().isEmpty(), qPrintable(run.messages.texts().join('\n')));
    }

    // All planted land, here only single plants: no area, so no per-mu figures and no failure;
    // the report names it "全部土地".
    void allLandWithoutArea()
    {
        // A single plant with a null area. The summary then reports a total area of 0 and leaves
        // the per-mu figures empty instead of dividing by zero.
        rows().land("P1", 0, "自营地", QVariant());
        rows().planting("P1", 0, "红枫", 1, "棵", 80, "2026-03-01 00:00:00", QVariant(), "原始种植信息");
        rows().wage("jjgz", "P1", "2026-03-02 00:00:00", "修剪", 30);
        ScreenRun run(*m_set);
        finance::Tcbglf window(run.context);
        QVERIFY(ScreenRun::open(&window));
        ScreenRun::click(findControl<QAbstractButton>(&window, "汇总全部已种植土地数据"));
        QCOMPARE(field(&window, "土地面积"), QString("土地总面积：0"));
        QCOMPARE(field(&window, "合计人工成本"), QString("30"));
        // The 80 is the planting row's amount, counted as material cost.
        QCOMPARE(field(&window, "合计物资成本"), QString("80"));
        QCOMPARE(field(&window, "平均每亩成本"), QString());
        QCOMPARE(status(&window, "perMuStatus"), QString(" black"));
        // P1 has no budget row, so all 30 of labour cost reads as overspent.
        QCOMPARE(status(&window, "labourStatus"), QString("超支30元 red"));

        const report::LaidOutReport laidOut = printThroughWindow(&window, "打印报表");
        QTemporaryDir folder;
        const QString printed = report::testing::printedText(laidOut, folder.path(), "all");
        QVERIFY2(printed.contains("土地/单株编号全部土地土地面积(亩)0"), qPrintable(printed));
        QVERIFY2(printed.contains("修剪30"), qPrintable(printed));
        QVERIFY(run.messages.shown().isEmpty());
    }

    // Budgets: a row shows its plot's budget; "确定设置" adds or changes the one row, an empty
    // field stores 0, a text that is no number is refused.
    void budgetWindow()
    {
        // Two planted plots, and only A1 has a budget row. B2 tests the path that adds a row.
        rows().planting("B2", 3, "红枫", 10, "棵", 120, "2026-05-01 00:00:00", QVariant(), "原始种植信息");
        rows().planting("A1", 2, "月季", 300, "株", 300, "2026-03-01 00:00:00", QVariant(), "原始种植信息");
        rows().budget("A1", 500, 450);
        ScreenRun run(*m_set);
        finance::Tcbysf window(run.context);
        QVERIFY(ScreenRun::open(&window));
        auto* grid = findControl<ui::DataGrid>(&window, "从已种植的土地/单株选择编号");
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("编    号"));
        QCOMPARE(gridRows(grid), QStringList({"A1", "B2"}));
        auto* labour = findControl<QLineEdit>(&window, "人工成本预算");
        auto* material = findControl<QLineEdit>(&window, "物资成本预算");

        ScreenRun::clickRow(grid, 0);
        QCOMPARE(labour->text(), QString("500"));
        QCOMPARE(material->text(), QString("450"));
        ScreenRun::clickRow(grid, 1);
        // B2 has no budget yet, so its fields are empty. The test fills labour with 800 and clears
        // material, so the stored row holds 800 and 0.
        QCOMPARE(labour->text(), QString());
        ScreenRun::type(labour, "800");
        material->clear();
        ScreenRun::click(findControl<QAbstractButton>(&window, "确定设置"));
        // After a successful set, the fields are cleared.
        QCOMPARE(labour->text(), QString());
        QCOMPARE(db::scalar(c(), "SELECT 人工预算 FROM ys WHERE 土地编号 = 'B2'").toDouble(), 800.0);
        QCOMPARE(db::scalar(c(), "SELECT 物资预算 FROM ys WHERE 土地编号 = 'B2'").toDouble(), 0.0);

        ScreenRun::clickRow(grid, 0);
        // "1..2" is refused with a message that names the field and the text. Nothing is stored,
        // as the later row count of 2 shows.
        ScreenRun::type(labour, "1..2");
        ScreenRun::click(findControl<QAbstractButton>(&window, "确定设置"));
        QCOMPARE(run.messages.texts(), QStringList({"“人工成本预算”中的“1..2”不是有效的数字，请重新输入！"}));
        ScreenRun::type(labour, "520");
        QTest::keyClick(labour, Qt::Key_Return); // sets, as the button does
        // A1's row was changed, not duplicated. Its material budget stays 450 because the field
        // still held the value that clicking the row had filled in.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM ys").toInt(), 2);
        QCOMPARE(db::scalar(c(), "SELECT 人工预算 FROM ys WHERE 土地编号 = 'A1'").toDouble(), 520.0);
        QCOMPARE(db::scalar(c(), "SELECT 物资预算 FROM ys WHERE 土地编号 = 'A1'").toDouble(), 450.0);
    }
};

QTEST_MAIN(TestCostScreens)
#include "tst_costscreens.moc"
