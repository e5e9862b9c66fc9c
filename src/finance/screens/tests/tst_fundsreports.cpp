/*
 * Tests the funds window's detail and summary reports end to end. Each test books rows through
 * FundsLedger inside one transaction, opens the window through FundsWindow and sets the period,
 * kind and dates. It then clicks a report button and takes the preview's laid-out pages. Texts are
 * checked band by band, and then in the PDF that pdftotext extracts from the written report.
 * cleanup() deletes every zj row after each test.
 */
#include "db/query.h"
#include "db/transaction.h"
#include "finance/fundsledger.h"
#include "finance/screens/tcwfxf.h"
#include "finance/screens/tzjhzbbf.h"
#include "fundswindow.h"
#include "report/pagepainter.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "report/testing/widestvalues.h"
#include "report/textfit.h"
#include "ui/fields.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using report::Band;
using report::LaidOutReport;
using report::PageText;

namespace {

// Texts of one band in reading order (top to bottom, left to right), page by page.
QStringList textsOf(const report::Page& page, Band band)
{
    // stable_sort keeps texts at the same position in the order the page lists them.
    QList<PageText> texts;
    for (const PageText& text : page.texts)
        if (text.band == band)
            texts << text;
    std::stable_sort(texts.begin(), texts.end(), [](const PageText& a, const PageText& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QStringList result;
    for (const PageText& text : texts)
        result << text.text;
    return result;
}

// Each detail row's cells joined by '|', over all pages.
QStringList detailRows(const LaidOutReport& laidOut)
{
    // The QMap keeps rows in row-number order across all pages. Cells within a row are ordered by
    // their left edge. An empty note still yields a cell, which gives the trailing '|'.
    QMap<int, QList<PageText>> rows;
    for (const report::Page& page : laidOut.pages)
        for (const PageText& text : page.texts)
            if (text.band == Band::Detail)
                rows[text.row] << text;
    QStringList result;
    for (auto& cells : rows) {
        std::sort(cells.begin(), cells.end(),
                  [](const PageText& a, const PageText& b) { return a.rect.left() < b.rect.left(); });
        QStringList texts;
        for (const PageText& cell : cells)
            texts << cell.text;
        result << texts.join(QLatin1Char('|'));
    }
    return result;
}

QString pdfText(const LaidOutReport& laidOut, const QString& folder)
{
    // The PDF is named after the report's caption. Marker strings stand for failures, so the
    // caller's contains() checks fail with the marker shown. This needs pdftotext on the path and
    // allows it 30 seconds.
    const QString pdf = folder + "/" + laidOut.caption + ".pdf";
    if (!report::writePdf(laidOut, pdf))
        return "<not written>";
    QProcess toText;
    toText.start("pdftotext", {"-enc", "UTF-8", "-layout", pdf, "-"});
    if (!toText.waitForFinished(30000) || toText.exitCode() != 0)
        return "<pdftotext failed>";
    return QString::fromUtf8(toText.readAllStandardOutput());
}

} // namespace

class TestFundsReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }

    // Five bookings from 6/1 to 6/12: income 1000 + 300.5 = 1300.5, expenditure −30 − 200 − 50.25
    // = −280.25, net 1020.25. From 6/8 to 6/12 only 300.5, −200 and −50.25 fall in range, which
    // nets 50.25.
    void bookSmallLedger()
    {
        finance::FundsLedger ledger(c());
        db::Transaction tx(c());
        ledger.post("原始资金", 1000, QDate(2026, 6, 1), "开户资金");
        ledger.post("其它", -30, QDate(2026, 6, 7), "");
        ledger.post("购买工具", -200, QDate(2026, 6, 8), "锄头十把");
        ledger.post("产品销售额", 300.5, QDate(2026, 6, 10), "红叶石楠");
        ledger.post("交纳税款", -50.25, QDate(2026, 6, 12), "");
        tx.commit();
    }

    // Opens a report through the window's button and hands over the preview's pages.
    LaidOutReport printThroughWindow(testing::FundsWindow& w, const QString& button)
    {
        w.click(button);
        report::ReportPreview* preview = nullptr;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            if (auto* found = qobject_cast<report::ReportPreview*>(window); found && found->isVisible())
                preview = found;
        if (!preview) {
            QTest::qFail("no preview opened", __FILE__, __LINE__);
            return {};
        }
        LaidOutReport laidOut = preview->report();
        preview->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return laidOut;
    }

    void setRange(testing::FundsWindow& w, const QString& range, const QString& kind)
    {
        w.control<QComboBox>("查看范围")->setCurrentText(range);
        w.control<QComboBox>("查看类型")->setCurrentText(kind);
        // Sets 到 before 从, both inside the small ledger's dates.
        w.control<QDateEdit>("到")->setDate(QDate(2026, 6, 12));
        w.control<QDateEdit>("从")->setDate(QDate(2026, 6, 8));
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup() { db::execute(c(), "DELETE FROM zj"); }

    void detailReportOfTheListedRows()
    {
        bookSmallLedger();
        testing::FundsWindow w(*m_set);
        QVERIFY(w.open());
        setRange(w, "时间段", "全部");
        const LaidOutReport laidOut = printThroughWindow(w, "明细报表");
        QCOMPARE(laidOut.caption, QString("财务分析报表"));
        QCOMPARE(laidOut.orientation, QPageLayout::Portrait);
        QCOMPARE(laidOut.pages.size(), 1);
        QCOMPARE(
            textsOf(laidOut.pages.first(), Band::Title),
            QStringList({"资金明细汇总报表", "报表生成时间：2026/6/15",
                         "时间范围：2026/6/8至2026/6/12   收支类型：全部   共计：收入 300.5元人民币  支出 "
                         "250.25元人民币",
                         "[资金来源/用途]", "[金额(元)]", "[时间]", "[备          注]"}));
        // Rows list newest first: 6/12, 6/10, 6/8. The empty note of 交纳税款 leaves an empty last
        // cell.
        QCOMPARE(detailRows(laidOut),
                 QStringList({"交纳税款|-50.25|2026/6/12|", "产品销售额|300.5|2026/6/10|红叶石楠",
                              "购买工具|-200|2026/6/8|锄头十把"}));
        // 50.25 is the listed sum: 300.5 − 200 − 50.25.
        QCOMPARE(textsOf(laidOut.pages.first(), Band::Summary),
                 QStringList({"合      计（元）", "50.25", "", "共1页", "第1页"}));
        // Title row, headings, three rows and the total are boxed.
        QCOMPARE(laidOut.pages.first().frames.size(), 4 + 3 * 4 + 3);

        QTemporaryDir folder;
        const QString text = pdfText(laidOut, folder.path());
        for (const QString& wanted : QStringList{
                 "资金明细汇总报表", "报表生成时间：2026/6/15", "时间范围：2026/6/8至2026/6/12",
                 "[资金来源/用途]", "[金额(元)]", "产品销售额", "红叶石楠", "锄头十把", "共1页", "第1页"})
            QVERIFY2(text.contains(wanted), qPrintable(wanted + " missing from:\n" + text));
        // 0x2E80–0x2FDF covers the CJK Radicals Supplement and Kangxi Radicals blocks. A character
        // extracted as a radical look-alike instead of the ideograph fails here.
        for (const QChar ch : text)
            QVERIFY2(ch.unicode() < 0x2E80 || ch.unicode() > 0x2FDF, qPrintable(QString("radical ") + ch));
    }

    void detailReportCountsItsPages()
    {
        {
            finance::FundsLedger ledger(c());
            db::Transaction tx(c());
            // Sixty bookings of amounts 1 to 60 (total 1830), spread over 30 days. Each has a
            // 50-character note, so rows grow and the report needs several pages.
            for (int i = 0; i < 60; ++i)
                ledger.post("产品销售额", i + 1, QDate(2026, 5, 1).addDays(i % 30),
                            QString(50, QChar(u'注')));
            tx.commit();
        }
        testing::FundsWindow w(*m_set);
        QVERIFY(w.open());
        const LaidOutReport laidOut = printThroughWindow(w, "明细报表");
        QVERIFY2(laidOut.pages.size() >= 3, qPrintable(QString::number(laidOut.pages.size())));
        QCOMPARE(laidOut.rowCount, 60);
        const QString count = "共" + QString::number(laidOut.pages.size()) + "页";
        // Only the last page's summary holds the total. Its page count must equal the number of
        // pages laid out.
        QCOMPARE(textsOf(laidOut.pages.last(), Band::Summary),
                 QStringList({"合      计（元）", "1830", "", count,
                              "第" + QString::number(laidOut.pages.size()) + "页"}));
        // Long notes wrap instead of vanishing.
        QCOMPARE(detailRows(laidOut).first().section(QLatin1Char('|'), 3).remove(QLatin1Char('\n')),
                 QString(50, QChar(u'注')));
    }

    void widestValuesPrintWhole_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("明细报表") << "明细报表";
        QTest::newRow("汇总报表") << "汇总报表";
    }
    void widestValuesPrintWhole()
    {
        QFETCH(QString, button);
        // Types of 30 characters, notes of 100, amounts up to 15 digits (the ledger keeps cents).
        using report::testing::widestText;
        // Amounts range from cents to 15 significant digits, mixing income and expenditure, so
        // both report kinds meet their widest figures.
        const QList<std::pair<QString, double>> bookings = {
            {"收入甲", 1259005.28}, {"收入乙", 2000000000}, {"支出甲", -999999999999.99}, {"支出乙", -1234567.89}};
        {
            finance::FundsLedger ledger(c());
            db::Transaction tx(c());
            for (const auto& [type, amount] : bookings)
                ledger.post(widestText(type, 30), amount, QDate(2026, 12, 31), widestText("备注" + type, 100));
            tx.commit();
        }
        testing::FundsWindow w(*m_set);
        QVERIFY(w.open());
        setRange(w, "全部", "全部");
        const LaidOutReport laidOut = printThroughWindow(w, button);

        // Expected texts come from the ledger's own detail and summary views. The test checks that
        // the print holds them whole, not what they say.
        const finance::FundsLedger ledger(c());
        QStringList wanted;
        if (button == "明细报表") {
            const finance::DetailView view =
                ledger.detail(finance::Period::All, finance::Direction::All, QDate(), QDate());
            wanted << view.rangeLine << finance::formatAmount(view.listedSum) << "2026/12/31";
            for (const auto& [type, amount] : bookings)
                wanted << widestText(type, 30) << finance::formatAmount(amount)
                       << widestText("备注" + type, 100);
        } else {
            const finance::SummaryView view = ledger.summary(finance::Period::All, QDate(), QDate());
            wanted << view.rangeLine << view.incomeFigure << view.expenditureFigure << view.netFigure;
            for (const auto& [type, amount] : bookings)
                wanted << widestText(type, 30) << finance::formatAmount(amount);
        }
        // No text may have been shrunk below the report's minimum pixel size to fit its cell.
        for (const report::Page& page : laidOut.pages)
            for (const PageText& text : page.texts)
                QVERIFY(text.font.pixelSize >= report::kMinimumPixelSize);

        QTemporaryDir temporary;
        // When CROPDESK_REPORT_OUT is set, the printed output is kept in that folder instead of a
        // temporary one.
        const bool keep = qEnvironmentVariableIsSet("CROPDESK_REPORT_OUT");
        const QString folder = keep ? qEnvironmentVariable("CROPDESK_REPORT_OUT") : temporary.path();
        QDir().mkpath(folder);
        const QString text = report::testing::printedText(laidOut, folder, button, keep);
        for (const QString& value : std::as_const(wanted))
            QVERIFY2(text.contains(report::testing::compact(value)),
                     qPrintable(value + " not printed whole in:\n" + text));
    }

    void summaryReport_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("rangeLine");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");

        // The summary lists the income types, then a heading row for expenditure laid out as a
        // detail row, then the expenditure types.
        QTest::newRow("全部") << "全部"
                              << "时间范围：所有汇总"
                              // Types descending in pinyin order: yuan, chan; qi, jiao, gou.
                              << QStringList{"原始资金|1000", "产品销售额|300.5", "[支出类型]|[支出金额]",
                                             "其它|-30",      "交纳税款|-50.25",  "购买工具|-200"}
                              << QStringList{"收入合计",  "1300.5元", "支出合计",
                                             "-280.25元", "收支合计", "1020.25元"};
        QTest::newRow("时间段") << "时间段"
                                << "时间范围：2026/6/8至2026/6/12"
                                << QStringList{"产品销售额|300.5", "[支出类型]|[支出金额]", "交纳税款|-50.25",
                                               "购买工具|-200"}
                                << QStringList{"收入合计",  "300.5元",  "支出合计",
                                               "-250.25元", "收支合计", "50.25元"};
    }
    void summaryReport()
    {
        QFETCH(QString, range);
        QFETCH(QString, rangeLine);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);

        bookSmallLedger();
        testing::FundsWindow w(*m_set);
        QVERIFY(w.open());
        // The kind is set to 收入, yet the expected rows hold both directions. ledger.summary takes
        // no direction.
        setRange(w, range, "收入");
        const LaidOutReport laidOut = printThroughWindow(w, "汇总报表");
        QCOMPARE(laidOut.caption, QString("资金汇总报表"));
        QCOMPARE(laidOut.pages.size(), 1);
        QCOMPARE(
            textsOf(laidOut.pages.first(), Band::Title),
            QStringList({"资金汇总报表", "报表生成时间：2026/6/15", rangeLine, "[收入类型]", "[收入金额]"}));
        QCOMPARE(detailRows(laidOut), rows);
        // The totals row reads label, figure, label, figure; the figures carry 元, and the page
        // marks follow.
        QCOMPARE(textsOf(laidOut.pages.first(), Band::Summary), totals + QStringList({"共1页", "第1页"}));
        for (const auto& placed : laidOut.pages.first().texts) {
            // The range line is blue, the rest black.
            QCOMPARE(placed.font.color, placed.text == rangeLine ? QColor(Qt::blue) : QColor(Qt::black));
        }

        QTemporaryDir folder;
        const QString text = pdfText(laidOut, folder.path());
        for (const QString& wanted :
             QStringList{"资金汇总报表", "报表生成时间：2026/6/15", rangeLine, "[收入类型]", "[支出类型]",
                         "产品销售额", "交纳税款", "收支合计", "共1页"})
            QVERIFY2(text.contains(wanted), qPrintable(wanted + " missing from:\n" + text));
        for (const QChar ch : text)
            QVERIFY2(ch.unicode() < 0x2E80 || ch.unicode() > 0x2FDF, qPrintable(QString("radical ") + ch));
    }
};

QTEST_MAIN(TestFundsReports)
#include "tst_fundsreports.moc"
