/*
 * Drives the receiving window stock::Trkf through ScreenRun and checks what it writes to sprk (one
 * row per received line), spzrk (one total per item) and zj (the bookings), as well as its grid,
 * status line and report previews. Each test starts with those tables and cropdesk_numbers emptied
 * and two suppliers in gys, fills the pick lists and fields through receive(), then clicks
 * buttons. Receipt numbers are checked as "SPRK", today's date and a running count, e.g.
 * "SPRK202606151" for the first. Dates are compared with 2026-06-15, the day the window fills in;
 * one test changes the default locale, and cleanup restores the Chinese one.
 */
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "report/preview/reportpreview.h"
#include "ui/testing/screenrun.h"
#include "stock/screens/trkf.h"
#include "ui/fields.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

const QString kReceived = QStringLiteral("完成入库，并已列账！");
const QString kToday = QStringLiteral("20260615");

// One valid line: a new receipt, a supplier seeded in init, a listed type, and 10 units at 80,
// which come to 800; tests change single fields to build other cases.
struct Item
{
    QString receipt = QStringLiteral("新的入库单");
    QString supplier = QStringLiteral("滇中农资");
    QString type = QStringLiteral("肥料");
    QString name = QStringLiteral("复合肥");
    QString spec = QStringLiteral("50kg");
    QString unit = QStringLiteral("袋");
    QString price = QStringLiteral("80");
    QString quantity = QStringLiteral("10");
};

// Only texts laid out in the detail band count, so header texts such as the receipt number are
// never taken for lines.
QStringList detailTexts(const report::LaidOutReport& laidOut)
{
    QStringList texts;
    for (const report::Page& page : laidOut.pages)
        for (const report::PageText& text : page.texts)
            if (text.band == report::Band::Detail)
                texts << text.text;
    return texts;
}

// Searches every band of every page for a text equal to wanted as a whole.
bool printed(const report::LaidOutReport& laidOut, const QString& wanted)
{
    for (const report::Page& page : laidOut.pages)
        for (const report::PageText& text : page.texts)
            if (text.text == wanted)
                return true;
    return false;
}

} // namespace

class TestTrkf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<stock::Trkf> m_window;

    db::Connection& c() { return m_set->connection(); }
    stock::Trkf* w() { return m_window.get(); }
    ui::testing::RecordingMessages& messages() { return m_run->messages; }
    QLineEdit* field(const QString& caption) { return findControl<QLineEdit>(w(), caption); }
    ui::PickList* list(const QString& caption) { return findControl<ui::PickList>(w(), caption); }
    QPushButton* button(const QString& text) { return findControl<QPushButton>(w(), text); }
    ui::DataGrid* details() { return findControl<ui::DataGrid>(w(), "实际入库明细及库存"); }
    // Found by object name, not by caption.
    QLabel* status() { return w()->findChild<QLabel*>("status"); }
    // What a screen reader hears as the control's name.
    static QString heard(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }

    // where is appended right after the table name, so callers start it with a space, e.g. " WHERE
    // 商品数量 = 10".
    int count(const QString& table, const QString& where = {})
    {
        return db::scalar(c(), "SELECT count(*) FROM " + table + where).toInt();
    }
    // What the lists offer after the user entered them.
    QStringList entries(const QString& caption)
    {
        ui::PickList* pick = list(caption);
        // Focus moves elsewhere first, so that focusing the list is a real change of focus, which
        // is when the list fills.
        ScreenRun::focus(button("查询/统计"));
        ScreenRun::focus(pick);
        QStringList values;
        for (int i = 0; i < pick->count(); ++i)
            values << pick->itemText(i);
        return values;
    }
    void choose(const QString& caption, const QString& value)
    {
        // Entering the list first lets findText search the current entries; the compare then
        // confirms that the list shows value.
        entries(caption);
        ui::PickList* pick = list(caption);
        pick->setCurrentIndex(pick->findText(value));
        QCOMPARE(pick->text(), value);
    }
    void receive(const Item& item)
    {
        choose("入库单号", item.receipt);
        choose("供应商名称", item.supplier);
        // The type list is set without entering it, since its 15 entries are fixed.
        list("类型")->setCurrentIndex(list("类型")->findText(item.type));
        ScreenRun::type(field("商品名称"), item.name);
        ScreenRun::type(field("商品规格"), item.spec);
        ScreenRun::type(field("商品单位"), item.unit);
        ScreenRun::type(field("商品单价"), item.price);
        ScreenRun::type(field("商品数量"), item.quantity);
        // Everything above only fills inputs; this click stores the line or raises a refusal.
        ScreenRun::click(button("入库"));
    }
    QString lastNumber()
    {
        // The newest receipt number, taken by row key in descending order.
        return db::scalar(c(),
                          "SELECT 入库单号 FROM sprk ORDER BY " + db::Dialect::rowKey() + " DESC LIMIT 1")
            .toString();
    }
    // 商品数量 and 商品金额 of the item's total, or nothing.
    QVariantList total(const QString& name = "复合肥")
    {
        // An empty result means the item has no total row, which the delete test relies on.
        db::Query query(c(), "SELECT 商品数量, 商品金额 FROM spzrk WHERE 商品名称 = ?");
        query.bind(name).exec();
        QVariantList result;
        while (query.next())
            result << query.value(0).toDouble() << query.value(1).toDouble();
        return result;
    }
    // The preview the last print opened; the test owns it from here.
    std::unique_ptr<report::ReportPreview> takePreview(const QList<report::ReportPreview*>& before)
    {
        // Previews listed in before came from earlier prints, so only the new one is returned;
        // deleting it through the unique_ptr also removes it from the window's children.
        for (report::ReportPreview* preview : w()->findChildren<report::ReportPreview*>())
            if (!before.contains(preview))
                return std::unique_ptr<report::ReportPreview>(preview);
        return {};
    }
    void reopen()
    {
        // Hiding and opening again makes the window reload its lists and grid.
        m_window->hide();
        QVERIFY(ScreenRun::open(w()));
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
        // cropdesk_numbers is emptied as well, and every test expects its first receipt number to
        // end in 1.
        for (const char* table : {"sprk", "spzrk", "zj", "gys", "cropdesk_numbers"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
        for (const char* name : {"滇中农资", "绿源种苗"})
            db::execute(c(), "INSERT INTO gys (名称) VALUES (?)", {name});
        m_run = std::make_unique<ScreenRun>(*m_set);
        m_window = std::make_unique<stock::Trkf>(m_run->context);
        QVERIFY(ScreenRun::open(w()));
    }
    void cleanup()
    {
        m_window.reset();
        m_run.reset();
        // Restores the default locale that theFilledInDateIsStoredAsToday changes.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }

    void openingFillsTheDatesAndShowsEverything()
    {
        QCOMPARE(w()->windowTitle(), QString("生产资料入库"));
        QCOMPARE(list("类型")->text(), QString("全部"));
        QCOMPARE(list("类型")->count(), 15);
        QCOMPARE(list("入库单号")->text(), QString("新的入库单"));
        QCOMPARE(field("入库日期")->text(), QString("2026/6/15"));
        // The query range starts one week before the filled-in date and ends on it.
        QCOMPARE(findControl<QDateEdit>(w(), "开始时间")->date(), QDate(2026, 6, 8));
        QCOMPARE(findControl<QDateEdit>(w(), "结束时间")->date(), QDate(2026, 6, 15));
        QCOMPARE(findControl<QDateEdit>(w(), "保质期至")->date(), QDate(2026, 6, 15));
        // The status line and its accessible name both report zero lines and zero value on an
        // empty table.
        QCOMPARE(status()->text(), QString("共0条库存记录    合计价值：0元"));
        QCOMPARE(heard(status()), QString("共0条库存记录    合计价值：0元"));
    }

    void receivingWritesLineTotalAndBooking_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("booked");
        QTest::addColumn<double>("amount");
        // A price typed as "0" stores the line and the total but books nothing, while "0.0" books
        // an entry of zero.
        QTest::newRow("price 0 books nothing") << "0"
                                               << "10" << false << 0.0;
        QTest::newRow("price 0.0 books zero") << "0.0"
                                              << "10" << true << 0.0;
        // 12.5 × 4 = 50 is both the line's 金额 and the total's 商品金额.
        QTest::newRow("priced") << "12.5"
                                << "4" << true << 50.0;
    }
    void receivingWritesLineTotalAndBooking()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(bool, booked);
        QFETCH(double, amount);
        Item item;
        item.price = price;
        item.quantity = quantity;
        receive(item);
        QCOMPARE(messages().texts(), QStringList{kReceived});

        db::Query line(
            c(),
            "SELECT 入库单号, 供应商名称, 商品类型, 商品名称, 商品数量, 商品单价, 金额, 入库时间 FROM sprk");
        line.exec();
        QVERIFY(line.next());
        QCOMPARE(line.value(0).toString(), "SPRK" + kToday + "1");
        QCOMPARE(line.value(1).toString(), QString("滇中农资"));
        QCOMPARE(line.value(2).toString(), QString("肥料"));
        QCOMPARE(line.value(3).toString(), QString("复合肥"));
        QCOMPARE(line.value(4).toDouble(), quantity.toDouble());
        QCOMPARE(line.value(5).toDouble(), price.toDouble());
        QCOMPARE(line.value(6).toDouble(), amount);
        QCOMPARE(db::readDate(line.value(7)), QDate(2026, 6, 15));
        QVERIFY(!line.next());
        // The total of a single line holds the same quantity and amount as that line.
        QCOMPARE(total(), (QVariantList{quantity.toDouble(), amount}));

        QCOMPARE(count("zj"), booked ? 1 : 0);
        if (booked) {
            db::Query funds(c(), "SELECT 类型, 金额, 时间, 备注 FROM zj");
            funds.exec();
            QVERIFY(funds.next());
            QCOMPARE(funds.value(0).toString(), QString("购买肥料"));
            // The purchase is booked as a negative amount, e.g. -50, with the type 购买 plus the
            // item type.
            QCOMPARE(funds.value(1).toDouble(), -amount);
            QCOMPARE(db::readDate(funds.value(2)), QDate(2026, 6, 15));
            // The note quotes the name and adds the typed quantity and the unit, e.g. 购买"复合肥"4袋.
            QCOMPARE(funds.value(3).toString(), "购买\"复合肥\"" + quantity + "袋");
        }
        // The item fields are cleared, the grid and status line show the new line.
        QCOMPARE(field("商品名称")->text(), QString());
        QCOMPARE(field("商品数量")->text(), QString());
        QCOMPARE(details()->model()->rowCount(), 1);
        // The status line adds up the amounts, formatted through db::formatNumber.
        QCOMPARE(status()->text(),
                 "共1条库存记录    合计价值：" + db::formatNumber(amount) + "元");
        QCOMPARE(heard(status()), status()->text());
    }

    // Today's date as the window fills it in is stored as today, whatever the machine's locale
    // (en_US's short form "M/d/yy" once stored 1926).
    void theFilledInDateIsStoredAsToday_data()
    {
        QTest::addColumn<QString>("system");
        for (const char* name : {"C", "en_US", "de_DE", "zh_CN"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void theFilledInDateIsStoredAsToday()
    {
        QFETCH(QString, system);
        // The machine's locale left as the default, the harder case: the program itself sets a
        // Chinese one at start.
        QLocale::setDefault(QLocale(system));
        // Replacing the window from init builds a new one under the new default locale.
        m_window = std::make_unique<stock::Trkf>(m_run->context);
        QVERIFY(ScreenRun::open(w()));
        QVERIFY2(field("入库日期")->text().contains("2026"), qPrintable(field("入库日期")->text()));
        receive(Item());
        QCOMPARE(messages().texts(), QStringList{kReceived});
        // Both the line and its booking must read back as today.
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 入库时间 FROM sprk")), QDate(2026, 6, 15));
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 时间 FROM zj")), QDate(2026, 6, 15));
    }

    void twoLinesOfOneItemShareATotal()
    {
        Item first;
        receive(first);
        Item second;
        second.supplier = "绿源种苗";
        second.price = "7.5";
        second.quantity = "2";
        receive(second);
        QCOMPARE(messages().texts(), (QStringList{kReceived, kReceived}));
        QCOMPARE(count("sprk"), 2);
        QCOMPARE(count("spzrk"), 1);
        // Both lines of 复合肥 add into one total: 10 + 2 = 12 units and 800 + 2 × 7.5 = 815.
        QCOMPARE(total(), (QVariantList{12.0, 815.0}));
        QCOMPARE(count("zj"), 2);
        // Each new line got a receipt number of its own.
        QCOMPARE(db::scalar(c(), "SELECT count(DISTINCT 入库单号) FROM sprk").toInt(), 2);
        QCOMPARE(status()->text(), QString("共2条库存记录    合计价值：815元"));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // Each row differs from a valid Item in one field, so its message shows which check
        // refused it.
        QTest::newRow("no supplier") << ""
                                     << "肥料"
                                     << "复合肥"
                                     << "1"
                                     << "1"
                                     << "请选择供应商名称！";
        QTest::newRow("type 全部") << "滇中农资"
                                   << "全部"
                                   << "复合肥"
                                   << "1"
                                   << "1"
                                   << "请选择生产资料类型！";
        QTest::newRow("no name") << "滇中农资"
                                 << "肥料"
                                 << ""
                                 << "1"
                                 << "1"
                                 << "请输入商品名称或数量！";
        QTest::newRow("no quantity") << "滇中农资"
                                     << "肥料"
                                     << "复合肥"
                                     << "1"
                                     << ""
                                     << "请输入商品名称或数量！";
        QTest::newRow("no price") << "滇中农资"
                                  << "肥料"
                                  << "复合肥"
                                  << ""
                                  << "1"
                                  << "请输入商品单价，无单价请输入“0”！";
        // Lone or doubled decimal points are refused with a message quoting the field and the
        // typed text.
        QTest::newRow("quantity a lone point") << "滇中农资"
                                               << "肥料"
                                               << "复合肥"
                                               << "1"
                                               << "."
                                               << "“商品数量”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("quantity two points") << "滇中农资"
                                             << "肥料"
                                             << "复合肥"
                                             << "1"
                                             << "1..2"
                                             << "“商品数量”中的“1..2”不是有效的数字，请重新输入！";
        QTest::newRow("price a lone point") << "滇中农资"
                                            << "肥料"
                                            << "复合肥"
                                            << "."
                                            << "3"
                                            << "“商品单价”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("price two points") << "滇中农资"
                                          << "肥料"
                                          << "复合肥"
                                          << "1..2"
                                          << "3"
                                          << "“商品单价”中的“1..2”不是有效的数字，请重新输入！";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        Item item;
        item.supplier = supplier;
        item.type = type;
        item.name = name;
        item.price = price;
        item.quantity = quantity;
        receive(item);
        QCOMPARE(messages().texts(), QStringList{message});
        // The refusal is an information message, and none of the three tables gains a row.
        QCOMPARE(messages().shown().first().kind, ui::testing::RecordingMessages::Kind::Information);
        QCOMPARE(count("sprk"), 0);
        QCOMPARE(count("spzrk"), 0);
        QCOMPARE(count("zj"), 0);
    }

    void aBadReceivingDateIsRefused()
    {
        // Month 13 and day 40 make no valid date, so the receipt is refused before any line or
        // booking is stored.
        ScreenRun::type(field("入库日期"), "2026-13-40");
        receive(Item());
        QCOMPARE(messages().texts(), QStringList{"“入库日期”不是有效的日期，请修改后再保存！"});
        QCOMPARE(count("sprk"), 0);
        QCOMPARE(count("zj"), 0);
    }

    void anEmptySupplierTableIsReportedOnEntering()
    {
        // The supplier list reads gys again each time it is entered.
        QCOMPARE(entries("供应商名称"), (QStringList{"滇中农资", "绿源种苗"}));
        QCOMPARE(messages().texts(), QStringList{});
        db::execute(c(), "DELETE FROM gys");
        QCOMPARE(entries("供应商名称"), QStringList{});
        QCOMPARE(messages().texts(), QStringList{"请先输入供应商信息！"});
    }

    void anExistingReceiptTakesMoreLinesAndItsSlipPrintsThemAll()
    {
        QCOMPARE(entries("入库单号"), QStringList{"新的入库单"});
        receive(Item());
        const QString first = lastNumber();
        QCOMPARE(first, "SPRK" + kToday + "1");
        // The stored number joins the list, but the selection returns to 新的入库单, so an unchanged
        // Item starts another receipt.
        QCOMPARE(entries("入库单号"), (QStringList{"新的入库单", first}));
        QCOMPARE(list("入库单号")->currentIndex(), 0);

        Item more;
        // Choosing first adds 尿素 to that receipt instead of starting a new one.
        more.receipt = first;
        more.name = "尿素";
        more.quantity = "3";
        receive(more);
        Item other; // a receipt of its own, which the slip must leave out
        other.name = "磷肥";
        receive(other);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM sprk WHERE 入库单号 = ?", {first}).toInt(), 2);
        QCOMPARE(lastNumber(), "SPRK" + kToday + "2");

        ScreenRun::click(button("打印入库单"));
        // Printing with no row clicked is refused and opens no preview.
        QCOMPARE(messages().lastText(), QString("请选择一条入库信息！"));
        QCOMPARE(w()->findChildren<report::ReportPreview*>().size(), 0);

        // The grid lists in stored order: the second row is 尿素 of the first receipt.
        ScreenRun::clickRow(details(), 1);
        // The rows are 复合肥 and 尿素 of first, then 磷肥, so row 1 belongs to first.
        QCOMPARE(w()->selectedReceipt(), first);
        messages().clear();
        ScreenRun::click(button("打印入库单"));
        QCOMPARE(messages().texts(), QStringList{});
        auto slip = takePreview({});
        QVERIFY(slip);
        QCOMPARE(slip->report().rowCount, 2);
        const QStringList texts = detailTexts(slip->report());
        QVERIFY2(texts.contains("复合肥") && texts.contains("尿素") && !texts.contains("磷肥"),
                 qPrintable(texts.join(',')));
        QVERIFY(printed(slip->report(), "入库单号：" + first));
        QVERIFY(printed(slip->report(), "制单人：张三"));

        // Bound again before each preview: the other receipt prints only its line.
        ScreenRun::clickRow(details(), 2);
        ScreenRun::click(button("打印入库单"));
        // The earlier slip is excluded so that the new preview is the one found.
        auto second = takePreview({slip.get()});
        QVERIFY(second);
        QCOMPARE(second->report().rowCount, 1);
        QVERIFY(detailTexts(second->report()).contains("磷肥"));

        // The selection outlives closing the window.
        w()->close();
        reopen();
        // Row 2 was the last one clicked and holds the newest number, so the selection survived
        // the close.
        QCOMPARE(w()->selectedReceipt(), lastNumber());
    }

    void theStockReportIsBoundAgainForEachPreview()
    {
        receive(Item());
        ScreenRun::click(button("库存报表"));
        auto first = takePreview({});
        QVERIFY(first);
        QCOMPARE(first->report().rowCount, 1);
        QVERIFY(printed(first->report(), "张三"));

        Item seed;
        seed.type = "种子";
        seed.name = "玉米种";
        receive(seed);
        ScreenRun::click(button("库存报表"));
        // Two rows now, so the stock report reads the data again on each click.
        auto second = takePreview({first.get()});
        QVERIFY(second);
        QCOMPARE(second->report().rowCount, 2);
        QVERIFY(detailTexts(second->report()).contains("玉米种"));
    }

    void deletingALineAdjustsTheTotal_data()
    {
        // Each data row receives two lines of 复合肥, 10 × 80 and 4 × 5, for a total of 14 units
        // worth 820, and deletes the first line.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("storedTotal"); // 商品数量 of the total set before deleting, if any
        QTest::addColumn<int>("linesLeft");
        QTest::addColumn<QVariantList>("totalAfter");
        // Two lines: 10 × 80 and 4 × 5 of one item; the first is deleted.
        QTest::newRow("cancelled") << false << "" << 2 << QVariantList{14.0, 820.0};
        // Confirmed: the total loses the line, 14 − 10 = 4 units and 820 − 800 = 20.
        QTest::newRow("total reduced") << true << "" << 1 << QVariantList{4.0, 20.0};
        // The total was set to 10, so subtracting the line's 10 leaves zero and the total row is
        // removed.
        QTest::newRow("total reaches zero") << true << "10" << 1 << QVariantList{};
        // The total was set to 6, less than the line's 10, so it is left as it was: 6 units, 820.
        QTest::newRow("total smaller kept") << true << "6" << 1 << QVariantList{6.0, 820.0};
    }
    void deletingALineAdjustsTheTotal()
    {
        QFETCH(bool, answer);
        QFETCH(QString, storedTotal);
        QFETCH(int, linesLeft);
        QFETCH(QVariantList, totalAfter);
        receive(Item());
        Item second;
        second.price = "5";
        second.quantity = "4";
        receive(second);
        if (!storedTotal.isEmpty())
            db::execute(c(), "UPDATE spzrk SET 商品数量 = ?", {storedTotal.toDouble()});
        messages().clear();

        ScreenRun::clickRow(details(), 0);
        // The answer is recorded beforehand so the coming confirmation returns without blocking.
        messages().answer(answer);
        ScreenRun::click(button("删除"));
        // Exactly one OkCancel question, whatever the answer.
        QCOMPARE(messages().shown().size(), 1);
        QCOMPARE(messages().shown().first().kind, ui::testing::RecordingMessages::Kind::OkCancel);
        QCOMPARE(messages().lastTitle(), QString("确定删除入库明细吗？"));
        QCOMPARE(messages().lastText(), QString("别忘记删除对应的财务入账哦！"));
        QCOMPARE(count("sprk"), linesLeft);
        if (answer)
            QCOMPARE(count("sprk", " WHERE 商品数量 = 10"), 0);
        QCOMPARE(total(), totalAfter);
        // Deleting a line never removes its booking from zj.
        QCOMPARE(count("zj"), 2); // the bookings stay
        QCOMPARE(details()->model()->rowCount(), linesLeft);
    }

    void deletingFromAnEmptyGrid()
    {
        ScreenRun::click(button("删除"));
        QCOMPARE(messages().texts(), QStringList{"已经没有记录了！"});
    }

    void theTabsSwitchTheEntryButtons()
    {
        auto* tabs = w()->findChild<QTabWidget*>();
        ScreenRun::type(field("商品名称"), "复合肥");
        // On the second tab, 入库 and 删除 are disabled.
        tabs->setCurrentIndex(1);
        QVERIFY(!button("入库")->isEnabled());
        QVERIFY(!button("删除")->isEnabled());
        // Back on the first tab both are enabled, and the name typed earlier is cleared.
        tabs->setCurrentIndex(0);
        QVERIFY(button("入库")->isEnabled());
        QVERIFY(button("删除")->isEnabled());
        QCOMPARE(field("商品名称")->text(), QString());
        tabs->setCurrentIndex(1);
        // A query switches back to the first tab and re-enables 入库.
        ScreenRun::click(button("查询/统计"));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(button("入库")->isEnabled());
    }

    // 复合肥 is dated 2026-06-01, before the query's start of 2026-06-08, and 玉米种 2026-06-15, so the
    // date filter keeps only 玉米种 and the type 肥料 keeps only 复合肥.
    void theQueryGroupFilters_data()
    {
        QTest::addColumn<bool>("byType");
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("neither") << false << false << "肥料" << QStringList{"复合肥", "玉米种"};
        QTest::newRow("by date") << false << true << "肥料" << QStringList{"玉米种"};
        QTest::newRow("by type") << true << false << "肥料" << QStringList{"复合肥"};
        QTest::newRow("by type 全部") << true << false << "全部" << QStringList{"复合肥", "玉米种"};
        // With 全部 the type check filters nothing, so only the dates apply.
        QTest::newRow("both, 全部 filters dates only") << true << true << "全部" << QStringList{"玉米种"};
        // 肥料 and the date range exclude each other, so no row is shown.
        QTest::newRow("both, a type") << true << true << "肥料" << QStringList{};
    }
    void theQueryGroupFilters()
    {
        QFETCH(bool, byType);
        QFETCH(bool, byDate);
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        ScreenRun::type(field("入库日期"), "2026-06-01"); // before the week the query starts with
        receive(Item());
        ScreenRun::type(field("入库日期"), "2026-06-15");
        Item seed;
        seed.type = "种子";
        seed.name = "玉米种";
        seed.price = "2";
        receive(seed);

        list("类型")->setCurrentIndex(list("类型")->findText(type));
        findControl<QCheckBox>(w(), "按类型")->setChecked(byType);
        findControl<QCheckBox>(w(), "按入库时间")->setChecked(byDate);
        ScreenRun::click(button("查询/统计"));
        QStringList shown;
        auto* grid = details();
        // The column is found by its header text so that the check does not depend on the grid's
        // column order.
        const int column = [&] {
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                if (grid->model()->headerData(i, Qt::Horizontal).toString() == "商品名称")
                    return i;
            return -1;
        }();
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << grid->model()->index(row, column).data().toString();
        QCOMPARE(shown, names);
        // The status count must match the number of rows shown.
        QVERIFY2(status()
                     ->text()
                     .startsWith("共" + QString::number(names.size()) + "条库存记录"),
                 qPrintable(status()->text()));
    }
};

QTEST_MAIN(TestTrkf)
#include "tst_trkf.moc"
