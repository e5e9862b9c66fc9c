/*
 * Checks that each listed printout, filled with generated rows until it lays out to at least four
 * pages, prints its own page number and the page total once per page and keeps every text inside
 * the content area. makeReport builds a report by name with its labels set, fieldsOf reads the
 * named fields its layout prints, and rowsFor generates rows that suit each field's kind. The test
 * slot binds those rows and lays the report out, doubling the row count until there are enough
 * pages. It then checks where texts sit on each page, prints the pages to text, and searches that
 * text for the page figures, the footer labels and the long wrapped row texts.
 */
#include "db/connection.h"
#include "db/values.h"
#include "finance/screens/tcbglbbf.h"
#include "finance/screens/tcwfxf.h"
#include "finance/screens/tzjhzbbf.h"
#include "personnel/screens/tprintf.h"
#include "personnel/screens/tprintg.h"
#include "personnel/screens/wagesheets.h"
#include "report/rowsource.h"
#include "report/testing/printedtext.h"
#include "report/testing/widestvalues.h"
#include "sales/screens/tkhxxlbf.h"
#include "stock/documents/tcpkcbbf.h"
#include "stock/documents/tcprkdf.h"
#include "stock/documents/tspckdf.h"
#include "stock/documents/tspkcbbf.h"
#include "stock/documents/tsprkdf.h"
#include "stock/documents/txsbbf.h"
#include "stock/documents/txsdf.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace cropdesk;
using report::Band;
using report::Content;
using report::LaidOutReport;
using report::PageText;

namespace {

// Used as maker and tabulator on stock documents and as the Tcbglbbf user, whose footer the test
// expects to read "制表：" + kUser once per page.
const QString kUser = QStringLiteral("张三");

// The report of that class name with its labels filled as its screen fills them.
std::unique_ptr<report::Report> makeReport(const QString& name)
{
    // Sets the same maker and tabulator on any stock document, then returns it as a plain report,
    // so each stock branch below differs only in the concrete type.
    const auto stock = [](std::unique_ptr<stock::StockDocument> document) -> std::unique_ptr<report::Report> {
        document->setMaker(kUser);
        document->setTabulator(kUser);
        return document;
    };
    if (name == "Tsprkdf")
        return stock(std::make_unique<stock::Tsprkdf>());
    if (name == "Tspckdf")
        return stock(std::make_unique<stock::Tspckdf>());
    if (name == "Tspkcbbf")
        return stock(std::make_unique<stock::Tspkcbbf>());
    if (name == "Tcprkdf")
        return stock(std::make_unique<stock::Tcprkdf>());
    if (name == "Tcpkcbbf")
        return stock(std::make_unique<stock::Tcpkcbbf>());
    if (name == "Txsdf")
        return stock(std::make_unique<stock::Txsdf>());
    if (name == "Txsbbf") {
        auto sales = std::make_unique<stock::Txsbbf>();
        // Txsbbf also needs a period before the shared stock labels are set.
        sales->setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
        return stock(std::move(sales));
    }
    if (name == "Tcwfxf") {
        auto detail = std::make_unique<finance::Tcwfxf>();
        detail->setRangeLine(QStringLiteral("时间范围：2026/1/1至2026/12/31"));
        // Fixed label values; the test checks where texts print and the page figures, not these
        // sums.
        detail->setListedSum(1830);
        return detail;
    }
    if (name == "Tzjhzbbf") {
        auto summary = std::make_unique<finance::Tzjhzbbf>();
        summary->setRangeLine(QStringLiteral("时间范围：2026/1/1至2026/12/31"));
        summary->setLabel(finance::Tzjhzbbf::kIncomeTotal, QStringLiteral("900元"));
        summary->setLabel(finance::Tzjhzbbf::kExpenditureTotal, QStringLiteral("-300元"));
        summary->setLabel(finance::Tzjhzbbf::kNetTotal, QStringLiteral("600元"));
        return summary;
    }
    // Both names share StaffPrintout, so one branch builds either type and gives it the same
    // range.
    if (name == "TprintF" || name == "Tprintg") {
        std::unique_ptr<personnel::StaffPrintout> printout;
        if (name == "TprintF")
            printout = std::make_unique<personnel::TprintF>();
        else
            printout = std::make_unique<personnel::Tprintg>();
        // Both range arguments are value-initialised with {}.
        printout->setRange({}, {});
        return printout;
    }
    if (name == "Tjjgzpf" || name == "Tjsgzpf") {
        std::unique_ptr<personnel::WageSheetReport> sheet;
        if (name == "Tjjgzpf")
            sheet = std::make_unique<personnel::Tjjgzpf>();
        else
            sheet = std::make_unique<personnel::Tjsgzpf>();
        sheet->setLabel(personnel::WageSheetReport::kTitle, QStringLiteral("2026年06月15日临工工资表"));
        sheet->setLabel(personnel::WageSheetReport::kTotalLine, QStringLiteral("合计金额：1830元"));
        sheet->setLabel(personnel::WageSheetReport::kMadeAt, QStringLiteral("2026/6/15 17:30:00"));
        return sheet;
    }
    if (name == "Tcbglbbf") {
        // The lines come from the rows bound below, not from the view's grids.
        static const db::Connection unused;
        // The view's text fields are set by hand; setView receives it together with the static
        // connection, which is built once and shared by every call.
        finance::CostView view;
        view.identifier = QStringLiteral("A1");
        view.areaFigure = QStringLiteral("2");
        view.labourTotal = QStringLiteral("400");
        view.statusText = QStringLiteral("汇总的是当前选择土地成本！");
        auto cost = std::make_unique<finance::Tcbglbbf>();
        cost->setView(view, unused, kUser);
        return cost;
    }
    // Any name not matched above, "Tkhxxlbf" included, gets the customer list.
    auto customers = std::make_unique<sales::Tkhxxlbf>();
    customers->setRange(QStringLiteral("全部客户"));
    return customers;
}

// A printed field as the row generator needs it: kind picks numbers, dates or text.
struct Field
{
    report::FieldKind kind = report::FieldKind::Auto;
    bool everyRow = false; // printed for each row, in the detail band
};

// The fields a layout prints and how.
QMap<QString, Field> fieldsOf(const report::ReportDefinition& definition)
{
    // Keyed by field name, so the generated columns come out in the map's sorted key order.
    QMap<QString, Field> fields;
    // Bands are scanned detail first and the first sighting of a name wins, so a field printed
    // both per row and in a header keeps everyRow set; unnamed, fixed and label contents carry no
    // row data and are skipped.
    for (const report::BandDefinition* band : {&definition.detail, &definition.pageHeader, &definition.title,
                                               &definition.summary, &definition.pageFooter})
        for (const report::Item& item : band->items)
            if (!item.content.name.isEmpty() && item.content.kind != Content::Kind::Fixed &&
                item.content.kind != Content::Kind::Label && !fields.contains(item.content.name))
                fields.insert(item.content.name, {item.kind, item.content.kind == Content::Kind::RowField});
    return fields;
}

// `count` rows for `fields`: numbers, dates and short texts, and in every fifth row texts of 30
// characters (unique to their row and field) that wrap and grow their row. `whole` gets those
// long texts by row.
std::unique_ptr<report::TableRows> rowsFor(const QMap<QString, Field>& fields, int count,
                                           QMultiMap<int, QString>* whole)
{
    // Each row lists one value per field in the same key order as fields.keys(), which names the
    // columns at the end.
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        QVariantList row;
        for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
            switch (field.value().kind) {
            case report::FieldKind::Number:
                // Cycles every 97 rows: row 2 gives 2 × 1.25 + 1 = 3.5, and row 97 starts again at
                // 1.
                row << (i % 97) * 1.25 + 1;
                break;
            case report::FieldKind::Date:
                // Dates repeat every 28 rows: row 30 gives 1 June plus 2 days, that is 3 June.
                row << db::dateValue(QDate(2026, 6, 1).addDays(i % 28));
                break;
            default:
                // Only detail-band fields get the long text, since only they print once per row;
                // the seed holds the field name and row number, so each long text is unique.
                if (i % 5 == 0 && field.value().everyRow) {
                    const QString text = report::testing::widestText(field.key() + QString::number(i) + QStringLiteral("号"), 30);
                    whole->insert(i, text);
                    row << text;
                } else {
                    // Short text from the first two characters of the name: field "商品名称" in row 3
                    // gives "商品3".
                    row << QString(field.key().left(2) + QString::number(i));
                }
            }
        }
        rows << row;
    }
    return std::make_unique<report::TableRows>(fields.keys(), rows);
}

// Returns group 1 of every match of pattern in text, in order, as integers; an empty list when
// nothing matches.
QList<int> figures(const QString& pattern, const QString& text)
{
    QList<int> found;
    for (const QRegularExpressionMatch& match : QRegularExpression(pattern).globalMatch(text))
        found << match.captured(1).toInt();
    return found;
}

} // namespace

class TestPageNumbers : public QObject
{
    Q_OBJECT

private slots:
    // Sets the default locale for the whole run before any test slot runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void everyPageCarriesItsNumberOnce_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("footer"); // printed on every page besides the page figures
        for (const char* name : {"Tsprkdf", "Tspckdf", "Tspkcbbf", "Tcprkdf", "Tcpkcbbf", "Txsdf", "Txsbbf",
                                 "Tcwfxf", "Tzjhzbbf", "TprintF", "Tprintg", "Tjjgzpf", "Tjsgzpf", "Tkhxxlbf"})
            QTest::newRow(name) << name << QStringList();
        // Only Tcbglbbf has footer labels to check; every other report gets an empty list.
        QTest::newRow("Tcbglbbf") << "Tcbglbbf" << QStringList{"制表：" + kUser, "审核："};
    }
    void everyPageCarriesItsNumberOnce()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, footer);
        // A fresh report for each data row, so no binding or layout carries over between reports.
        std::unique_ptr<report::Report> printout = makeReport(report);
        const QMap<QString, Field> fields = fieldsOf(printout->definition());
        // Without fields the generated rows would have no columns.
        QVERIFY(!fields.isEmpty());

        // Filled past three pages.
        LaidOutReport laidOut;
        QMultiMap<int, QString> whole;
        // laidOut starts with no pages, so the loop runs at least once; rows go 40, 80, 160 and so
        // on until a layout has four or more pages.
        for (int rows = 40; laidOut.pages.size() < 4; rows *= 2) {
            // Cleared on each attempt, so whole holds only the long texts of the row set that was
            // finally laid out.
            whole.clear();
            std::shared_ptr<report::TableRows> source = rowsFor(fields, rows, &whole);
            // The factory hands out a new copy of the rows on each call, and the captured
            // shared_ptr keeps the source alive after this loop pass ends.
            printout->bind([source]() -> std::unique_ptr<report::RowSource> {
                return std::make_unique<report::TableRows>(*source);
            });
            laidOut = *printout->layOut();
            // Every generated row must be laid out; none may be dropped.
            QCOMPARE(laidOut.rowCount, rows);
        }
        const int pages = int(laidOut.pages.size());
        const QRectF content = printout->definition().contentRect();

        // Title and summary stay where the layout puts them; nothing reaches into the foot.
        QMap<int, int> pageOfRow;
        for (int p = 0; p < pages; ++p) {
            // The top of the highest page-footer text on this page, or the content bottom when the
            // page has no footer text.
            double foot = content.bottom();
            for (const PageText& text : laidOut.pages.at(p).texts)
                if (text.band == Band::PageFooter)
                    foot = std::min(foot, text.rect.top());
            for (const PageText& text : laidOut.pages.at(p).texts) {
                // The 0.01 allowance at the bottom edge absorbs floating-point rounding.
                QVERIFY2(text.rect.left() >= content.left() && text.rect.right() <= content.right() &&
                             text.rect.top() >= content.top() && text.rect.bottom() <= content.bottom() + 0.01,
                         qPrintable(text.text));
                QVERIFY2(text.band != Band::Title || p == 0, qPrintable(text.text));
                QVERIFY2(text.band != Band::Summary || p == pages - 1, qPrintable(text.text));
                if (text.band != Band::PageFooter)
                    QVERIFY2(text.rect.bottom() <= foot + 0.01, qPrintable(text.text));
                // QMap::insert replaces the value, so a row whose texts reach a later page is
                // recorded under that later page.
                if (text.band == Band::Detail)
                    pageOfRow.insert(text.row, p);
            }
        }

        QTemporaryDir temporary;
        // With CROPDESK_REPORT_OUT set, the printed pages stay in that folder; otherwise they go
        // to the temporary directory, which is removed when it goes out of scope.
        const bool keep = qEnvironmentVariableIsSet("CROPDESK_REPORT_OUT");
        const QString folder = keep ? qEnvironmentVariable("CROPDESK_REPORT_OUT") : temporary.path();
        QDir().mkpath(folder);
        // One text per laid-out page, which the next check requires.
        const QStringList printed = report::testing::printedPages(laidOut, folder, report + "-pages");
        QCOMPARE(printed.size(), pages);
        for (int p = 0; p < pages; ++p) {
            const QString& text = printed.at(p);
            // Exactly one "第N页" with N = p + 1: the third page must hold 第3页 and no other page
            // number.
            QVERIFY2(figures("第(\\d+)页", text) == QList<int>{p + 1},
                     qPrintable(QString("page %1 of %2:\n%3").arg(p + 1).arg(pages).arg(text)));
            // Exactly one "共N页" per page, with N the total page count.
            QVERIFY2(figures("共(\\d+)页", text) == QList<int>{pages},
                     qPrintable(QString("page %1 of %2:\n%3").arg(p + 1).arg(pages).arg(text)));
            for (const QString& wanted : footer)
                QVERIFY2(text.count(wanted) == 1, qPrintable(wanted + " not once on page " + QString::number(p + 1)));
        }
        // Rows grew to hold their long texts, each whole on the page of its row.
        QVERIFY(!whole.isEmpty());
        // Each long text, passed through compact, must appear on the page pageOfRow gives for its
        // row; a row missing from pageOfRow reads as page 0 through value()'s default.
        for (auto value = whole.cbegin(); value != whole.cend(); ++value)
            QVERIFY2(printed.at(pageOfRow.value(value.key())).contains(report::testing::compact(value.value())),
                     qPrintable(value.value() + " not whole on page " +
                                QString::number(pageOfRow.value(value.key()) + 1)));
    }
};

// Generates main, which runs the slots of TestPageNumbers in declaration order.
QTEST_MAIN(TestPageNumbers)
#include "tst_pagenumbers.moc"
