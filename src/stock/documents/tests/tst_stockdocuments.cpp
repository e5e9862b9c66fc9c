/*
 * Tests the seven stock and sales documents against a scratch account set. Each test inserts rows
 * into sprk, spck, cprk or xs, binds a document to a query like the one its screen uses, and lays
 * it out. It then checks the placed texts, totals and page breaks, or writes a PDF and reads it
 * back with pdftotext and pdftoppm. cleanup empties the four tables after each test function and
 * data row. The helpers find a cell by matching the left edge of a detail text with the left edge
 * of its heading in the title band.
 */
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "report/fieldformat.h"
#include "report/pagepainter.h"
#include "report/testing/printedtext.h"
#include "report/testing/widestvalues.h"
#include "report/textfit.h"
#include "stock/documents/tcpkcbbf.h"
#include "stock/documents/tcprkdf.h"
#include "stock/documents/tspckdf.h"
#include "stock/documents/tspkcbbf.h"
#include "stock/documents/tsprkdf.h"
#include "stock/documents/txsbbf.h"
#include "stock/documents/txsdf.h"
#include "testbackend.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace cropdesk;
using report::Band;
using report::LaidOutReport;
using report::PageText;
using report::testing::widestText;

namespace {

// The user name passed to setMaker and setTabulator; the tests look for it in the summary band.
const QString kUser = QStringLiteral("张三");

// The screens' queries, as their services hand them over.
const db::Selection kMaterialsStock{
    "select distinct rtrim(供应商名称) as 供应商名称,商品类型,商品名称,商品规格,sum(商品数量) as "
    "商品数量,商品单位,"
    "商品单价,sum(金额) as 金额,保质期至 from sprk group by "
    "供应商名称,商品类型,商品名称,商品规格,商品单位,商品单价,保质期至",
    {},
    "保质期至 DESC"};
// A Selection holds the SQL, its bound values and an ORDER BY clause. This query and the next
// differ only in 成本价, which lets productStockCostColumn show the cost column empty when the field
// is absent.
const db::Selection kProductStockFromInbound{
    "select distinct 产品类型,名称,加工后名称,数量,单位,等级,规格,保质期至,成本价 from cprk "
    "group by 产品类型,名称,加工后名称,数量,单位,等级,规格,保质期至,成本价",
    {},
    "保质期至 DESC"};
const db::Selection kProductStockFromSales{
    "select distinct 产品类型,名称,加工后名称,数量,单位,等级,规格,保质期至 from cprk "
    "group by 产品类型,名称,加工后名称,数量,单位,等级,规格,保质期至",
    {},
    "保质期至 DESC"};
// The sales report's query over one whole year. Its two date values fill the ? placeholders; the
// period printed in the title is set separately, through setPeriod.
db::Selection salesReport()
{
    return {"select distinct "
            "客户名称,商品名称,数量,单位,单价,金额,规格,等级,经办人,日期,结款情况,未结金额,出库单号 from xs "
            "where (日期>=?) and (日期<=?) "
            "group by 客户名称,商品名称,数量,单位,单价,金额,规格,等级,经办人,日期,结款情况,未结金额,出库单号",
            {db::dateValue(QDate(2026, 1, 1)), db::dateValue(QDate(2026, 12, 31))},
            "日期 DESC"};
}
// Unlike the other slips, which use select *, this query shortens three fields with substr and has
// no ORDER BY. Tcprkdf is bound through it wherever the screen's query matters.
db::Selection receiptSlip(const QString& number)
{
    return {"select 入库单号,产品类型,名称,加工后名称,数量,单位,substr(等级,1,5) as 等级,substr(规格,1,8) as "
            "规格,种植单位,产地,"
            "土地,种植时间,入库时间,保质期至,经办人,substr(备注,1,12) as 备注 from cprk where 入库单号=?",
            {number},
            {}};
}

// Collects the texts of one band from all pages in page order, so facts, headings and summary
// items are found wherever the page breaks put them.
QList<PageText> textsOf(const LaidOutReport& laidOut, Band band)
{
    QList<PageText> result;
    for (const report::Page& page : laidOut.pages)
        for (const PageText& text : page.texts)
            if (text.band == band)
                result << text;
    return result;
}

// The detail text of `row` printed under the heading `heading`.
QString cell(const LaidOutReport& laidOut, const QString& heading, int row)
{
    // left stays -1 when no heading matches, so no detail text can match and the "<no cell>"
    // marker is returned. If several headings match, the last one wins.
    double left = -1;
    for (const PageText& text : laidOut.pages.first().texts)
        if (text.band == Band::Title && text.text == heading)
            left = text.rect.left();
    // Rows are matched by the row index on each detail text, and the first match found in page
    // order is returned.
    for (const report::Page& page : laidOut.pages)
        for (const PageText& text : page.texts)
            if (text.band == Band::Detail && text.row == row && qFuzzyCompare(text.rect.left(), left))
                return text.text;
    return QStringLiteral("<no cell>");
}

// The totals-row text under the heading `heading`.
QString total(const LaidOutReport& laidOut, const QString& heading)
{
    // The first loop finds the heading's left edge, as in cell().
    double left = -1;
    for (const PageText& text : laidOut.pages.first().texts)
        if (text.band == Band::Title && text.text == heading)
            left = text.rect.left();
    // Only the last page is searched, because the summary band prints there. Only texts whose
    // source is a Sum count, so the total label in the same band is never taken for a total.
    for (const PageText& text : laidOut.pages.last().texts)
        if (text.band == Band::Summary && text.source == report::Content::Kind::Sum &&
            qFuzzyCompare(text.rect.left(), left))
            return text.text;
    return QStringLiteral("<no total>");
}

// The seven documents by class name, unbound.
std::unique_ptr<stock::StockDocument> makeDocument(const QString& name)
{
    // Any name not matched falls through to the sales report, which also gets its period; an
    // unknown name therefore yields a Txsbbf instead of failing.
    if (name == "Tsprkdf")
        return std::make_unique<stock::Tsprkdf>();
    if (name == "Tspckdf")
        return std::make_unique<stock::Tspckdf>();
    if (name == "Tspkcbbf")
        return std::make_unique<stock::Tspkcbbf>();
    if (name == "Tcprkdf")
        return std::make_unique<stock::Tcprkdf>();
    if (name == "Tcpkcbbf")
        return std::make_unique<stock::Tcpkcbbf>();
    if (name == "Txsdf")
        return std::make_unique<stock::Txsdf>();
    auto sales = std::make_unique<stock::Txsbbf>();
    sales->setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
    return sales;
}

// The fields a layout prints, with the items that print them.
QList<const report::Item*> fieldItems(const report::ReportDefinition& definition)
{
    // Keeps the items that read a named field from the data; fixed texts and free labels are
    // skipped, so the widest-value test checks the printed data.
    QList<const report::Item*> items;
    for (const report::BandDefinition* band : {&definition.title, &definition.detail, &definition.summary})
        for (const report::Item& item : band->items)
            if (!item.content.name.isEmpty() && item.content.kind != report::Content::Kind::Fixed &&
                item.content.kind != report::Content::Kind::Label)
                items << &item;
    return items;
}

bool containsText(const QList<PageText>& texts, const QString& wanted)
{
    // Only an exact match counts; a text that merely contains the wanted string does not.
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&](const PageText& text) { return text.text == wanted; });
}

} // namespace

class TestStockDocuments : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // The scratch set's connection, usable between initTestCase and cleanupTestCase.
    db::Connection& c() { return m_set->connection(); }

    // Inserts one sprk row with 金额 = quantity × price, so 12.5 × 80.4 gives the 1005 the slip test
    // expects. day shifts 保质期至 from a fixed base, so listing rows differ and the default of 1
    // gives the date receiptSlipFactsAndNote checks.
    void receiveMaterial(const QString& number, const QString& type, const QString& name, double quantity,
                         double price, const QString& note = QStringLiteral("按时入库"), int day = 1)
    {
        db::execute(
            c(),
            "INSERT INTO sprk "
            "(入库单号,供应商名称,商品类型,商品名称,商品规格,商品数量,商品单位,商品单价,金额,入库时间,"
            "经办人,保质期至,备注) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {number, "绿源农资", type, name, "50公斤", quantity, "袋", price, quantity * price,
             db::dateValue(QDate(2026, 6, 1)), "李四", db::dateValue(QDate(2027, 1, 1).addDays(day)), note});
    }
    // Each issue row has the same goods, handler and note 育苗棚用; only the number and the quantity
    // vary.
    void issueMaterial(const QString& number, double quantity)
    {
        db::execute(
            c(),
            "INSERT INTO spck (出库单号,商品类型,商品名称,数量,单位,经办人,出库时间,备注) VALUES "
            "(?,?,?,?,?,?,?,?)",
            {number, "肥料", "复合肥", quantity, "袋", "王五", db::dateValue(QDate(2026, 6, 2)), "育苗棚用"});
    }
    // The 17-character 备注 is longer than the 12 that the receipt query keeps, and 成本价 is fixed at
    // 12.5, the value productStockCostColumn expects from the inbound query.
    void receiveProduct(const QString& number, const QString& name, double quantity, int day = 1)
    {
        db::execute(
            c(),
            "INSERT INTO cprk "
            "(入库单号,产品类型,名称,加工后名称,数量,单位,等级,规格,成本价,种植单位,产地,土地,入库时间,"
            "保质期至,种植时间,经办人,备注) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {number, "初级产品", name, "", quantity, "株", "一级品质优良", "高一米五冠幅八十", 12.5,
             "第一分场", "山东省", "A01", db::dateValue(QDate(2026, 6, 3)),
             db::dateValue(QDate(2027, 1, 1).addDays(day)),
             db::dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0))), "赵六",
             "这是一段很长的备注文字超过十二个字"});
    }
    // The sale date is day % 28 + 1 of one month, so any day, up to the 130 rows of the listing
    // test, gives a valid date. The default 5 gives day 6, which the 销售时间 check expects. 金额 is
    // quantity × price, for example 20 × 15.5 = 310.
    void sell(const QString& number, const QString& customer, int quantity, double price, double open,
              int day = 5)
    {
        db::execute(c(),
                    "INSERT INTO xs "
                    "(出库单号,客户名称,商品名称,数量,单位,单价,金额,规格,等级,经办人,日期,客户类型,结款情况,"
                    "未结金额)"
                    " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {number, customer, "红叶石楠", quantity, "株", price, quantity * price, "高一米", "一级",
                     "赵六", db::dateValue(QDate(2026, 6, day % 28 + 1)), "批发", "部分结算，部分入账",
                     open});
    }

private slots:
    // The environment is pinned before the account set is made and before anything is laid out.
    // The listing test expects a fixed print date from Clock::today().
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // Runs after each test function and data row, so rows inserted by one test never reach another
    // test's queries.
    void cleanup()
    {
        for (const char* table : {"sprk", "spck", "cprk", "xs"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    // One row per document, with the table its widest row goes into. The three listings use their
    // screens' grouping queries; the slips read all rows.
    void widestValuesPrintWhole_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql"); // empty: all rows of the table
        QTest::newRow("Tsprkdf") << "Tsprkdf" << "sprk" << QString();
        QTest::newRow("Tspckdf") << "Tspckdf" << "spck" << QString();
        QTest::newRow("Tspkcbbf") << "Tspkcbbf" << "sprk" << kMaterialsStock.sql;
        QTest::newRow("Tcprkdf") << "Tcprkdf" << "cprk" << QString();
        QTest::newRow("Tcpkcbbf") << "Tcpkcbbf" << "cprk" << kProductStockFromInbound.sql;
        QTest::newRow("Txsdf") << "Txsdf" << "xs" << QString();
        QTest::newRow("Txsbbf") << "Txsbbf" << "xs" << salesReport().sql;
    }
    void widestValuesPrintWhole()
    {
        QFETCH(QString, document);
        QFETCH(QString, table);
        QFETCH(QString, sql);
        // insertWidestRow returns the printed form of each field it filled, keyed by field name;
        // only the fields a layout prints are checked against it below.
        const QHash<QString, QString> printed = report::testing::insertWidestRow(c(), table);
        std::unique_ptr<stock::StockDocument> doc = makeDocument(document);
        // Only the sales report's query has placeholders, so only it gets parameters.
        doc->bind(c(), {sql.isEmpty() ? "select * from " + table : sql,
                        document == "Txsbbf" ? salesReport().params : QVariantList(),
                        {}});
        // Setting both the maker and the tabulator covers the slips and the listings alike.
        doc->setMaker(widestText(kUser, 8));
        doc->setTabulator(widestText(kUser, 8));
        const LaidOutReport laidOut = *doc->layOut();
        QCOMPARE(laidOut.rowCount, 1);

        // Everything stays inside the margins, numbers no smaller than the smallest size.
        const QRectF content = doc->definition().contentRect();
        // Even with the widest values, every placed text must lie inside the definition's content
        // rect and keep a font no smaller than report::kMinimumPixelSize; QVERIFY2 names the text
        // that fails.
        for (const report::Page& page : laidOut.pages)
            for (const PageText& text : page.texts) {
                QVERIFY2(content.contains(text.rect), qPrintable(text.text));
                QVERIFY(text.font.pixelSize >= report::kMinimumPixelSize);
            }

        QTemporaryDir temporary;
        // With CROPDESK_REPORT_OUT set, the rendered files go to that folder and are kept;
        // otherwise they go to a temporary folder that is removed with the QTemporaryDir.
        const bool keep = qEnvironmentVariableIsSet("CROPDESK_REPORT_OUT");
        const QString folder = keep ? qEnvironmentVariable("CROPDESK_REPORT_OUT") : temporary.path();
        QDir().mkpath(folder);
        const QString text = report::testing::printedText(laidOut, folder, document + "-widest", keep);
        // The widened user name plus each printed field value. At least five are required, so a
        // layout that prints almost nothing cannot pass.
        QStringList wanted = {widestText(kUser, 8)};
        for (const report::Item* item : fieldItems(doc->definition()))
            if (printed.contains(item->content.name))
                wanted << printed.value(item->content.name);
        QVERIFY(wanted.size() >= 5);
        // Each value is run through compact before it is looked up in the printed text.
        for (const QString& value : std::as_const(wanted))
            QVERIFY2(text.contains(report::testing::compact(value)),
                     qPrintable(value + " not printed whole in:\n" + text));

        // The check sees a value cut by as little as its last character.
        LaidOutReport cut = laidOut;
        // The longest detail text on page one must exceed 20 characters. Its last character is
        // chopped in a copy of the layout, and the copy's printed text must then lack the
        // compacted whole value.
        PageText* longest = nullptr;
        for (PageText& placed : cut.pages.first().texts)
            if (placed.band == Band::Detail && (!longest || placed.text.size() > longest->text.size()))
                longest = &placed;
        QVERIFY(longest && longest->text.size() > 20);
        const QString whole = report::testing::compact(longest->text);
        longest->text.chop(1);
        QVERIFY(!report::testing::printedText(cut, temporary.path(), "cut").contains(whole));
    }

    // Usual widest values of the fields: four-character types, a three-character unit, and
    // 15-character document numbers with sequence 999.
    void usualValuesKeepToOneLine_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantHash>("values");
        const QVariantHash materials = {
            {"供应商名称", "绿源农资"}, {"商品名称", "复合肥"}, {"商品规格", "50公斤"},
            {"商品类型", "基础建设"},   {"商品单位", "立方米"}, {"单位", "立方米"}, {"入库单号", "SPRK20261231999"},
            {"出库单号", "SPCK20261231999"}, {"备注", "按时入库"},
        };
        QTest::newRow("Tsprkdf") << "Tsprkdf" << "sprk" << materials; // with a 经办人 of 20 characters
        QTest::newRow("Tspckdf") << "Tspckdf" << "spck" << materials;
        QTest::newRow("Tspkcbbf") << "Tspkcbbf" << "sprk" << materials;
        const QVariantHash products = {
            {"产品类型", "深加工产品"}, {"名称", "红叶石楠"}, {"加工后名称", "石楠盆景"}, {"单位", "立方米"},
            {"入库单号", "CPRK20261231999"}, {"种植单位", "第一分场"}, {"产地", "山东省"}, {"土地", "A01"},
        };
        // The receipt row gets no 等级 or 规格 here, because it is bound through receiptSlip, whose
        // substr shortens whatever the row holds. The stock listing below gets full usual values
        // for both.
        QTest::newRow("Tcprkdf, 等级, 规格 and 备注 as the receipt keeps them")
            << "Tcprkdf" << "cprk" << products;
        QVariantHash stock = products;
        stock.insert("等级", "一级品质优良");
        stock.insert("规格", "高一米五冠幅八十");
        QTest::newRow("Tcpkcbbf") << "Tcpkcbbf" << "cprk" << stock;
        QVariantHash sales = {
            {"出库单号", "CPXS20261231999"}, {"商品名称", "红叶石楠"}, {"单位", "立方"}, {"规格", "高一米"},
            {"结款情况", "部分结算，部分入账"},
        };
        // The slip keeps widened 等级 and 经办人 values. The report row then replaces them with
        // four-character values and adds a customer name.
        QVariantHash slip = sales; // a customer of 30 characters, a 等级 of 8 and a 经办人 of 10
        slip.insert("等级", widestText("等级", 8));
        slip.insert("经办人", widestText("经办人", 10));
        QTest::newRow("Txsdf") << "Txsdf" << "xs" << slip;
        sales.insert("客户名称", "城东园林");
        sales.insert("等级", "一级品质");
        sales.insert("经办人", "欧阳明月");
        QTest::newRow("Txsbbf") << "Txsbbf" << "xs" << sales;
    }
    void usualValuesKeepToOneLine()
    {
        QFETCH(QString, document);
        QFETCH(QString, table);
        QFETCH(QVariantHash, values);
        report::testing::insertWidestRow(c(), table, values);
        std::unique_ptr<stock::StockDocument> doc = makeDocument(document);
        // Tcprkdf and Txsbbf are bound to the queries their screens use; the other documents read
        // every column of the table.
        if (document == "Tcprkdf")
            doc->bind(c(), receiptSlip("CPRK20261231999"));
        else if (document == "Txsbbf")
            doc->bind(c(), salesReport());
        else
            doc->bind(c(), {"select * from " + table, {}, {}});
        doc->setMaker(kUser);
        doc->setTabulator(kUser);
        const LaidOutReport laidOut = *doc->layOut();
        QCOMPARE(laidOut.rowCount, 1);
        // Numbers of 15 digits shrink at most; no text wraps, so every row keeps its height.
        for (const PageText& text : laidOut.pages.first().texts) {
            // A newline in any placed text means it wrapped; the failure message names the field.
            QVERIFY2(!text.text.contains('\n'), qPrintable(text.name + ": " + text.text));
            QVERIFY(text.font.pixelSize >= report::kMinimumPixelSize);
        }
        // Each detail text must be exactly the definition's detail height.
        for (const PageText& text : textsOf(laidOut, Band::Detail))
            QCOMPARE(text.rect.height(), doc->definition().detail.height);
    }

    void oneLineSlipTotalsEqualTheRow_data()
    {
        QTest::addColumn<QString>("document");
        // Each row names the slip, the headings whose total must match the single row, and the
        // text of its facts line.
        QTest::addColumn<QStringList>("summed"); // headings whose total must equal the row's value
        QTest::addColumn<QString>("fact");
        QTest::newRow("materials receipt")
            << "Tsprkdf" << QStringList{"数量", "金额"} << "入库单号：SPRK202606011";
        QTest::newRow("materials issue") << "Tspckdf" << QStringList{"数量"} << "出库单号：SPCK202606021";
        QTest::newRow("product receipt") << "Tcprkdf" << QStringList{"数量"} << "入库单号：CPRK202606031";
        QTest::newRow("sales") << "Txsdf" << QStringList{"数量", "金额", "未结金额"}
                               << "销售单号：CPXS202606051";
    }
    void oneLineSlipTotalsEqualTheRow()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, summed);
        QFETCH(QString, fact);

        // Two rows with different numbers are inserted, but only the first number is bound. A
        // total equal to the row's value therefore shows that the slip sums only its own document.
        std::unique_ptr<stock::StockDocument> slip;
        if (document == "Tsprkdf") {
            receiveMaterial("SPRK202606011", "肥料", "复合肥", 12.5, 80.4);
            receiveMaterial("SPRK202606012", "肥料", "尿素", 3, 2);
            slip = std::make_unique<stock::Tsprkdf>();
            slip->bind(c(), {"select * from sprk where 入库单号=?", {"SPRK202606011"}, {}});
        } else if (document == "Tspckdf") {
            issueMaterial("SPCK202606021", 7.25);
            issueMaterial("SPCK202606022", 1);
            slip = std::make_unique<stock::Tspckdf>();
            slip->bind(c(), {"select * from spck where 出库单号=?", {"SPCK202606021"}, {}});
        } else if (document == "Tcprkdf") {
            receiveProduct("CPRK202606031", "红叶石楠", 300);
            receiveProduct("CPRK202606032", "金叶女贞", 40);
            slip = std::make_unique<stock::Tcprkdf>();
            slip->bind(c(), receiptSlip("CPRK202606031"));
        } else {
            sell("CPXS202606051", "城东园林公司", 20, 15.5, 110);
            sell("CPXS202606052", "城西苗圃", 3, 1, 0);
            slip = std::make_unique<stock::Txsdf>();
            slip->bind(c(), {"select * from xs where 出库单号=?", {"CPXS202606051"}, {}});
        }
        slip->setMaker(kUser);
        const LaidOutReport laidOut = *slip->layOut();

        // One row on one page, so the first and last pages are the same page, and total() and
        // cell() read from it.
        QCOMPARE(laidOut.rowCount, 1);
        QCOMPARE(laidOut.pages.size(), 1);
        for (const QString& heading : summed) {
            // The cell must be non-empty first; otherwise an empty cell and an empty total would
            // compare equal.
            QVERIFY2(!cell(laidOut, heading, 0).isEmpty(), qPrintable(heading));
            QCOMPARE(total(laidOut, heading), cell(laidOut, heading, 0));
        }
        // The facts line prints its label and the first row's number as one text in the title
        // band.
        QVERIFY(containsText(textsOf(laidOut, Band::Title), fact));
        // setMaker's prefix and the user name print as one text in the summary band.
        QVERIFY(containsText(textsOf(laidOut, Band::Summary), "制单人：张三"));
    }

    void receiptSlipFactsAndNote()
    {
        receiveMaterial("SPRK202606011", "肥料", "复合肥", 12.5, 80.4,
                        "这批复合肥到货时外包装有破损，已与供应商约定下次补发十袋，请仓库注意清点");
        stock::Tsprkdf slip;
        slip.bind(c(), {"select * from sprk where 入库单号=?", {"SPRK202606011"}, {}});
        const LaidOutReport laidOut = *slip.layOut();

        // 1005 is 12.5 × 80.4 from receiveMaterial, printed without a decimal part.
        QCOMPARE(cell(laidOut, "数量", 0), "12.5");
        QCOMPARE(cell(laidOut, "金额", 0), "1005");
        QCOMPARE(cell(laidOut, "保质期至", 0), "2027/1/2");
        QVERIFY(containsText(textsOf(laidOut, Band::Title), "入库时间：2026/6/1"));
        // The long note wraps over as many lines as it needs, and its row grows to hold them.
        const QStringList lines = cell(laidOut, "备注", 0).split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.join(QString()), "这批复合肥到货时外包装有破损，已与供应商约定下次补发十袋，请仓库注意清点");
        // Each detail text of the row, not only the note, must be taller than 12 pixels per note
        // line, so the cells beside the note share the grown height.
        for (const PageText& text : textsOf(laidOut, Band::Detail))
            QVERIFY(text.rect.height() > lines.size() * 12);
    }

    // Each listing comes with a summed heading and with SQL that sums the same column over the
    // whole table; the printed total is compared with that sum.
    void listingOverSeveralPages_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("summedHeading");
        QTest::addColumn<QString>("sumSql");
        QTest::newRow("materials stock") << "Tspkcbbf"
                                         << "金额（元）"
                                         << "select sum(金额) from sprk";
        QTest::newRow("product stock") << "Tcpkcbbf"
                                       << "数量"
                                       << "select sum(数量) from cprk";
        QTest::newRow("sales") << "Txsbbf"
                               << "未结金额(元)"
                               << "select sum(未结金额) from xs";
    }
    void listingOverSeveralPages()
    {
        QFETCH(QString, document);
        QFETCH(QString, summedHeading);
        QFETCH(QString, sumSql);

        // 130 rows must spread each listing over at least three pages.
        const int rows = 130;
        std::unique_ptr<stock::StockDocument> listing;
        {
            // All inserts run in one transaction, committed before binding so that the listing's
            // query sees them.
            db::Transaction tx(c());
            for (int i = 0; i < rows; ++i) {
                // Numbers and names carry i, so each row differs and the grouping queries keep it
                // as its own row; rowCount must then equal rows.
                if (document == "Tspkcbbf")
                    receiveMaterial("SPRK20260601" + QString::number(i), "农药", "药剂" + QString::number(i),
                                    i % 7 + 1, 1.1 * i, {}, i);
                else if (document == "Tcpkcbbf")
                    receiveProduct("CPRK20260603" + QString::number(i), "苗木" + QString::number(i), i + 0.5,
                                   i);
                else
                    sell("CPXS20260605" + QString::number(i), "客户" + QString::number(i), i + 1, 2.5,
                         i % 3 ? 0 : 9.9, i);
            }
            tx.commit();
        }
        if (document == "Tspkcbbf") {
            listing = std::make_unique<stock::Tspkcbbf>();
            listing->bind(c(), kMaterialsStock);
        } else if (document == "Tcpkcbbf") {
            listing = std::make_unique<stock::Tcpkcbbf>();
            listing->bind(c(), kProductStockFromInbound);
        } else {
            // setPeriod is called on the Txsbbf before it is moved into the base pointer, because
            // StockDocument has no setPeriod.
            auto sales = std::make_unique<stock::Txsbbf>();
            sales->setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
            sales->bind(c(), salesReport());
            listing = std::move(sales);
        }
        listing->setTabulator(kUser);
        const LaidOutReport laidOut = *listing->layOut();
        const qsizetype pages = laidOut.pages.size();
        QCOMPARE(laidOut.rowCount, rows);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

        // Every row once, in order, inside the margins, page after page.
        const QRectF content = listing->definition().contentRect();
        // expectedRow is the latest row seen. Each detail text must belong to it or to the next
        // row, so rows come in order with none skipped. lastBottom lets the summary be checked to
        // start below the last detail text.
        int expectedRow = 0;
        double lastBottom = 0;
        for (qsizetype p = 0; p < pages; ++p) {
            for (const PageText& text : laidOut.pages.at(p).texts) {
                QVERIFY(content.contains(text.rect));
                QVERIFY2(text.band != Band::Title || p == 0, "title band after page 1");
                QVERIFY2(text.band != Band::Summary || p == pages - 1, "summary before the last page");
                if (text.band == Band::Detail) {
                    QVERIFY(text.row == expectedRow || text.row == expectedRow + 1);
                    if (text.row == expectedRow + 1)
                        ++expectedRow;
                    lastBottom = text.rect.bottom();
                }
                if (text.band == Band::Summary)
                    QVERIFY(text.rect.top() >= lastBottom);
            }
        }
        // The last row reached must be rows - 1, so every row printed.
        QCOMPARE(expectedRow, rows - 1);

        // Headings only once, on top of page 1.
        int headings = 0;
        // The summed heading appears exactly once among the title texts of all pages, so headings
        // are not repeated on later pages.
        for (const PageText& text : textsOf(laidOut, Band::Title))
            headings += text.text == summedHeading;
        QCOMPARE(headings, 1);

        const QList<PageText> summary = textsOf(laidOut, Band::Summary);
        // The page line on the last page shows the total page count and that page's own number,
        // both equal to pages.
        QVERIFY(containsText(summary, QStringLiteral("共%1页").arg(pages)));
        QVERIFY(containsText(summary, QStringLiteral("第%1页").arg(pages)));
        QVERIFY(containsText(summary, "制表："));
        QVERIFY(containsText(summary, kUser));
        QVERIFY(containsText(textsOf(laidOut, Band::Title), "报表生成时间：2026/6/15"));
        // The printed total is parsed and compared as a number with the database's own sum.
        const double expectedSum = db::scalar(c(), sumSql).toDouble();
        QCOMPARE(total(laidOut, summedHeading).toDouble(), expectedSum);
        if (document == "Txsbbf")
            QVERIFY(containsText(textsOf(laidOut, Band::Title), "时间区间：2026/1/1至2026/12/31"));
    }

    void salesSlipNoteStaysEmpty()
    {
        // Both rows share one number, so the slip binds two rows, and 数量 totals 20 + 4 = 24.
        sell("CPXS202606051", "城东园林公司", 20, 15.5, 110);
        sell("CPXS202606051", "城东园林公司", 4, 3, 0);
        stock::Txsdf slip;
        // Even a query that brings a 备注 column prints nothing there.
        slip.bind(c(), {"select xs.*, '不该打印' as 备注 from xs where 出库单号=?", {"CPXS202606051"}, {}});
        const LaidOutReport laidOut = *slip.layOut();
        QCOMPARE(laidOut.rowCount, 2);
        // Comparing with an empty string, not the "<no cell>" marker, means a 备注 text is placed
        // for each row and is empty.
        QCOMPARE(cell(laidOut, "备注", 0), QString());
        QCOMPARE(cell(laidOut, "备注", 1), QString());
        QCOMPARE(total(laidOut, "数量"), "24");
        // On this slip the 销售时间 fact is in the summary band; the date comes from sell's default
        // day.
        QVERIFY(containsText(textsOf(laidOut, Band::Summary), "销售时间：2026/6/6"));
    }

    void stockReportShowsTheLastBinding()
    {
        // One document object is bound twice. The second layout must show only the second query's
        // row, with a total of 8 × 20 = 160.
        receiveMaterial("SPRK202606011", "种子", "玉米种", 5, 10);
        receiveMaterial("SPRK202606012", "肥料", "复合肥", 8, 20);
        stock::Tspkcbbf report;
        // having filters the grouped rows by type, and the query's ORDER BY clause is kept.
        report.bind(c(), {kMaterialsStock.sql + " having 商品类型=?", {"种子"}, kMaterialsStock.orderBy});
        QCOMPARE(cell(*report.layOut(), "名称", 0), "玉米种");

        report.bind(c(), {kMaterialsStock.sql + " having 商品类型=?", {"肥料"}, kMaterialsStock.orderBy});
        const LaidOutReport second = *report.layOut();
        QCOMPARE(second.rowCount, 1);
        QCOMPARE(cell(second, "名称", 0), "复合肥");
        QCOMPARE(total(second, "金额（元）"), "160");
    }

    void productStockCostColumn_data()
    {
        QTest::addColumn<bool>("fromSales");
        QTest::addColumn<QString>("cost");
        // 12.5 is receiveProduct's 成本价. The sales query lacks that field, so the cell is placed
        // but empty.
        QTest::newRow("inbound screen's query") << false << "12.5";
        QTest::newRow("sales screen's query, no 成本价") << true << "";
    }
    void productStockCostColumn()
    {
        QFETCH(bool, fromSales);
        QFETCH(QString, cost);
        receiveProduct("CPRK202606031", "红叶石楠", 300);
        stock::Tcpkcbbf report;
        report.bind(c(), fromSales ? kProductStockFromSales : kProductStockFromInbound);
        const LaidOutReport laidOut = *report.layOut();
        QCOMPARE(cell(laidOut, "名称", 0), "红叶石楠");
        QCOMPARE(cell(laidOut, "成本价", 0), cost);
    }

    void pdfOfEachDocument_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Tsprkdf") << "Tsprkdf" << QStringList{"生产资料入库单", "供应商", "保质期至",
                                                             "绿源农资",       "合计：", "制单人：张三"};
        QTest::newRow("Tspckdf") << "Tspckdf"
                                 << QStringList{"生产资料出库单", "商品类型", "育苗棚用", "所有商品合计："};
        QTest::newRow("Tspkcbbf") << "Tspkcbbf"
                                  << QStringList{"生产资料库存报表", "金额（元）", "到期时间",
                                                 "合计金额（元）：", "制表："};
        QTest::newRow("Tcprkdf") << "Tcprkdf"
                                 << QStringList{"产品入库单", "加工后名称", "种植单位", "第一分场",
                                                "数量合计："};
        QTest::newRow("Tcpkcbbf") << "Tcpkcbbf"
                                  << QStringList{"产品库存报表", "成本价", "红叶石楠", "合计数量（件）："};
        QTest::newRow("Txsdf") << "Txsdf"
                               << QStringList{"产品销售单", "结款情况", "部分结算，部分入账", "销售时间："};
        QTest::newRow("Txsbbf") << "Txsbbf"
                                << QStringList{"产品销售报表", "未结金额(元)", "城东园林公司", "时间区间：",
                                               "页"};
    }
    void pdfOfEachDocument()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, expected);
        receiveMaterial("SPRK202606011", "肥料", "复合肥", 12.5, 80.4);
        issueMaterial("SPCK202606021", 7.25);
        receiveProduct("CPRK202606031", "红叶石楠", 300);
        sell("CPXS202606051", "城东园林公司", 20, 15.5, 110);

        // One factory per document, each binding to the rows inserted above; only the chosen
        // factory is called.
        const std::map<QString, std::function<std::unique_ptr<stock::StockDocument>()>> documents = {
            {"Tsprkdf",
             [&]() -> std::unique_ptr<stock::StockDocument> {
                 auto d = std::make_unique<stock::Tsprkdf>();
                 d->bind(c(), {"select * from sprk where 入库单号=?", {"SPRK202606011"}, {}});
                 return d;
             }},
            {"Tspckdf",
             [&]() -> std::unique_ptr<stock::StockDocument> {
                 auto d = std::make_unique<stock::Tspckdf>();
                 d->bind(c(), {"select * from spck where 出库单号=?", {"SPCK202606021"}, {}});
                 return d;
             }},
            {"Tspkcbbf",
             [&]() -> std::unique_ptr<stock::StockDocument> {
                 auto d = std::make_unique<stock::Tspkcbbf>();
                 d->bind(c(), kMaterialsStock);
                 return d;
             }},
            {"Tcprkdf",
             [&]() -> std::unique_ptr<stock::StockDocument> {
                 auto d = std::make_unique<stock::Tcprkdf>();
                 d->bind(c(), receiptSlip("CPRK202606031"));
                 return d;
             }},
            {"Tcpkcbbf",
             [&]() -> std::unique_ptr<stock::StockDocument> {
                 auto d = std::make_unique<stock::Tcpkcbbf>();
                 d->bind(c(), kProductStockFromInbound);
                 return d;
             }},
            {"Txsdf",
             [&]() -> std::unique_ptr<stock::StockDocument> {
                 auto d = std::make_unique<stock::Txsdf>();
                 d->bind(c(), {"select * from xs where 出库单号=?", {"CPXS202606051"}, {}});
                 return d;
             }},
            {"Txsbbf",
             [&]() -> std::unique_ptr<stock::StockDocument> {
                 auto d = std::make_unique<stock::Txsbbf>();
                 // The printed period is one month, while salesReport's parameters still select
                 // the whole year.
                 d->setPeriod(QDate(2026, 6, 1), QDate(2026, 6, 30));
                 d->bind(c(), salesReport());
                 return d;
             }},
        };
        std::unique_ptr<stock::StockDocument> doc = documents.at(document)();
        doc->setMaker(kUser);
        doc->setTabulator(kUser);
        const LaidOutReport laidOut = *doc->layOut();

        // CROPDESK_REPORT_OUT keeps the files for a look.
        QTemporaryDir temporary;
        const QString folder = qEnvironmentVariableIsSet("CROPDESK_REPORT_OUT")
                                   ? qEnvironmentVariable("CROPDESK_REPORT_OUT")
                                   : temporary.path();
        QDir().mkpath(folder);
        const QString pdf = folder + "/" + document + ".pdf";
        // writePdf must succeed before the text and image checks run.
        QVERIFY(report::writePdf(laidOut, pdf));

        QProcess toText;
        // pdftotext writes the PDF's text as UTF-8 to standard output. The tool must be on the
        // path and must exit with 0 within 30 seconds.
        toText.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        QVERIFY(toText.waitForFinished(30000));
        QCOMPARE(toText.exitCode(), 0);
        const QString text = QString::fromUtf8(toText.readAllStandardOutput());
        for (const QString& wanted : expected)
            QVERIFY2(text.contains(wanted), qPrintable(wanted + " missing from:\n" + text));
        // Kangxi radicals and CJK radical supplements: look-alikes of the real characters.
        for (const QChar ch : text)
            QVERIFY2(ch.unicode() < 0x2E80 || ch.unicode() > 0x2FDF, qPrintable(QString("radical ") + ch));

        QProcess toImage;
        const QString prefix = folder + "/" + document;
        // pdftoppm renders each page at 40 dpi into PNG files named after the prefix; there must
        // be one image per laid-out page.
        toImage.start("pdftoppm", {"-r", "40", "-png", pdf, prefix});
        QVERIFY(toImage.waitForFinished(30000));
        QCOMPARE(toImage.exitCode(), 0);
        const QStringList images = QDir(folder).entryList({document + "-*.png"}, QDir::Files, QDir::Name);
        QCOMPARE(images.size(), laidOut.pages.size());
        // The first image by name is taken as the first page.
        const QImage first(folder + "/" + images.first());
        // A landscape layout must render wider than tall, and a portrait one taller than wide.
        QCOMPARE(first.width() > first.height(), laidOut.orientation == QPageLayout::Landscape);
        // More than 500 pixels darker than mid-grey show that the first page carries visible print
        // and is not blank.
        int dark = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                dark += qGray(first.pixel(x, y)) < 128;
        QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
    }
};

QTEST_MAIN(TestStockDocuments)
#include "tst_stockdocuments.moc"
