#include "report/fieldformat.h"
#include "report/parts.h"
#include "report/report.h"
#include "report/reportfont.h"
#include "report/tablebuilder.h"
#include "report/textfit.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QtTest>

using namespace cropdesk::report;

namespace {

// A listing of one summed column "n" and a text column "name", with a page line in the summary.
ReportDefinition listing()
{
    const TableBuilder table(
        {{"名称", "name", 200, FieldKind::Text}, {"数量", "n", 100, FieldKind::Number, true}});
    ReportDefinition definition;
    definition.caption = "测试";
    Item title;
    title.rect = QRectF(0, 0, 300, 40);
    title.content = {Content::Kind::Fixed, "标题", {}, {}};
    definition.title.items << title;
    table.addHeadings(definition.title, 40, 24);
    definition.title.height = 64;
    table.addDetail(definition.detail, 0, 20);
    definition.detail.height = 20;
    table.addTotals(definition.summary, 0, 24, "合计：");
    Item count;
    count.rect = QRectF(0, 30, 80, 20);
    count.content = {Content::Kind::PageCount, {}, "共", "页"};
    Item number = count;
    number.rect.translate(80, 0);
    number.content = {Content::Kind::PageNumber, {}, "第", "页"};
    Item maker;
    maker.rect = QRectF(160, 30, 140, 20);
    maker.content = {Content::Kind::Label, "maker", {}, {}};
    definition.summary.items << count << number << maker;
    definition.summary.height = 50;
    return definition;
}

std::unique_ptr<TableRows> numbered(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString("行%1").arg(i), i});
    return std::make_unique<TableRows>(QStringList{"name", "n"}, rows);
}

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
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void formatsValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << int(FieldKind::Auto) << "";
        QTest::newRow("whole double") << QVariant(3.0) << int(FieldKind::Auto) << "3";
        QTest::newRow("fraction") << QVariant(80.4) << int(FieldKind::Auto) << "80.4";
        QTest::newRow("float noise") << QVariant(0.1 + 0.2) << int(FieldKind::Auto) << "0.3";
        QTest::newRow("large, no grouping") << QVariant(1234567.5) << int(FieldKind::Auto) << "1234567.5";
        QTest::newRow("integer") << QVariant(qlonglong(42)) << int(FieldKind::Auto) << "42";
        QTest::newRow("number text") << QVariant("12.50") << int(FieldKind::Number) << "12.5";
        QTest::newRow("text where a number belongs") << QVariant("约十") << int(FieldKind::Number) << "约十";
        QTest::newRow("padded text") << QVariant("复合肥   ") << int(FieldKind::Text) << "复合肥";
        QTest::newRow("timestamp at midnight")
            << QVariant(QDateTime(QDate(2026, 6, 15), QTime(0, 0))) << int(FieldKind::Auto) << "2026/6/15";
        QTest::newRow("timestamp with time") << QVariant(QDateTime(QDate(2026, 6, 5), QTime(8, 30)))
                                             << int(FieldKind::Auto) << "2026/6/5 08:30:00";
        QTest::newRow("ISO date text") << QVariant("2026-06-15") << int(FieldKind::Date) << "2026/6/15";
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
        TableRows rows({"name", "n"},
                       {{"a", 1.5}, {"b", QVariant()}, {"c", ""}, {"d", "2"}, {"e", "x"}, {"f", -0.25}});
        const LaidOutReport laidOut = *layOutReport(definition, &rows, {});
        QCOMPARE(textsNamed(laidOut, Band::Summary, "n"), QStringList{"3.25"});
    }

    void fitsTextToItsCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("expectedLines");
        QTest::newRow("fits") << "复合肥" << 100.0 << 1 << 1;
        QTest::newRow("cut") << "这是一段很长很长很长的文字" << 60.0 << 1 << 1;
        QTest::newRow("wraps over two") << "这是一段很长很长很长的文字" << 100.0 << 2 << 2;
        QTest::newRow("wraps, rest cut") << "这是一段很长很长很长很长很长很长很长的文字" << 60.0 << 2 << 2;
        QTest::newRow("short needs one line") << "短" << 60.0 << 2 << 1;
        QTest::newRow("latin breaks at a blank") << "green house seedlings" << 90.0 << 2 << 2;
    }
    void fitsTextToItsCell()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, maxLines);
        QFETCH(int, expectedLines);
        const QFontMetricsF metrics(toQFont(sansFont(13)));
        const QStringList lines = fitText(text, metrics, width, maxLines).split('\n');
        QCOMPARE(lines.size(), expectedLines);
        QString joined;
        for (const QString& line : lines) {
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            QVERIFY(!line.isEmpty());
            joined += line;
        }
        QString compact = text;
        compact.remove(' ');
        joined.remove(' ');
        QVERIFY2(compact.startsWith(joined), qPrintable(joined));
        if (metrics.horizontalAdvance(text) <= width)
            QCOMPARE(joined, compact);
    }

    void pagesFlow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("no rows") << 0;
        QTest::newRow("one row") << 1;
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
        double bottom = content.top();
        for (int p = 0; p < pages; ++p) {
            const Page& page = laidOut.pages.at(p);
            QVERIFY(!page.texts.isEmpty());
            double previousTop = -1;
            for (const PageText& text : page.texts) {
                QVERIFY2(content.contains(text.rect), qPrintable(text.text));
                QVERIFY(text.band != Band::Title || p == 0);
                QVERIFY(text.band != Band::Summary || p == pages - 1);
                if (text.band == Band::Detail && text.name == "name") {
                    QCOMPARE(text.row, nextRow);
                    QCOMPARE(text.text, QString("行%1").arg(nextRow));
                    QVERIFY(text.rect.top() >= previousTop + definition.detail.height - 0.01);
                    previousTop = text.rect.top();
                    bottom = text.rect.bottom();
                    ++nextRow;
                }
                if (text.band == Band::Summary)
                    QVERIFY(p > 0 || text.rect.top() >= bottom);
            }
            // A page ends only when the next band would not fit.
            if (p < pages - 1) {
                const double nextHeight =
                    nextRow < rows ? definition.detail.height : definition.summary.height;
                QVERIFY(bottom + nextHeight > content.bottom());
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
        QCOMPARE(page.frames.size(), 1);

        QMap<QString, PageText> byText;
        for (const PageText& text : page.texts)
            byText.insert(text.text, text);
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
        QVERIFY(report.layOut([&](int rows) {
            seen << rows;
            return true;
        }));
        QVERIFY(!seen.isEmpty());
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QVERIFY(seen.last() <= 1000);
        QVERIFY(!report.layOut([](int) { return false; }).has_value());
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
