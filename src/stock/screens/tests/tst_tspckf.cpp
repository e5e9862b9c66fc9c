/*
 * Drives the stock::Tspckf issue screen through ScreenRun as a user would, and checks both the
 * widgets and the sprk, spck and spps tables behind them. Each test starts from emptied tables and
 * a fresh ScreenRun and window made in init(). Tests that need stock insert lots with lot() and
 * then call reopen() so that a new window reads them. RecordingMessages captures the messages the
 * screen would show, so tests compare the expected texts as lists, and its answer() presets the
 * reply to the next question. Widgets are found by caption, title or object name, so renaming a
 * caption breaks these lookups.
 */
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "stock/screens/tspckf.h"
#include "ui/fields.h"
#include "ui/testing/screenrun.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// Expected text when the issued quantity exceeds the chosen lot; the "11 of 6" row expects it
// twice.
const QString kMoreThanStock = QStringLiteral("输入的数量大于库存的数量，请重新输入！");

} // namespace

class TestTspckf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Recreated in init() for every test, so recorded messages never carry over; the window is
    // built on its context, which is why cleanup() resets the window first.
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<stock::Tspckf> m_window;

    db::Connection& c() { return m_set->connection(); }
    stock::Tspckf* w() { return m_window.get(); }
    ui::testing::RecordingMessages& messages() { return m_run->messages; }
    // Finds the issue and damage entry pages by object name; both are pages of one QTabWidget.
    QWidget* page(const char* name) { return w()->findChild<QWidget*>(name); }
    QLineEdit* issueField(const QString& caption) { return findControl<QLineEdit>(page("issueEntry"), caption); }
    QLineEdit* damageField(const QString& caption) { return findControl<QLineEdit>(page("damageEntry"), caption); }
    QWidget* group(const QString& title) { return findControl<QGroupBox>(w(), title); }
    QPushButton* button(const QString& text, QWidget* within = nullptr)
    {
        return findControl<QPushButton>(within ? within : w(), text);
    }
    ui::DataGrid* grid(const QString& name) { return findControl<ui::DataGrid>(w(), name); }
    // A QTabWidget parents its pages to an internal stacked widget, so the tab widget is the
    // grid's grandparent; the tests use index 0 for the stock grid, 1 for the issue lines and 2
    // for the damage lines.
    QTabWidget* gridTabs() { return qobject_cast<QTabWidget*>(grid("生产资料库存")->parentWidget()->parentWidget()); }
    // Same grandparent lookup, for the tab widget holding the issue and damage entry pages.
    QTabWidget* entryTabs() { return qobject_cast<QTabWidget*>(page("issueEntry")->parentWidget()->parentWidget()); }
    void showDamageEntry() { entryTabs()->setCurrentWidget(page("damageEntry")); }
    QLabel* status() { return w()->findChild<QLabel*>("status"); }
    static QString heard(QWidget* widget)
    {
        // Returns what a screen reader is given as the widget's accessible name.
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }

    // `where` is appended as it stands, so it must begin with a space, e.g. " WHERE ...".
    int count(const QString& table, const QString& where = {})
    {
        return db::scalar(c(), "SELECT count(*) FROM " + table + where).toInt();
    }
    // Inserts one lot at unit price 2.5 with amount quantity × 2.5, e.g. 10 gives 25; every lot
    // shares the same receipt number and received date, so two calls with equal arguments make
    // rows that differ only in their row key.
    void lot(double quantity, const QString& name = "复合肥", const QString& type = "肥料",
             const QDate& expires = QDate(2027, 6, 1))
    {
        db::execute(c(),
                    "INSERT INTO sprk (入库单号, 供应商名称, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, "
                    "商品单价, 金额, 入库时间, 保质期至) VALUES ('SPRK202606011', '滇中农资', ?, ?, '50kg', ?, '袋', "
                    "2.5, ?, ?, ?)",
                    {type, name, quantity, quantity * 2.5, db::dateValue(QDate(2026, 6, 1)), db::dateValue(expires)});
    }
    // Returns each lot as a [quantity, amount] pair in row-key order, which keeps identical lots
    // in a fixed order the tests can index.
    QVariantList lots()
    {
        db::Query query(c(), "SELECT 商品数量, 金额 FROM sprk ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QVariantList rows;
        while (query.next())
            rows << QVariant(QVariantList{query.value(0).toDouble(), query.value(1).toDouble()});
        return rows;
    }
    // Collects the displayed text of every cell under the header titled `title`; an unknown title
    // gives an empty list.
    QStringList column(ui::DataGrid* grid, const QString& title)
    {
        QStringList values;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (grid->model()->headerData(i, Qt::Horizontal).toString() == title)
                for (int row = 0; row < grid->model()->rowCount(); ++row)
                    values << grid->model()->index(row, i).data().toString();
        return values;
    }
    // Clicks a lot and issues `quantity` from it, as the user does.
    void issue(int row, const QString& quantity)
    {
        // The stock tab is brought to the front first, because a test may have left another tab
        // current before issuing.
        gridTabs()->setCurrentIndex(0);
        ScreenRun::clickRow(grid("生产资料库存"), row);
        ScreenRun::type(issueField("商品数量"), quantity);
        ScreenRun::click(button("出库"));
    }
    // A window opened on the rows the test stored.
    void reopen()
    {
        // Replaces the window opened in init(), which was opened before the test inserted its lots
        // and so does not show them.
        m_window = std::make_unique<stock::Tspckf>(m_run->context);
        QVERIFY(ScreenRun::open(w()));
    }
    std::unique_ptr<report::ReportPreview> takePreview()
    {
        const auto previews = w()->findChildren<report::ReportPreview*>();
        // Takes ownership of the newest preview so that it is deleted when the returned pointer
        // goes out of scope; gives nullptr when printing opened none.
        return previews.isEmpty() ? nullptr : std::unique_ptr<report::ReportPreview>(previews.last());
    }

private slots:
    void initTestCase()
    {
        // The expected dates below, e.g. 2026/6/15 as today, assume the environment this pins.
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Empties the lot, issue and damage tables, so counts and row indices start from zero in
        // every test.
        for (const char* table : {"sprk", "spck", "spps"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
        m_run = std::make_unique<ScreenRun>(*m_set);
        m_window = std::make_unique<stock::Tspckf>(m_run->context);
        QVERIFY(ScreenRun::open(w()));
    }
    void cleanup()
    {
        m_window.reset();
        m_run.reset();
    }

    void openingShowsStockAndDates()
    {
        lot(10);
        lot(4, "玉米种", "种子");
        reopen();
        QCOMPARE(w()->windowTitle(), QString("生产资料出库及库存"));
        // The issue date defaults to today in short form; the query range runs from seven days
        // before (6/8) to today.
        QCOMPARE(issueField("出库日期")->text(), QString("2026/6/15"));
        QCOMPARE(findControl<QDateEdit>(w(), "开始时间")->date(), QDate(2026, 6, 8));
        QCOMPARE(findControl<QDateEdit>(w(), "结束时间")->date(), QDate(2026, 6, 15));
        // Two lots, 10 and 4 at 2.5 each, are worth 25 + 10 = 35.
        QCOMPARE(status()->text(), QString("共2条库存记录    合计价值：35元"));
        // The status line's accessible name follows its text.
        QCOMPARE(heard(status()), status()->text());
        QCOMPARE(grid("生产资料库存")->model()->rowCount(), 2);
        QVERIFY(button("出库")->isEnabled());
        // Removing an issue line is off while the stock tab is current.
        QVERIFY(!button("删除出库记录")->isEnabled());
        // Set CROPDESK_SCREENSHOT to a file path to save an image of the opened window.
        if (const QString file = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !file.isEmpty())
            w()->grab().save(file);
    }

    // Issue 4 of 10, then the rest: the lot follows and goes, the slip prints the line and number.
    void issuingReducesThenRemovesTheLotAndPrintsTheSlip()
    {
        lot(10);
        reopen();
        issue(0, "4");
        QCOMPARE(messages().texts(), QStringList{});
        // 10 − 4 leaves 6, worth 6 × 2.5 = 15.
        QCOMPARE(lots(), QVariantList{QVariant(QVariantList{6.0, 15.0})});
        const QString number = "SPCK202606151";
        QCOMPARE(db::scalar(c(), "SELECT 出库单号 FROM spck").toString(), number);
        QCOMPARE(db::scalar(c(), "SELECT 数量 FROM spck").toDouble(), 4.0);
        QCOMPARE(issueField("商品名称")->text(), QString()); // cleared for the next issue
        QCOMPARE(status()->text(), QString("共1条库存记录    合计价值：15元"));

        issue(0, "6");
        QCOMPARE(messages().texts(), QStringList{});
        // Issuing the remaining 6 deletes the lot row rather than leaving a zero quantity.
        QCOMPARE(count("sprk"), 0);
        QCOMPARE(count("spck"), 2);

        ScreenRun::click(button("打印出库单"));
        // With no issue line chosen, the slip is refused.
        QCOMPARE(messages().texts(), QStringList{"请选择一条出库信息！"});
        messages().clear();
        ScreenRun::clickRow(grid("出库记录"), 0);
        QCOMPARE(w()->selectedIssue(), number);
        ScreenRun::click(button("打印出库单"));
        QCOMPARE(messages().texts(), QStringList{});
        // The preview is a child of the window; taking it ends its life with this test.
        const auto slip = takePreview();
        QVERIFY(slip);
        QTemporaryDir folder;
        const QString text = report::testing::printedText(slip->report(), folder.path(), "slip");
        // Each expected text goes through compact() before the search in the printed text.
        for (const QString& wanted : {QString("生产资料出库单"), QString("出库单号：" + number), QString("复合肥"),
                                      QString("制单人：张三")})
            QVERIFY2(text.contains(report::testing::compact(wanted)), qPrintable(wanted + " not in " + text));
        // The chosen issue number has a single line, so the slip prints one row.
        QCOMPARE(slip->report().rowCount, 1);
    }

    void onlyTheClickedOfTwoIdenticalLotsChanges()
    {
        lot(10);
        lot(10);
        reopen();
        issue(1, "3");
        // Row 1, the second lot, drops to 7 (worth 17.5), while the first stays at 10 (worth 25),
        // although both rows have the same content.
        QCOMPARE(lots(), (QVariantList{QVariant(QVariantList{10.0, 25.0}), QVariant(QVariantList{7.0, 17.5})}));
    }

    // The lot is the one clicked, even when a pick list refilled the grid before "出库".
    void theClickedLotIsIssuedAfterTheGridChanged()
    {
        lot(10, "复合肥", "肥料");
        lot(10, "玉米种", "种子");
        reopen();
        ScreenRun::clickRow(grid("生产资料库存"), 1);
        ScreenRun::type(issueField("商品数量"), "2");
        auto* type = findControl<ui::PickList>(group("库存查询统计"), "商品类型");
        // Clearing the type and focusing the pick list refills the grid after the row was clicked,
        // so the rows under that click may change.
        type->setCurrentIndex(-1);
        ScreenRun::focus(type); // refills and shows all lots
        ScreenRun::click(button("出库"));
        // Only the lot clicked before the refill is issued: 10 − 2 = 8 for 玉米种.
        QCOMPARE(db::scalar(c(), "SELECT 商品名称 FROM spck").toString(), QString("玉米种"));
        QCOMPARE(db::scalar(c(), "SELECT 商品数量 FROM sprk WHERE 商品名称 = '玉米种'").toDouble(), 8.0);
    }

    void badIssuesWriteNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("handledBy");
        QTest::addColumn<QStringList>("shown");
        // Leaving the quantity field (the test moves focus to 备注) reports the excess once, and the
        // click reports it again.
        QTest::newRow("11 of 6") << "11" << "2026-06-15" << "李四"
                                 << QStringList{kMoreThanStock, kMoreThanStock}; // on leaving the field, then refused
        QTest::newRow("1.2.3") << "1.2.3" << "2026-06-15" << "李四"
                               << QStringList{"“商品数量”中的“1.2.3”不是有效的数字，请重新输入！"};
        QTest::newRow("bad date") << "1" << "2016-13-45" << "李四"
                                  << QStringList{"“出库日期”不是有效的日期，请修改后再保存！"};
        // Eleven characters against a limit of ten.
        QTest::newRow("long 经办人") << "1" << "2026-06-15" << "李四李四李四李四李四李"
                                     << QStringList{"“经办人”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！"};
        QTest::newRow("no quantity") << "" << "2026-06-15" << "李四"
                                     << QStringList{"请选择库存的商品或输入商品的单位或数量！"};
    }
    void badIssuesWriteNothing()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, date);
        QFETCH(QString, handledBy);
        QFETCH(QStringList, shown);
        // One lot of 6 worth 15, which every row of the table must leave untouched.
        lot(6);
        reopen();
        ScreenRun::clickRow(grid("生产资料库存"), 0);
        ScreenRun::type(issueField("出库日期"), date);
        ScreenRun::type(issueField("经办人"), handledBy);
        ScreenRun::type(issueField("商品数量"), quantity);
        // Moving focus off the quantity field runs its on-leave check before the click.
        ScreenRun::focus(issueField("备注"));
        ScreenRun::click(button("出库"));
        QCOMPARE(messages().texts(), shown);
        QCOMPARE(count("spck"), 0);
        QCOMPARE(lots(), QVariantList{QVariant(QVariantList{6.0, 15.0})});
    }

    void issuingWithoutALotIsRefused()
    {
        lot(6);
        reopen();
        // No row is clicked, so no lot is chosen even though a quantity is typed.
        ScreenRun::type(issueField("商品数量"), "1");
        ScreenRun::click(button("出库"));
        QCOMPARE(messages().texts(), QStringList{"请选择库存的商品或输入商品的单位或数量！"});
        QCOMPARE(count("spck"), 0);
    }

    void damage_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QVariantList>("lotsAfter");
        QTest::addColumn<int>("registered");
        // A partial damage of 4 lowers the quantity to 6 but leaves the amount at 25.
        QTest::newRow("partial") << "4" << true << QStringList{} << QVariantList{QVariant(QVariantList{6.0, 25.0})}
                                 << 1;
        // Damaging the whole lot asks first; OK deletes the lot and registers one damage line.
        QTest::newRow("whole, OK") << "10" << true << QStringList{"确定全部破损吗？"} << QVariantList{} << 1;
        QTest::newRow("whole, Cancel") << "10" << false << QStringList{"确定全部破损吗？"}
                                       << QVariantList{QVariant(QVariantList{10.0, 25.0})} << 0;
        QTest::newRow("too large") << "11" << true << QStringList{"输入数量此库存数量大，无法登记！"}
                                   << QVariantList{QVariant(QVariantList{10.0, 25.0})} << 0;
        QTest::newRow("no quantity") << "" << true << QStringList{"请输入破损数量及破损情况说明！"}
                                     << QVariantList{QVariant(QVariantList{10.0, 25.0})} << 0;
    }
    void damage()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        QFETCH(QVariantList, lotsAfter);
        QFETCH(int, registered);
        lot(10);
        reopen();
        ScreenRun::clickRow(grid("生产资料库存"), 0);
        showDamageEntry();
        // Clicking a stock row copies its receipt number and name into the damage page.
        QCOMPARE(damageField("入库单号")->text(), QString("SPRK202606011"));
        QCOMPARE(damageField("商品名称")->text(), QString("复合肥"));
        ScreenRun::type(damageField("商品数量"), quantity);
        ScreenRun::type(damageField("情况说明"), "受潮");
        // Presets the reply to the confirmation, which is asked only when the whole lot is
        // damaged.
        messages().answer(answer);
        ScreenRun::click(button("破损登记", page("damageEntry")));
        QCOMPARE(messages().texts(), shown);
        if (shown.value(0) == "确定全部破损吗？")
            QCOMPARE(messages().lastTitle(), QString("你确定？"));
        QCOMPARE(lots(), lotsAfter);
        // The damage table and its grid must hold the same count.
        QCOMPARE(count("spps"), registered);
        QCOMPARE(grid("破损记录")->model()->rowCount(), registered);
        // Any typed quantity is cleared after the click, whether it was registered, cancelled or
        // refused; the empty row has nothing to check.
        if (!quantity.isEmpty())
            QCOMPARE(damageField("商品数量")->text(), QString());
    }

    void damageNeedsALot()
    {
        lot(10);
        reopen();
        // The damage page is shown without clicking a stock row first.
        showDamageEntry();
        ScreenRun::type(damageField("商品数量"), "1");
        ScreenRun::type(damageField("情况说明"), "受潮");
        ScreenRun::click(button("破损登记", page("damageEntry")));
        QCOMPARE(messages().texts(), QStringList{"请选择一条库存信息！"});
        QCOMPARE(count("spps"), 0);
    }

    void removingAnIssueLine_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("OK") << true << 0;
        QTest::newRow("Cancel") << false << 1;
    }
    void removingAnIssueLine()
    {
        QFETCH(bool, answer);
        QFETCH(int, linesLeft);
        // Clicked before any issue exists while the stock tab is current: the disabled button
        // shows nothing.
        ScreenRun::click(button("删除出库记录")); // disabled while the stock is shown
        QCOMPARE(messages().texts(), QStringList{});
        lot(10);
        reopen();
        issue(0, "4");
        // The user brings the issue lines to the front and clicks one.
        gridTabs()->setCurrentIndex(1);
        ScreenRun::clickRow(grid("出库记录"), 0);
        QVERIFY(button("删除出库记录")->isEnabled());
        // With the issue lines in front, issuing is off and removing is on.
        QVERIFY(!button("出库")->isEnabled());
        messages().answer(answer);
        ScreenRun::click(button("删除出库记录"));
        QCOMPARE(messages().lastTitle(), QString("确定删除吗？"));
        QCOMPARE(messages().texts(), QStringList{"如果删除，请记住出库信息然后重新入库！"});
        QCOMPARE(count("spck"), linesLeft);
        // Removing an issue line never returns the issued quantity to the lot, whatever the
        // answer.
        QCOMPARE(lots(), QVariantList{QVariant(QVariantList{6.0, 15.0})}); // nothing goes back
        if (answer) {
            messages().clear();
            ScreenRun::click(button("删除出库记录"));
            // Once the only line is gone, a further click reports that nothing is left.
            QCOMPARE(messages().texts(), QStringList{"已经没有记录了！"});
        }
    }

    void theStockQueries()
    {
        // The expiry dates straddle one month after the pinned today of 2026-06-15: 5/16 is
        // already past, 7/15 falls within, 7/16 lies beyond.
        lot(1, "复合肥", "肥料", QDate(2026, 5, 16));
        lot(2, "玉米种", "种子", QDate(2026, 7, 15));
        lot(3, "尿素", "肥料", QDate(2026, 7, 16));
        reopen();
        QWidget* stock = group("库存查询统计");
        auto* type = findControl<ui::PickList>(stock, "商品类型");
        auto* name = findControl<ui::PickList>(stock, "商品名称");
        // Focusing the query button and then the type list fills that list with the two distinct
        // types.
        ScreenRun::focus(button("查询", stock));
        ScreenRun::focus(type);
        QCOMPARE(type->count(), 2);
        type->setCurrentIndex(type->findText("肥料"));
        ScreenRun::focus(name);
        // Choosing a type and entering the name list already filters the grid to that type.
        QCOMPARE(column(grid("生产资料库存"), "商品名称"), (QStringList{"复合肥", "尿素"}));
        QCOMPARE(name->count(), 2);
        name->setCurrentIndex(name->findText("尿素"));
        ScreenRun::click(button("查询", stock));
        QCOMPARE(column(grid("生产资料库存"), "商品名称"), QStringList{"尿素"});
        // Only 尿素 is left, worth 3 × 2.5 = 7.5.
        QCOMPARE(status()->text(), QString("共1条库存记录    合计价值：7.5元"));

        ScreenRun::click(button("查询近一个月保质期将至生产资料"));
        // The near-expiry query keeps the lot already past and the one expiring by 7/15, but not
        // the one on 7/16.
        QCOMPARE(column(grid("生产资料库存"), "商品名称"), (QStringList{"复合肥", "玉米种"}));
        // This query does not rewrite the status line.
        QCOMPARE(status()->text(), QString("共1条库存记录    合计价值：7.5元")); // left as it was
    }

    void theIssueQuery_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("neither") << false << false << QStringList{"复合肥", "玉米种", "复合肥"};
        QTest::newRow("by date") << false << true << QStringList{"玉米种", "复合肥"};
        QTest::newRow("by name") << true << false << QStringList{"复合肥", "复合肥"};
        QTest::newRow("both") << true << true << QStringList{"复合肥"};
    }
    void theIssueQuery()
    {
        QFETCH(bool, byName);
        QFETCH(bool, byDate);
        QFETCH(QStringList, names);
        // Three issue lines dated 6/1, 6/10 and 6/15; the default date range 6/8–6/15 drops the
        // first.
        for (const auto& [name, day] : {std::pair{"复合肥", 1}, {"玉米种", 10}, {"复合肥", 15}})
            db::execute(c(), "INSERT INTO spck (出库单号, 商品名称, 数量, 出库时间) VALUES ('SPCK202606011', ?, 1, ?)",
                        {QString(name), db::dateValue(QDate(2026, 6, day))});
        QWidget* issues = group("出库查询统计");
        auto* name = findControl<ui::PickList>(issues, "商品名称");
        ScreenRun::focus(name);
        // The name list holds the two distinct names.
        QCOMPARE(name->count(), 2);
        name->setCurrentIndex(name->findText("复合肥"));
        findControl<QCheckBox>(issues, "按名称")->setChecked(byName);
        findControl<QCheckBox>(issues, "按出库时间")->setChecked(byDate);
        ScreenRun::click(button("查询", issues));
        QCOMPARE(column(grid("出库记录"), "商品名称"), names);
        // Running the issue query brings the issue-lines tab to the front.
        QCOMPARE(gridTabs()->currentIndex(), 1);
    }

    // The entry area and the buttons follow the tab the focus enters; a tab merely brought to the
    // front leaves them as they were.
    void theEntryAreaFollowsTheTabTheFocusEnters_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("entryShown");
        QTest::addColumn<bool>("issueEnabled");
        QTest::addColumn<bool>("removeEnabled");
        QTest::newRow("生产资料库存") << 0 << true << true << false;
        QTest::newRow("出库记录") << 1 << false << false << true;
        QTest::newRow("破损记录") << 2 << false << false << false;
    }
    void theEntryAreaFollowsTheTabTheFocusEnters()
    {
        QFETCH(int, tab);
        QFETCH(bool, entryShown);
        QFETCH(bool, issueEnabled);
        QFETCH(bool, removeEnabled);
        QTabWidget* tabs = gridTabs();
        // From the other state than the one expected: the damage tab's, or the stock tab's.
        const int from = tab == 0 ? 2 : 0;
        tabs->setCurrentIndex(from);
        ScreenRun::focus(tabs->widget(from));
        // The entry area is visible only in the stock tab's state.
        QCOMPARE(entryTabs()->isVisible(), from == 0);
        // A query button brings the tab to the front; the focus stays on the button.
        ScreenRun::focus(button("库存报表"));
        // setCurrentIndex alone, with the focus still on the button, leaves the entry area and
        // buttons in the starting state.
        tabs->setCurrentIndex(tab);
        QCOMPARE(entryTabs()->isVisible(), from == 0);
        QCOMPARE(button("出库")->isEnabled(), from == 0);
        // The focus entering the page applies that tab's state.
        ScreenRun::focus(tabs->widget(tab));
        QCOMPARE(entryTabs()->isVisible(), entryShown);
        QCOMPARE(button("出库")->isEnabled(), issueEnabled);
        QCOMPARE(button("删除出库记录")->isEnabled(), removeEnabled);
    }

    // After "出库" the stock stays in front, the fields cleared and "出库" enabled: the next lot is
    // chosen and issued at once. Passing over "打印出库单" does not change the tab.
    void severalLotsAreIssuedOneAfterAnother()
    {
        lot(10);
        lot(4, "玉米种", "种子");
        reopen();
        ui::DataGrid* stock = grid("生产资料库存");
        // Issues 3 from the first lot, then 1 from the second, without touching the tabs in
        // between.
        for (const auto& [row, quantity] : {std::pair{0, "3"}, {1, "1"}}) {
            ScreenRun::clickRow(stock, row);
            ScreenRun::type(issueField("商品数量"), quantity);
            ScreenRun::click(button("出库"));
            QCOMPARE(messages().texts(), QStringList{});
            QCOMPARE(gridTabs()->currentIndex(), 0);
            QVERIFY(stock->isVisible());
            QVERIFY(entryTabs()->isVisible());
            QVERIFY(button("出库")->isEnabled());
            QCOMPARE(issueField("商品名称")->text(), QString());
        }
        // 10 − 3 = 7 (worth 17.5) and 4 − 1 = 3 (worth 7.5).
        QCOMPARE(lots(), (QVariantList{QVariant(QVariantList{7.0, 17.5}), QVariant(QVariantList{3.0, 7.5})}));
        QCOMPARE(column(grid("出库记录"), "商品名称"), (QStringList{"复合肥", "玉米种"}));
        // Hovering the print button, with events processed, must not switch tabs.
        QTest::mouseMove(button("打印出库单"));
        QCoreApplication::processEvents();
        QCOMPARE(gridTabs()->currentIndex(), 0);
    }
};

QTEST_MAIN(TestTspckf)
#include "tst_tspckf.moc"
