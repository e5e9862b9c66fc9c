/*
 * Tests report layout: value formatting, fitting text to a cell, the flow of bands over pages,
 * page lines and page numbers, page header and footer bands, rows that grow with wrapped text, and
 * report binding and progress. Helpers build two definitions, the summed listing and the ruled
 * narrowTable, and a row source. They then gather laid-out PageTexts by band, row or name. Each
 * test lays out through layOutReport or Report and checks text rects and frames against the
 * definition's content rect. initTestCase sets a Chinese default locale that the tests rely on;
 * the locale test changes it and restores it.
 */
#include "db/values.h"
#include "report/fieldformat.h"
#include "report/parts.h"
#include "report/report.h"
#include "report/reportfont.h"
#include "report/tablebuilder.h"
#include "report/textfit.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

using namespace cropdesk::report;

namespace {

// A listing of one summed column "n" and a text column "name", with a page line in the summary.
ReportDefinition listing()
{
    // The trailing true on "n" makes addTotals print its sum in the summary under the name "n",
    // which the tests read with textsNamed.
    const TableBuilder table(
        {{"名称", "name", 200, FieldKind::Text}, {"数量", "n", 100, FieldKind::Number, true}});
    ReportDefinition definition;
    definition.caption = "测试";
    Item title;
    title.rect = QRectF(0, 0, 300, 40);
    title.content = {Content::Kind::Fixed, "标题", {}, {}};
    definition.title.items << title;
    // Headings sit under the 40-high title item and are 24 high, so the title band is 64 = 40 +
    // 24.
    table.addHeadings(definition.title, 40, 24);
    definition.title.height = 64;
    table.addDetail(definition.detail, 0, 20);
    definition.detail.height = 20;
    // Totals take the summary's top 24; the page figures below them start at 30 and are 20 high,
    // so the summary band is 50.
    table.addTotals(definition.summary, 0, 24, "合计：");
    Item count;
    count.rect = QRectF(0, 30, 80, 20);
    // The last two fields wrap the figure, giving texts such as 共3页 and 第2页, which the tests and
    // pageNumbersOn look for.
    count.content = {Content::Kind::PageCount, {}, "共", "页"};
    Item number = count;
    // The number copies the count's rect and moves 80 right: count spans 0–80, number 80–160,
    // maker 160–300.
    number.rect.translate(80, 0);
    number.content = {Content::Kind::PageNumber, {}, "第", "页"};
    Item maker;
    maker.rect = QRectF(160, 30, 140, 20);
    // A Label takes its text from the labels passed to layOutReport; the tests pass "maker" → 制表人.
    maker.content = {Content::Kind::Label, "maker", {}, {}};
    definition.summary.items << count << number << maker;
    definition.summary.height = 50;
    return definition;
}

// Row i is named 行i and has n = i, so the total of `count` rows is count·(count−1)/2; three rows
// give 0+1+2 = 3.
std::unique_ptr<TableRows> numbered(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString("行%1").arg(i), i});
    return std::make_unique<TableRows>(QStringList{"name", "n"}, rows);
}

// A ruled table with a narrow text, number and date column; a detail row holds one line.
ReportDefinition narrowTable()
{
    // Widths of 80, 60 and 80 are narrow enough that long names wrap and wide amounts shrink or
    // wrap in rowsGrowToTheirTallestCell.
    const TableBuilder table({
        {"名称", "name", 80, FieldKind::Text},
        {"金额", "n", 60, FieldKind::Number, true, 13, 13, Qt::AlignRight | Qt::AlignVCenter},
        {"日期", "day", 80, FieldKind::Date},
    });
    ReportDefinition definition;
    table.addHeadings(definition.title, 0, 24);
    definition.title.height = 24;
    table.addDetail(definition.detail, 0, 20);
    definition.detail.height = 20;
    table.addTotals(definition.summary, 0, 24, "合计：");
    // The summary carries its own page line at y 30, so the last page is numbered by the summary.
    definition.summary.items << parts::pageLine(30);
    definition.summary.height = 50;
    return definition;
}

// Each detail row's texts, by row, and the pages each row's texts are on.
QMap<int, QList<PageText>> detailRows(const LaidOutReport& laidOut, QMap<int, QSet<int>>* pagesOfRow = nullptr)
{
    // A row's texts are collected from every page they appear on. A row that split would list more
    // than one page in `pagesOfRow`.
    QMap<int, QList<PageText>> rows;
    for (int p = 0; p < laidOut.pages.size(); ++p)
        for (const PageText& text : laidOut.pages.at(p).texts)
            if (text.band == Band::Detail) {
                rows[text.row] << text;
                if (pagesOfRow)
                    (*pagesOfRow)[text.row].insert(p);
            }
    return rows;
}

QString compact(QString text)
{
    // Removes the blanks and line breaks that wrapping adds, so a wrapped text compares equal to
    // its source.
    return text.remove(' ').remove('\n');
}

// The page-footer texts of `page`.
QList<PageText> footerTexts(const Page& page)
{
    QList<PageText> result;
    for (const PageText& text : page.texts)
        if (text.band == Band::PageFooter)
            result << text;
    // The page line a layout adds on its own is placed in the PageFooter band.
    return result;
}

// The lowest a band may reach on `page`: above its page line when it has one.
double bandLimit(const Page& page, const QRectF& content)
{
    const QList<PageText> footer = footerTexts(page);
    // Uses the first footer text, which fits definitions whose only footer text is the page line.
    // With no page line, bands may reach the content bottom.
    return footer.isEmpty() ? content.bottom() : footer.first().rect.top() - kPageLineGap;
}

// The page numbers printed on `page`, from "第n页" wherever they stand.
QList<int> pageNumbersOn(const Page& page)
{
    // The text is compacted first, so a figure broken over lines still matches. A single text such
    // as 第1页 共2页 yields [1]: only 第n页 matches, and the count is ignored.
    static const QRegularExpression number("第(\\d+)页");
    QList<int> numbers;
    for (const PageText& text : page.texts)
        for (const QRegularExpressionMatch& match : number.globalMatch(compact(text.text)))
            numbers << match.captured(1).toInt();
    return numbers;
}

// Texts come back in page order, then in order on the page. Page figures and fixed texts carry an
// empty name, so the tests find them with QString().
QStringList textsNamed(const LaidOutReport& laidOut, Band band, const QString& name)
{
    QStringList result;
    for (const Page& page : laidOut.pages)
        for (const PageText& text : page.texts)
            if (text.band == band && text.name == name)
                result << text.text;
    return result;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every other slot; each expected text below assumes this default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void formatsValues_data()
    {
        // The kind is stored as an int column and cast back to FieldKind in formatsValues.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << int(FieldKind::Auto) << "";
        QTest::newRow("whole double") << QVariant(3.0) << int(FieldKind::Auto) << "3";
        QTest::newRow("fraction") << QVariant(80.4) << int(FieldKind::Auto) << "80.4";
        // 0.1 + 0.2 is not exactly 0.3 as a double; formatting must print 0.3 and not the trailing
        // noise.
        QTest::newRow("float noise") << QVariant(0.1 + 0.2) << int(FieldKind::Auto) << "0.3";
        // No group separators, even though the locale has them.
        QTest::newRow("large, no grouping") << QVariant(1234567.5) << int(FieldKind::Auto) << "1234567.5";
        QTest::newRow("integer") << QVariant(qlonglong(42)) << int(FieldKind::Auto) << "42";
        QTest::newRow("number text") << QVariant("12.50") << int(FieldKind::Number) << "12.5";
        // Text that is not a number prints as it stands under the Number kind.
        QTest::newRow("text where a number belongs") << QVariant("约十") << int(FieldKind::Number) << "约十";
        QTest::newRow("padded text") << QVariant("复合肥   ") << int(FieldKind::Text) << "复合肥";
        // A timestamp at midnight prints its date alone, with month and day unpadded.
        QTest::newRow("timestamp at midnight")
            << QVariant(QDateTime(QDate(2026, 6, 15), QTime(0, 0))) << int(FieldKind::Auto) << "2026/6/15";
        // Any other time prints in full, with hour, minute and second padded to two digits.
        QTest::newRow("timestamp with time") << QVariant(QDateTime(QDate(2026, 6, 5), QTime(8, 30)))
                                             << int(FieldKind::Auto) << "2026/6/5 08:30:00";
        QTest::newRow("ISO date text") << QVariant("2026-06-15") << int(FieldKind::Date) << "2026/6/15";
        // A Date kind drops a midnight time given as text.
        QTest::newRow("ISO moment text")
            << QVariant("2026-01-02 00:00:00") << int(FieldKind::Date) << "2026/1/2";
        QTest::newRow("date text not a date") << QVariant("明年") << int(FieldKind::Date) << "明年";
    }
    void formatsValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, FieldKind(kind)), expected);
    }

    void sumsCountEmptyAsZero()
    {
        const ReportDefinition definition = listing();
        // The sum treats null, empty and non-numeric text as zero and parses numeric text: 1.5 + 0
        // + 0 + 2 + 0 − 0.25 = 3.25.
        TableRows rows({"name", "n"},
                       {{"a", 1.5}, {"b", QVariant()}, {"c", ""}, {"d", "2"}, {"e", "x"}, {"f", -0.25}});
        const LaidOutReport laidOut = *layOutReport(definition, &rows, {});
        QCOMPARE(textsNamed(laidOut, Band::Summary, "n"), QStringList{"3.25"});
    }

    void fitsTextToItsCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("number");
        QTest::addColumn<int>("expectedLines");
        // full: the font is unchanged; shrunk: a smaller size above the minimum; minimum:
        // kMinimumPixelSize, which wrapping then follows.
        QTest::addColumn<QString>("size"); // "full", "shrunk" or "minimum"
        QTest::newRow("text fits") << "复合肥" << 100.0 << false << 1 << "full";
        QTest::newRow("text wraps") << "这是一段很长很长很长的文字" << 60.0 << false << 4 << "full";
        QTest::newRow("long text wraps whole")
            << QString(100, QChar(u'注')) << 364.0 << false << 4 << "full";
        QTest::newRow("latin breaks at a blank") << "green house seedlings" << 90.0 << false << 2 << "full";
        QTest::newRow("own line breaks kept") << "第一行\n第二行" << 200.0 << false << 2 << "full";
        QTest::newRow("number fits") << "1234567.89" << 100.0 << true << 1 << "full";
        QTest::newRow("number shrinks") << "1259005.2825" << 66.0 << true << 1 << "shrunk";
        QTest::newRow("ten digits shrink") << "2000000000" << 56.0 << true << 1 << "shrunk";
        QTest::newRow("number at the minimum") << "999999999999.99" << 72.0 << true << 1 << "shrunk";
        // Too narrow even at the minimum size, so the number wraps, with the font left at that
        // minimum.
        QTest::newRow("number wraps at the minimum") << "999999999999.99" << 40.0 << true << 2 << "minimum";
        QTest::newRow("negative number wraps") << "-1234567.89" << 30.0 << true << 2 << "minimum";
        // The same digits as a text never shrink; they wrap at full size.
        QTest::newRow("a text does not shrink") << "1259005.2825" << 66.0 << false << 2 << "full";
    }
    void fitsTextToItsCell()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(bool, number);
        QFETCH(int, expectedLines);
        QFETCH(QString, size);
        const ReportFont font = sansFont(13);
        TextFitter fitter;
        const FittedText fitted =
            fitter.fit(text, font, width, number ? Overflow::ShrinkThenWrap : Overflow::Wrap);
        const QStringList lines = fitted.text.split('\n');
        // lineCount must agree with the line breaks actually in the text.
        QCOMPARE(fitted.lineCount, int(lines.size()));
        QCOMPARE(fitted.lineCount, expectedLines);

        // Every character printed, in order, on lines no wider than the cell.
        const QFontMetricsF metrics(toQFont(fitted.font));
        for (const QString& line : lines) {
            // Widths are measured with the fitted font, which may be the shrunk one.
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            QVERIFY(!line.isEmpty());
        }
        QString compact = text;
        compact.remove(' ').remove('\n');
        QString joined = fitted.text;
        joined.remove(' ').remove('\n');
        // Nothing is dropped or reordered; only blanks and breaks may differ.
        QCOMPARE(joined, compact);
        if (text.contains(' '))
            for (const QString& line : lines)
                QVERIFY2(text.split(' ').contains(line.split(' ').last()), qPrintable(line));

        QCOMPARE(fitted.font.bold, font.bold);
        if (size == "full") {
            QCOMPARE(fitted.font.pixelSize, font.pixelSize);
        } else if (size == "minimum") {
            QCOMPARE(fitted.font.pixelSize, kMinimumPixelSize);
        } else {
            // The largest size that fits.
            QVERIFY(fitted.font.pixelSize < font.pixelSize);
            QVERIFY(fitted.font.pixelSize >= kMinimumPixelSize);
            ReportFont larger = fitted.font;
            ++larger.pixelSize;
            // One pixel larger must overflow on a single line, which shows the chosen size is the
            // largest that fits. The number rows hold no blanks, so the raw text is the one line.
            QVERIFY(QFontMetricsF(toQFont(larger)).horizontalAdvance(text) > width);
        }
    }

    void datesInChineseWhateverTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
        // Arabic-Egypt uses other digits by default; the outputs below must still use ASCII
        // digits.
        QTest::newRow("ar_EG, other digits") << "ar_EG";
        QTest::newRow("zh_CN") << "zh_CN";
    }
    void datesInChineseWhateverTheLocale()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // The guard restores the Chinese default even when a failing QCOMPARE returns early, so
        // later slots still see it.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); });
        QCOMPARE(formatValue(QDateTime(QDate(2026, 6, 15), QTime(8, 30))), "2026/6/15 08:30:00");
        QCOMPARE(formatValue("2026-01-02", FieldKind::Date), "2026/1/2");
        QCOMPARE(formatDate(QDate(2026, 12, 31)), "2026/12/31");
        QCOMPARE(formatValue(1234567.5), "1234567.5");
        QCOMPARE(formatValue("-0.25", FieldKind::Number), "-0.25");

        // Sums and laid-out fields too.
        TableRows rows({"name", "n"}, {{"甲", 1234567.25}, {"乙", 1000000}});
        const LaidOutReport laidOut = *layOutReport(listing(), &rows, {});
        // 1234567.25 + 1000000 = 2234567.25, printed without grouping under the row's locale.
        QCOMPARE(textsNamed(laidOut, Band::Summary, "n"), QStringList{"2234567.25"});
    }

    void pagesFlow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("no rows") << 0;
        QTest::newRow("one row") << 1;
        // Below zero means the number of detail rows that fit under the title on page 1.
        QTest::newRow("exactly fills page 1") << -1; // computed below
        QTest::newRow("several pages") << 200;
    }
    void pagesFlow()
    {
        QFETCH(int, rows);
        const ReportDefinition definition = listing();
        const QRectF content = definition.contentRect();
        if (rows < 0)
            rows = int((content.height() - definition.title.height) / definition.detail.height);
        auto source = numbered(rows);
        const LaidOutReport laidOut = *layOutReport(definition, source.get(), {{"maker", "制表人"}});
        QCOMPARE(laidOut.rowCount, rows);

        const int pages = int(laidOut.pages.size());
        int nextRow = 0;
        // The bottom of the last row seen, kept across pages. It starts at the content top, so
        // with no rows the summary check on page 1 still holds.
        double bottom = content.top();
        for (int p = 0; p < pages; ++p) {
            const Page& page = laidOut.pages.at(p);
            QVERIFY(!page.texts.isEmpty());
            double previousTop = -1;
            for (const PageText& text : page.texts) {
                QVERIFY2(content.contains(text.rect), qPrintable(text.text));
                // The title prints only on page 1 and the summary only on the last page.
                QVERIFY(text.band != Band::Title || p == 0);
                QVERIFY(text.band != Band::Summary || p == pages - 1);
                if (text.band == Band::Detail && text.name == "name") {
                    QCOMPARE(text.row, nextRow);
                    QCOMPARE(text.text, QString("行%1").arg(nextRow));
                    // Rows are at least a detail height apart; the 0.01 absorbs floating-point
                    // error.
                    QVERIFY(text.rect.top() >= previousTop + definition.detail.height - 0.01);
                    previousTop = text.rect.top();
                    bottom = text.rect.bottom();
                    ++nextRow;
                }
                if (text.band == Band::Summary)
                    QVERIFY(p > 0 || text.rect.top() >= bottom);
            }
            // Pages but the last carry the page line at their foot, below everything else; the
            // last is numbered by its summary.
            const QList<PageText> footer = footerTexts(page);
            // Pages before the last get the added page line; the last is numbered by its summary.
            QCOMPARE(footer.size(), p < pages - 1 ? 1 : 0);
            if (!footer.isEmpty()) {
                // Page 2 of 5 reads 第2页 共5页, sits on the content bottom and is kPageLineHeight
                // high.
                QCOMPARE(footer.first().text, QString("第%1页 共%2页").arg(p + 1).arg(pages));
                QCOMPARE(footer.first().rect.bottom(), content.bottom());
                QCOMPARE(footer.first().rect.height(), kPageLineHeight);
            }
            // Exactly one page number per page, its own, whether from the page line or from the
            // summary.
            QCOMPARE(pageNumbersOn(page), QList<int>{p + 1});
            const double limit = bandLimit(page, content);
            QVERIFY(bottom <= limit + 0.01);
            // A page ends only when the next band would not fit: a row above the page line, the
            // summary, which numbers its page, above the margin.
            if (p < pages - 1) {
                // A page breaks early only if the next row would cross the page line. Once the
                // rows run out, the summary, which needs no page line, only has to miss the
                // content bottom.
                if (nextRow < rows)
                    QVERIFY(bottom + definition.detail.height > limit);
                else
                    QVERIFY(bottom + definition.summary.height > content.bottom());
            }
        }
        QCOMPARE(nextRow, rows);
        QCOMPARE(textsNamed(laidOut, Band::Summary, QString()).contains(QString("共%1页").arg(pages)), true);
        QCOMPARE(textsNamed(laidOut, Band::Summary, QString()).contains(QString("第%1页").arg(pages)), true);
        QCOMPARE(textsNamed(laidOut, Band::Summary, "maker"), QStringList{"制表人"});
        QCOMPARE(textsNamed(laidOut, Band::Summary, "n"),
                 QStringList{QString::number(rows * (rows - 1) / 2)});
        if (rows > 100)
            QVERIFY(pages >= 3);
    }

    void rowsGrowToTheirTallestCell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("printedAmount");
        QTest::addColumn<int>("nameLines");
        QTest::addColumn<int>("amountLines");
        QTest::newRow("one line each") << "复合肥" << QVariant(12.5) << "12.5" << 1 << 1;
        // The name wraps in the 80-wide column while the amount stays on one line.
        QTest::newRow("text wraps") << "绿源农资有限公司复合肥料" << QVariant(3) << "3" << 3 << 1;
        QTest::newRow("number shrinks") << "尿素" << QVariant(2000000000.0) << "2000000000" << 1 << 1;
        QTest::newRow("number wraps at the minimum, 12 digits")
            << "尿素" << QVariant(1259005.2825) << "1259005.2825" << 1 << 2;
        QTest::newRow("number wraps at the minimum")
            << "尿素" << QVariant(999999999999.99) << "999999999999.99" << 1 << 2;
        QTest::newRow("both, text taller") << QString(30, QChar(u'名')) << QVariant(-1234567.89) << "-1234567.89"
                                           << 6 << 1;
        // Numbers can come back as text; a numeric string must print, shrink and sum like a
        // number.
        QTest::newRow("number text from SQLite") << "甲" << QVariant("1234567.89") << "1234567.89" << 1 << 1;
    }
    void rowsGrowToTheirTallestCell()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, amount);
        QFETCH(QString, printedAmount);
        QFETCH(int, nameLines);
        QFETCH(int, amountLines);
        // Ends at 23:59:59, so the day prints with its time: 2026/12/31 23:59:59, which compacts
        // to 2026/12/3123:59:59.
        const QVariant day = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
        // The one-line rows above and below pin where the row under test must start and where the
        // next one begins.
        TableRows rows({"name", "n", "day"}, {{"上", 1, QVariant()}, {name, amount, day}, {"下", 2, QVariant()}});
        const LaidOutReport laidOut = *layOutReport(narrowTable(), &rows, {});
        QCOMPARE(laidOut.pages.size(), 1);
        const auto byRow = detailRows(laidOut);
        QCOMPARE(byRow.size(), 3);

        TextFitter fitter;
        double expectedTop = byRow[0].first().rect.bottom();
        // The row is never lower than the detail height of 20.
        double tallest = 20;
        QMap<QString, PageText> cells;
        for (const PageText& text : byRow[1])
            cells.insert(text.name, text);
        QCOMPARE(compact(cells["name"].text), compact(name));
        QCOMPARE(compact(cells["n"].text), printedAmount);
        QCOMPARE(compact(cells["day"].text), "2026/12/3123:59:59");
        QCOMPARE(cells["name"].text.count('\n') + 1, nameLines);
        QCOMPARE(cells["n"].text.count('\n') + 1, amountLines);
        QVERIFY(cells["n"].font.pixelSize >= kMinimumPixelSize);
        // The amount is shrunk exactly when its full-size text is wider than its cell.
        QCOMPARE(cells["n"].font.pixelSize < 13, QFontMetricsF(toQFont(sansFont(13))).horizontalAdvance(printedAmount) >
                                                      cells["n"].rect.width());
        for (const PageText& text : std::as_const(cells)) {
            const int lines = int(text.text.count('\n')) + 1;
            if (lines > 1)
                tallest = std::max(tallest, lines * fitter.lineSpacing(text.font) + 4);
        }
        // One height, one top and one vertical alignment for the row, which holds its lines; the
        // next row starts below it, its frames too.
        for (const PageText& text : std::as_const(cells)) {
            QCOMPARE(text.rect.top(), expectedTop);
            QVERIFY(qFuzzyCompare(text.rect.height(), tallest));
            QCOMPARE(text.alignment & Qt::AlignVertical_Mask, Qt::AlignVCenter);
        }
        // The next row starts right under the grown row.
        QVERIFY(qFuzzyCompare(byRow[2].first().rect.top(), expectedTop + tallest));
        int framesOfTheRow = 0;
        for (const QRectF& frame : laidOut.pages.first().frames)
            if (frame.top() == expectedTop) {
                QVERIFY(qFuzzyCompare(frame.height(), tallest));
                ++framesOfTheRow;
            }
        // Each of the three columns has a frame at the row's top, and each grows to the row's
        // height.
        QCOMPARE(framesOfTheRow, 3);
        // The totals row holds the sum whole too.
        const QString sum = textsNamed(laidOut, Band::Summary, "n").value(0);
        // The other two rows add 1 + 2, so an amount of 12.5 sums to 15.5. numericValue also
        // parses the amount given as text.
        QCOMPARE(compact(sum), cropdesk::db::formatNumber(3 + numericValue(amount)));
    }

    void grownRowsBreakPages()
    {
        QList<QVariantList> data;
        for (int i = 0; i < 150; ++i)
            data.append({i % 3 == 0 ? QString(40, QChar(u'长')) : QString("行%1").arg(i), 999999999999.99,
                         QVariant()});
        TableRows rows({"name", "n", "day"}, data);
        const ReportDefinition definition = narrowTable();
        const QRectF content = definition.contentRect();
        const LaidOutReport laidOut = *layOutReport(definition, &rows, {});
        QCOMPARE(laidOut.rowCount, 150);

        QMap<int, QSet<int>> pagesOfRow;
        const auto byRow = detailRows(laidOut, &pagesOfRow);
        QCOMPARE(byRow.size(), 150);
        QMap<int, int> pageOfRow;
        for (auto row = pagesOfRow.cbegin(); row != pagesOfRow.cend(); ++row) {
            QCOMPARE(row.value().size(), 1); // a row never splits over two pages
            // Each row's page set holds one page, so this takes that page.
            pageOfRow.insert(row.key(), *row.value().cbegin());
        }
        // These read the row's first text; the loop below checks that every cell of the row shares
        // that rect.
        const auto top = [&](int row) { return byRow[row].first().rect.top(); };
        const auto bottom = [&](int row) { return byRow[row].first().rect.bottom(); };
        for (int row = 0; row < 150; ++row) {
            for (const PageText& text : byRow[row]) {
                QVERIFY(content.contains(text.rect));
                QCOMPARE(text.rect.top(), top(row));
                QCOMPARE(text.rect.bottom(), bottom(row));
            }
            // Rows with the long name grow past 100; the others stay at least a detail height.
            QVERIFY(bottom(row) - top(row) > (row % 3 == 0 ? 100 : 19));
            // Rows stay above the page line of their page.
            QVERIFY(bottom(row) <= bandLimit(laidOut.pages.at(pageOfRow[row]), content) + 0.01);
            if (row == 0)
                continue;
            if (pageOfRow[row] == pageOfRow[row - 1]) {
                // Rows on one page follow each other with no gap.
                QVERIFY(qFuzzyCompare(top(row), bottom(row - 1)));
            } else {
                // A page ends only when the next row, grown as it is, would not fit.
                QCOMPARE(pageOfRow[row], pageOfRow[row - 1] + 1);
                QCOMPARE(top(row), content.top());
                // A moved row starts page after page at the content top, and would have crossed
                // the previous page's limit at its grown height.
                QVERIFY(bottom(row - 1) + (bottom(row) - top(row)) >
                        bandLimit(laidOut.pages.at(pageOfRow[row - 1]), content));
            }
        }
        // Rows of five lines take more pages than rows of one would.
        const int pages = int(laidOut.pages.size());
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        // The last row lands on the last page, and the summary there numbers the total.
        QCOMPARE(pageOfRow[149], pages - 1);
        QVERIFY(textsNamed(laidOut, Band::Summary, QString()).contains(QString("共%1页").arg(pages)));
        QVERIFY(textsNamed(laidOut, Band::Summary, QString()).contains(QString("第%1页").arg(pages)));
        for (int p = 0; p < pages; ++p)
            QCOMPARE(pageNumbersOn(laidOut.pages.at(p)), QList<int>{p + 1});
    }

    void pageLineWhereNoBandNumbers_data()
    {
        const ReportDefinition definition = listing();
        // Height left under the title on page 1.
        const double room = definition.contentRect().height() - definition.title.height;
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("summaryLine"); // the summary carries its own page line
        QTest::addColumn<bool>("numberPages");
        // 0 stands for three or more pages.
        QTest::addColumn<int>("expectedPages"); // 0: three or more
        QTest::newRow("one page") << 3 << true << true << 1;
        QTest::newRow("one page, no page line of its own") << 3 << false << true << 1;
        // Page 1 keeps its whole height while the report ends on it.
        QTest::newRow("summary down to the margin")
            << int((room - definition.summary.height) / definition.detail.height) << true << true << 1;
        // Rows down to the margin: the summary goes on, so page 1 needs its page line and the
        // rows where it goes move on with the summary.
        QTest::newRow("rows down to the margin") << int(room / definition.detail.height) << true << true << 2;
        QTest::newRow("rows down to the margin, no page line of its own")
            << int(room / definition.detail.height) << false << true << 2;
        QTest::newRow("many pages") << 200 << true << true << 0;
        QTest::newRow("many pages, no page line of its own") << 200 << false << true << 0;
        QTest::newRow("many pages, not numbered") << 200 << true << false << 0;
    }
    void pageLineWhereNoBandNumbers()
    {
        QFETCH(int, rows);
        QFETCH(bool, summaryLine);
        QFETCH(bool, numberPages);
        QFETCH(int, expectedPages);
        ReportDefinition definition = listing();
        definition.numberPages = numberPages;
        if (!summaryLine)
            definition.summary.items.removeIf([](const Item& item) {
                return item.content.kind == Content::Kind::PageNumber ||
                       item.content.kind == Content::Kind::PageCount;
            });
        const QRectF content = definition.contentRect();
        auto source = numbered(rows);
        const LaidOutReport laidOut = *layOutReport(definition, source.get(), {{"maker", "制表人"}});
        const int pages = int(laidOut.pages.size());
        if (expectedPages > 0)
            QCOMPARE(pages, expectedPages);
        else
            QVERIFY(pages >= 3);

        int nextRow = 0;
        for (int p = 0; p < pages; ++p) {
            const Page& page = laidOut.pages.at(p);
            const bool last = p == pages - 1;
            // A page gets the added line only when pages are numbered, there is more than one
            // page, and it is not a last page numbered by its own summary. With two pages and
            // summaryLine false, both pages get a line; with it true, only page 1 does.
            const bool withLine = numberPages && pages > 1 && !(summaryLine && last);
            const QList<PageText> footer = footerTexts(page);
            QCOMPARE(footer.size(), withLine ? 1 : 0);
            if (withLine) {
                QCOMPARE(footer.first().text, QString("第%1页 共%2页").arg(p + 1).arg(pages));
                // The added page line uses a font below 13.
                QVERIFY(footer.first().font.pixelSize < 13);
                QCOMPARE(footer.first().rect.bottom(), content.bottom());
            }
            // Each page numbered once, by its own number; a page of one unnumbered unless its
            // summary numbers it, and pages of more only when asked.
            if (withLine || (summaryLine && last))
                QCOMPARE(pageNumbersOn(page), QList<int>{p + 1});
            else
                QCOMPARE(pageNumbersOn(page), QList<int>());
            // Everything else above the page line; rows once each, in order.
            const double limit = bandLimit(page, content);
            for (const PageText& text : page.texts) {
                if (text.band == Band::PageFooter)
                    continue;
                // Every text but the page line itself stays above the page line.
                QVERIFY2(text.rect.bottom() <= limit + 0.01, qPrintable(text.text));
                QVERIFY(text.rect.top() >= content.top());
                if (text.band == Band::Detail && text.name == "name") {
                    QCOMPARE(text.row, nextRow);
                    QCOMPARE(text.text, QString("行%1").arg(nextRow));
                    ++nextRow;
                }
            }
            for (const QRectF& frame : page.frames)
                QVERIFY(frame.bottom() <= limit + 0.01);
        }
        QCOMPARE(nextRow, rows);
        // Rows 0..rows−1 sum to rows·(rows−1)/2.
        QCOMPARE(textsNamed(laidOut, Band::Summary, "n"), QStringList{QString::number(rows * (rows - 1) / 2)});
        // Rows that moved on from page 1 lead page 2, whole and in one piece.
        if (pages == 2) {
            QMap<int, QSet<int>> pagesOfRow;
            const auto byRow = detailRows(laidOut, &pagesOfRow);
            for (auto row = pagesOfRow.cbegin(); row != pagesOfRow.cend(); ++row)
                QCOMPARE(row.value().size(), 1);
            const int firstOnPage2 = int(std::count_if(pagesOfRow.cbegin(), pagesOfRow.cend(),
                                                       [](const QSet<int>& onPages) { return onPages.contains(0); }));
            QVERIFY(firstOnPage2 < rows);
            // The moved rows lead page 2 from its content top.
            QCOMPARE(byRow[firstOnPage2].first().rect.top(), content.top());
            for (const QRectF& frame : laidOut.pages.at(1).frames)
                QVERIFY(frame.top() >= content.top());
        }
    }

    // Page header and footer bands print on every page with their own page figures: the header
    // above the title on page 1, the footer at the foot, grown as its texts need, and the rows
    // between them.
    void pageHeaderAndFooterOnEveryPage()
    {
        ReportDefinition definition = listing();
        // Only the header and footer number the pages here.
        definition.summary.items.removeIf([](const Item& item) {
            return item.content.kind == Content::Kind::PageNumber || item.content.kind == Content::Kind::PageCount;
        });
        definition.pageHeader.items << parts::text(parts::label("company"), QRectF(0, 0, 300, 20))
                                    << parts::text({Content::Kind::PageNumber, {}, "-", "-"},
                                                   QRectF(300, 0, 100, 20), Qt::AlignRight | Qt::AlignVCenter);
        definition.pageHeader.height = 24;
        // The footer begins with the same page line parts as the summaries, then the maker label
        // and a fixed 审核：.
        definition.pageFooter.items = parts::pageLine(0);
        definition.pageFooter.items << parts::text(parts::label("maker", "制表："), QRectF(300, 0, 200, 20))
                                    << parts::text(parts::fixed("审核："), QRectF(540, 0, 100, 20));
        definition.pageFooter.height = 20;
        const QRectF content = definition.contentRect();
        // A 40-character maker cannot fit the 200-wide footer field, so the footer has to grow.
        const QString maker = QString(40, QChar(u'张'));
        auto source = numbered(150);
        const LaidOutReport laidOut =
            *layOutReport(definition, source.get(), {{"maker", maker}, {"company", "绿源农场"}});
        const int pages = int(laidOut.pages.size());
        QVERIFY(pages >= 3);

        int nextRow = 0;
        for (int p = 0; p < pages; ++p) {
            const Page& page = laidOut.pages.at(p);
            QMap<QString, PageText> header;
            QMap<QString, PageText> footer;
            double footerTop = content.bottom();
            double headerBottom = content.top();
            for (const PageText& text : page.texts) {
                if (text.band == Band::PageHeader) {
                    header.insert(text.text, text);
                    headerBottom = std::max(headerBottom, text.rect.bottom());
                }
                if (text.band == Band::PageFooter) {
                    // Footer texts are keyed by their compacted text, so the wrapped maker matches
                    // 制表：+ maker.
                    footer.insert(compact(text.text), text);
                    footerTop = std::min(footerTop, text.rect.top());
                }
            }
            // QMap keys come sorted, so the expected lists follow key order, not layout order.
            QCOMPARE(header.keys(), QStringList({QString("-%1-").arg(p + 1), "绿源农场"}));
            QCOMPARE(header.first().rect.top(), content.top());
            QCOMPARE(footer.keys(), QStringList({QString("共%1页").arg(pages), "制表：" + maker, "审核：",
                                                 QString("第%1页").arg(p + 1)}));
            // The long name wraps and the footer grows upwards from the margin to hold it.
            QVERIFY(footer["制表：" + maker].text.contains('\n'));
            QCOMPARE(footer["制表：" + maker].rect.bottom(), content.bottom());
            // Above the margin by more than the footer's nominal 20, which shows it grew upwards.
            QVERIFY(footerTop < content.bottom() - definition.pageFooter.height);
            QCOMPARE(pageNumbersOn(page), QList<int>{p + 1}); // no page line besides

            double lastBottom = headerBottom;
            for (const PageText& text : page.texts) {
                if (text.band == Band::PageHeader || text.band == Band::PageFooter)
                    continue;
                QVERIFY(text.band != Band::Title || p == 0);
                QVERIFY(text.band != Band::Summary || p == pages - 1);
                // Title, rows and summary stay between the header's bottom and the footer's top.
                QVERIFY2(text.rect.top() >= headerBottom - 0.01, qPrintable(text.text));
                QVERIFY2(text.rect.bottom() <= footerTop + 0.01, qPrintable(text.text));
                if (text.band == Band::Detail && text.name == "name") {
                    QCOMPARE(text.row, nextRow++);
                    lastBottom = text.rect.bottom();
                }
            }
            if (p < pages - 1 && nextRow < 150)
                QVERIFY(lastBottom + definition.detail.height > footerTop);
        }
        QCOMPARE(nextRow, 150);
    }

    void wrappedFieldPushesTheLinesBelow()
    {
        // A block of two caption lines over their fields, closed by a rule.
        ReportDefinition definition;
        auto field = [](const QString& name, double x, double y) {
            // Every field is 100 × 21, one line high at rest.
            return parts::text(parts::rowField(name), QRectF(x, y, 100, 21));
        };
        definition.detail.items << parts::text(parts::fixed("[部门]"), QRectF(0, 4, 100, 21))
                                << parts::text(parts::fixed("[职务]"), QRectF(100, 4, 100, 21))
                                << field("department", 0, 26) << field("post", 100, 26)
                                << parts::text(parts::fixed("[学历]"), QRectF(0, 50, 100, 21))
                                << field("education", 0, 72);
        Item rule;
        // A framed item of zero height prints as a rule, at the band's y 98.
        rule.rect = QRectF(0, 98, 200, 0);
        rule.framed = true;
        definition.detail.items << rule;
        definition.detail.height = 104;
        TableRows rows({"department", "post", "education"},
                       {{QString(20, QChar(u'部')), "技术员", "大专"}, {"生产部门", "技术员", "本科"}});
        const LaidOutReport laidOut = *layOutReport(definition, &rows, {});
        const Page& page = laidOut.pages.first();
        QMap<QString, QList<PageText>> byText;
        for (const PageText& text : page.texts)
            byText[text.name] << text;

        const PageText& department = byText["department"].first();
        QCOMPARE(department.text.count('\n') + 1, 3);
        // How much taller the wrapped field became than its 21.
        const double growth = department.rect.height() - 21;
        QVERIFY(growth > 20);
        // Its line grows as one, the lines below and the rule move down, and so does the next block.
        QCOMPARE(byText["post"].first().rect.height(), department.rect.height());
        // Items below the grown line move down by the growth: the caption at 50 + growth, its
        // field at 72 + growth.
        QCOMPARE(byText["[学历]"].first().rect.top(), definition.contentRect().top() + 50 + growth);
        QCOMPARE(byText["education"].first().rect.top(), definition.contentRect().top() + 72 + growth);
        // Items above the grown line stay in place.
        QCOMPARE(byText["[部门]"].first().rect.top(), definition.contentRect().top() + 4);
        QCOMPARE(page.frames.first().top(), definition.contentRect().top() + 98 + growth);
        // The second block starts at 104 plus the first block's growth.
        QCOMPARE(byText["[部门]"].at(1).rect.top(), definition.contentRect().top() + 104 + growth + 4);
        // Growth is kept per row; the second row's field stays 21.
        QCOMPARE(byText["department"].at(1).rect.height(), 21.0);
    }

    void sharedPartsLayOutAsBuilt()
    {
        ReportDefinition definition;
        definition.detail.items << parts::text(parts::rowField("name"), QRectF(0, 0, 200, 20))
                                << parts::cell(parts::fixed("固定"), QRectF(200, 0, 100, 20), true);
        definition.detail.height = 20;
        definition.summary.items = parts::pageLine(4);
        definition.summary.items << parts::text(parts::label("maker", "制表："), QRectF(160, 4, 140, 20),
                                                Qt::AlignRight | Qt::AlignVCenter);
        definition.summary.height = 24;
        TableRows rows({"name"}, {{"甲"}});
        const LaidOutReport laidOut = *layOutReport(definition, &rows, {{"maker", "张三"}});
        QCOMPARE(laidOut.pages.size(), 1);
        const Page& page = laidOut.pages.first();
        // The framed cell is the one frame on the page.
        QCOMPARE(page.frames.size(), 1);

        QMap<QString, PageText> byText;
        for (const PageText& text : page.texts)
            byText.insert(text.text, text);
        // QMap sorts the keys; 共1页 and 第1页 come from pageLine(4), 制表：张三 from the label's prefix
        // plus the maker.
        QCOMPARE(byText.keys(), QStringList({"共1页", "制表：张三", "固定", "甲", "第1页"}));
        QCOMPARE(byText["固定"].font, sansFont(13, true));
        QCOMPARE(byText["固定"].alignment, Qt::AlignCenter);
        QCOMPARE(byText["甲"].font, sansFont(13));
        QCOMPARE(byText["甲"].alignment, Qt::AlignLeft | Qt::AlignVCenter);
        // The page line sits at the left of its line, count first, each 80 wide.
        const QRectF count = byText["共1页"].rect;
        const QRectF number = byText["第1页"].rect;
        QCOMPARE(number.top(), count.top());
        QCOMPARE(count.size(), number.size());
        QCOMPARE(count.height(), parts::kLineHeight);
        // The count sits at the line's left with the number 80 to its right and the maker label
        // 160 to its right, on one top.
        QCOMPARE(number.left() - count.left(), 80.0);
        QCOMPARE(byText["制表：张三"].rect.top(), count.top());
        QCOMPARE(byText["制表：张三"].rect.left() - count.left(), 160.0);
    }

    void missingColumnPrintsEmpty()
    {
        const ReportDefinition definition = listing();
        TableRows rows({"name"}, {{"只有名称"}});
        const LaidOutReport laidOut = *layOutReport(definition, &rows, {});
        QCOMPARE(textsNamed(laidOut, Band::Detail, "name"), QStringList{"只有名称"});
        // A column the source lacks prints empty and sums to 0.
        QCOMPARE(textsNamed(laidOut, Band::Detail, "n"), QStringList{QString()});
        QCOMPARE(textsNamed(laidOut, Band::Summary, "n"), QStringList{"0"});
        // The empty cell keeps its frame: heading, detail and total rows have two cells each.
        QCOMPARE(laidOut.pages.first().frames.size(), 2 + 2 + 2);
    }

    void reportUsesItsLatestBinding()
    {
        Report report(listing());
        report.bind([] { return numbered(3); });
        QCOMPARE(report.layOut()->rowCount, 3);
        // A new bind replaces the earlier source; the next layOut uses only the latest.
        report.bind([] { return numbered(70); });
        const LaidOutReport second = *report.layOut();
        QCOMPARE(second.rowCount, 70);
        QCOMPARE(textsNamed(second, Band::Detail, "name").last(), "行69");
    }

    void progressReportsAndCanStop()
    {
        Report report(listing());
        report.bind([] { return numbered(1000); });
        QList<int> seen;
        // The callback gets the count of rows laid out so far, and returning true lets the layout
        // go on.
        QVERIFY(report.layOut([&](int rows) {
            seen << rows;
            return true;
        }));
        QVERIFY(!seen.isEmpty());
        // Counts never decrease and never exceed the 1000 rows.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QVERIFY(seen.last() <= 1000);
        // Returning false stops the layout, and layOut then returns no value.
        QVERIFY(!report.layOut([](int) { return false; }).has_value());
    }
};

// The test main runs the private slots in declaration order, initTestCase first.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
