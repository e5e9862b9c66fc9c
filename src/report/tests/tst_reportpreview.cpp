/*
 * Tests the report preview window against a listing of one text column, for three things: opening
 * it from a bound report, printing chosen page ranges to PDF, and printing text at the same place
 * as the PDF export. Each test builds a Report from listing(), binds a row source from rows(),
 * lays the report out and gives the pages to a ReportPreview. Printing is started by emitting
 * paintRequested with a QPrinter set to PDF output. The files are then read with the command-line
 * tools pdfinfo and pdftotext, so both must be found on the path for the checks to pass.
 */
#include "report/pagepainter.h"
#include "report/preview/reportpreview.h"
#include "report/report.h"
#include "report/tablebuilder.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk::report;

namespace {

// One text column 300 wide: its heading goes in a title band 24 high and its value in a detail
// band 20 high. The caption is the text the first test expects as the window title.
ReportDefinition listing()
{
    const TableBuilder table({{"名称", "name", 300, FieldKind::Text}});
    ReportDefinition definition;
    definition.caption = "测试报表";
    table.addHeadings(definition.title, 0, 24);
    definition.title.height = 24;
    table.addDetail(definition.detail, 0, 20);
    definition.detail.height = 20;
    return definition;
}

// Returns a factory rather than rows: each call of the factory builds fresh TableRows of `count`
// one-column rows, keyed by the single field name, so every bind starts from new data.
RowSourceFactory rows(int count)
{
    return [count] {
        QList<QVariantList> values;
        for (int i = 0; i < count; ++i)
            values.append({QString("第%1行").arg(i)});
        return std::make_unique<TableRows>(QStringList{"name"}, values);
    };
}

// Reads the count from the "Pages:" line of pdfinfo's output. It returns -1 when the tool is
// missing, runs past 30 seconds or prints no such line, so any comparison with a real count fails.
int pdfPages(const QString& fileName)
{
    QProcess info;
    info.start("pdfinfo", {fileName});
    info.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The position of the first word of a PDF, in points.
QPointF firstWord(const QString& fileName)
{
    QProcess bbox;
    // pdftotext -bbox writes an HTML page with one <word> element per word, limited here to page
    // 1. The first match gives the word's top-left corner; (-1, -1) means no word was found.
    bbox.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", fileName, "-"});
    bbox.waitForFinished(30000);
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    static const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)")re");
    const QRegularExpressionMatch match = word.match(html);
    return match.hasMatch() ? QPointF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QPointF(-1, -1);
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void opensMaximisedOnTopWithItsOwnPages()
    {
        Report report(listing());
        report.bind(rows(120));
        // openPreview with a null parent shows the window itself. QPointer becomes null once the
        // window is deleted after close, which the final QTRY_VERIFY waits for.
        QPointer<ReportPreview> preview = openPreview(report, nullptr);
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QVERIFY(preview->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(preview->windowTitle(), "测试报表");
        QVERIFY(preview->findChild<QAction*>("exportPdf"));
        const qsizetype pages = preview->report().pages.size();
        // The 120 detail rows must span several pages, so that the one-page layout after rebinding
        // below is clearly different from what the preview shows.
        QVERIFY(pages >= 3);

        // Binding the report anew leaves the open preview as it was.
        report.bind(rows(1));
        // The report now lays out a single page while the preview still reports the earlier count,
        // so a later bind does not reach a preview that is already open.
        QCOMPARE(report.layOut()->pages.size(), 1);
        QCOMPARE(preview->report().pages.size(), pages);

        preview->close();
        QTRY_VERIFY(preview.isNull());
    }

    void printsTheChosenPages_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("expected");
        // -1 and -2 are resolved once the page count is known. -1 means every page; -2 means pages
        // 3 to the last, which is pages - 2 (7 pages give 5). A `from` of 0 sets no range.
        QTest::newRow("all") << 0 << 0 << -1;
        QTest::newRow("second and third") << 2 << 3 << 2;
        QTest::newRow("range past the end") << 3 << 99 << -2;
    }
    void printsTheChosenPages()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, expected);
        Report report(listing());
        report.bind(rows(120));
        ReportPreview preview(*report.layOut());
        const int pages = int(preview.report().pages.size());
        if (expected == -1)
            expected = pages;
        if (expected == -2)
            expected = pages - 2;

        QTemporaryDir folder;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("out.pdf"));
        // With `from` at 0 the printer keeps its default range, which is all pages.
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        emit preview.paintRequested(&printer);
        QCOMPARE(pdfPages(folder.filePath("out.pdf")), expected);
    }

    void printerPlacesTextAsThePdfFile()
    {
        Report report(listing());
        report.bind(rows(3));
        ReportPreview preview(*report.layOut());
        QTemporaryDir folder;
        // The same pages are written twice, once by writePdf and once through a high-resolution
        // printer. Their first words must lie within one point of each other on both axes.
        QVERIFY(writePdf(preview.report(), folder.filePath("file.pdf")));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("printed.pdf"));
        emit preview.paintRequested(&printer);

        const QPointF expected = firstWord(folder.filePath("file.pdf"));
        const QPointF printed = firstWord(folder.filePath("printed.pdf"));
        // This guard is needed because two failed look-ups, each giving (-1, -1), would otherwise
        // compare as equal.
        QVERIFY(expected.x() > 0 && expected.y() > 0);
        QVERIFY(qAbs(printed.x() - expected.x()) < 1);
        QVERIFY(qAbs(printed.y() - expected.y()) < 1);
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
