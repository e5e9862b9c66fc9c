/*
 * Tests exportTable in both formats, plus XlsxFile directly. initTestCase fills one scratch book
 * with kBookRows funds rows, and the tests then read that book through the ledger's selection. CSV
 * output is checked by parsing it with parseCsv. XLSX output is unpacked by a python3 script in
 * readXlsx, which reports cell types, values and number formats. Other cases cover cancelling,
 * failing paths and queries (which must leave no file behind), in-memory rows, single-cell XLSX
 * values, a workbook with several sheets, and the apostrophe that keeps formula-like texts from
 * running.
 */
#include "export/tableexport.h"
#include "export/xlsxfile.h"

#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "testbackend.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace cropdesk;

namespace {

// Below kRowsPerSheet, so the whole book fits on one sheet; writesEveryRowOfTheFundsGrid expects
// only Sheet1.
constexpr int kBookRows = 20000;

// Row i of the funds book: awkward texts for CSV quoting now and then, incomes and expenses,
// dates with and without a time of day.
QString kindOf(int i)
{
    // Row 7 holds a quote and a comma, so the CSV writer must quote the field and double the inner
    // quote.
    if (i == 7)
        return QStringLiteral("购买\"化肥\", 一批");
    // Odd rows and even rows alternate between the two kinds.
    return i % 2 ? QStringLiteral("出售蔬菜") : QStringLiteral("购买种子");
}
double amountOf(int i)
{
    // Odd rows are incomes and even rows expenses, e.g. i = 3 gives 3.75 and i = 4 gives -4.5.
    return i % 2 ? i * 1.25 : -(i + 0.5);
}
QDateTime momentOf(int i)
{
    // The day cycles every 3650 rows, so the 20000 rows reuse days.
    const QDate day = QDate(2016, 1, 1).addDays(i % 3650);
    // Every fifth row carries a time of day and the rest fall at midnight; the tests expect
    // midnight values as a bare date.
    return QDateTime(day, i % 5 == 0 ? QTime(8, 30, 15) : QTime(0, 0));
}
QString noteOf(int i)
{
    // Row 5 looks like a formula, and the CSV check expects it behind an apostrophe.
    if (i == 5)
        return QStringLiteral("=HYPERLINK(\"http://例子\",\"点我\")");
    // Row 11 holds a line break, which must end up inside a quoted field rather than ending the
    // record.
    return i == 11 ? QStringLiteral("两行\n备注") : QStringLiteral("备注%1").arg(i);
}

// Splits RFC 4180 text into records of fields.
QList<QStringList> parseCsv(const QString& text)
{
    // Records are collected field by field; quoted tracks whether the scan is inside a quoted
    // field.
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote, and the second quote is
            // skipped.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last record with no trailing CRLF is not added; the writer ends every record with CRLF, as
    // plainRowsExport shows.
    return records;
}

// The first sheet of an XLSX file read by Python's zipfile and xml: the row count and, per cell
// of the first three data rows, its type attribute, value and number format.
QJsonObject readXlsx(const QString& path)
{
    // The script checks every ZIP entry's CRC with testzip and checks that the root relation
    // points at the workbook. For each cell in the first four rows (title plus three data rows),
    // it follows the cell's s index through cellXfs to a numFmt code, and takes the value from v
    // or the inline is/t.
    static const char* script = R"(
import json, sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
types = ET.fromstring(z.read('[Content_Types].xml'))
parts = [o.get('PartName') for o in types if o.get('PartName')]
book = ET.fromstring(z.read('xl/workbook.xml'))
relations = ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))
targets = sorted(r.get('Target') for r in relations)
assert ET.fromstring(z.read('_rels/.rels'))[0].get('Target') == 'xl/workbook.xml'
styles = ET.fromstring(z.read('xl/styles.xml'))
codes = {f.get('numFmtId'): f.get('formatCode') for f in styles.iterfind('m:numFmts/m:numFmt', ns)}
xfs = [x.get('numFmtId') for x in styles.iterfind('m:cellXfs/m:xf', ns)]
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
rows = sheet.findall('m:sheetData/m:row', ns)
cells = {}
for row in rows[:4]:
    for c in row.findall('m:c', ns):
        v = c.find('m:v', ns)
        t = c.find('m:is/m:t', ns)
        fmt = codes.get(xfs[int(c.get('s', '0'))], '')
        cells[c.get('r')] = [c.get('t', 'n'), v.text if v is not None else (t.text if t is not None else ''), fmt]
print(json.dumps({'rows': len(rows), 'cells': cells, 'parts': parts, 'targets': targets,
                  'sheets': [s.get('name') for s in book.iterfind('m:sheets/m:sheet', ns)]}))
)";
    // python3 has to be on the PATH for the XLSX checks.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // On a timeout or a non-zero exit only a warning is printed; the empty output then parses to
    // an empty object, so the comparisons that follow fail.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning("python3: %s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Days since Excel's epoch, as an XLSX date cell holds them.
double excelSerial(const QDateTime& moment)
{
    // Whole days since day 0 plus the fraction of the day, e.g. 08:30:15 is 30615000 ms, adding
    // about 0.35434.
    return double(QDate(1899, 12, 30).daysTo(moment.date())) +
           moment.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// QTest runs the private slots in declaration order; initTestCase runs first and builds the book
// that the later slots read.
class TestTableExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fills the scratch book once for every later test.
    void initTestCase();
    void writesEveryRowOfTheFundsGrid_data();
    void writesEveryRowOfTheFundsGrid();
    void cancelOrFailureLeavesNoFile_data();
    void cancelOrFailureLeavesNoFile();
    void plainRowsExport();
    void xlsxCellsKeepTheirValues_data();
    void xlsxCellsKeepTheirValues();
    void aWorkbookOfSeveralSheets();
    void formulaTextsStayText_data();
    void formulaTextsStayText();

private:
    QList<exporting::Column> fundsColumns() const;
    // The scratch book shared by all tests; it stays alive for the whole run.
    std::unique_ptr<testing::ScratchAccountSet> m_book;
    // Holds the outputs of writesEveryRowOfTheFundsGrid and plainRowsExport.
    QTemporaryDir m_folder;
};

void TestTableExport::initTestCase()
{
    testing::pinEnvironment();
    // The book is created only after pinEnvironment has run.
    m_book = std::make_unique<testing::ScratchAccountSet>();
    db::Connection& connection = m_book->connection();
    // All 20000 inserts go into one transaction and are committed together at the end.
    db::Transaction transaction(connection);
    // Rows are inserted in index order, so the newest booking is row kBookRows - 1.
    for (int i = 0; i < kBookRows; ++i) {
        db::execute(connection, QStringLiteral("INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)"),
                    {kindOf(i), amountOf(i), db::dateTimeValue(momentOf(i)), noteOf(i)});
    }
    transaction.commit();
}

// Only the time column is marked as a date; the type of each other cell follows its value.
QList<exporting::Column> TestTableExport::fundsColumns() const
{
    return {{QStringLiteral("类型"), QStringLiteral("资金来源/用途")},
            {QStringLiteral("金额"), QStringLiteral("金额")},
            {QStringLiteral("时间"), QStringLiteral("时间"), true},
            {QStringLiteral("备注"), QStringLiteral("备注")}};
}

// Each format runs once over the same book.
void TestTableExport::writesEveryRowOfTheFundsGrid_data()
{
    QTest::addColumn<exporting::Format>("format");
    QTest::newRow("xlsx") << exporting::Format::Xlsx;
    QTest::newRow("csv") << exporting::Format::Csv;
}

void TestTableExport::writesEveryRowOfTheFundsGrid()
{
    QFETCH(exporting::Format, format);
    // The file extension follows the format; both files land in m_folder.
    const QString path = m_folder.filePath(format == exporting::Format::Csv ? QStringLiteral("资金.csv")
                                                                            : QStringLiteral("资金.xlsx"));
    finance::FundsLedger ledger(m_book->connection());
    // Reads through the connection with the ledger's full selection, so the in-memory rows stay
    // empty.
    exporting::Source source{&m_book->connection(), ledger.allBookings(), {}};
    // Both start at -1, so an export that never reports progress fails the comparisons below.
    qint64 lastWritten = -1, lastTotal = -1;
    const exporting::Result result =
        exporting::exportTable(source, fundsColumns(), format, path, [&](qint64 written, qint64 total) {
            lastWritten = written;
            lastTotal = total;
            return true;
        });
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows, kBookRows);
    // The last progress call must report every row written out of the full total.
    QCOMPARE(lastWritten, kBookRows);
    QCOMPARE(lastTotal, kBookRows);
    // No temporary ".part" file may be left beside the result; hidden files are listed too.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")),
             QStringList());

    // The grid's order is newest booking first: data row r holds book row kBookRows - r.
    if (format == exporting::Format::Csv) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is read at once, then the 3-byte UTF-8 BOM is checked and stripped.
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes.mid(3)));
        // One title record plus one record per book row.
        QCOMPARE(records.size(), kBookRows + 1);
        QCOMPARE(records.at(0), (QStringList{QStringLiteral("资金来源/用途"), QStringLiteral("金额"),
                                             QStringLiteral("时间"), QStringLiteral("备注")}));
        // The last, special and first book rows; record kBookRows - i holds row i, e.g. i =
        // kBookRows - 1 sits in record 1 right under the titles.
        for (int i : {kBookRows - 1, 11, 7, 5, 0}) {
            const QStringList& record = records.at(kBookRows - i);
            QCOMPARE(record.at(0), kindOf(i));
            // Numbers must match db::formatNumber's text exactly.
            QCOMPARE(record.at(1), db::formatNumber(amountOf(i)));
            // A midnight moment is written as an ISO date only; any other moment also gets its
            // seconds-precise time.
            QCOMPARE(record.at(2), momentOf(i).time() == QTime(0, 0)
                                       ? momentOf(i).date().toString(Qt::ISODate)
                                       : momentOf(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            // A note typed as a formula stays text in a spreadsheet.
            QCOMPARE(record.at(3), i == 5 ? QStringLiteral("'") + noteOf(i) : noteOf(i));
        }
        // The CSV case ends here; the rest checks the XLSX file.
        return;
    }

    const QJsonObject sheet = readXlsx(path);
    QCOMPARE(sheet.value(QStringLiteral("rows")).toInt(), kBookRows + 1);
    // 20000 rows fit one sheet, so the workbook names only Sheet1.
    QCOMPARE(sheet.value(QStringLiteral("sheets")).toArray(), QJsonArray{QStringLiteral("Sheet1")});
    // The script sorts the targets, so styles.xml comes first.
    QCOMPARE(sheet.value(QStringLiteral("targets")).toArray(),
             (QJsonArray{QStringLiteral("styles.xml"), QStringLiteral("worksheets/sheet1.xml")}));
    // Parts are listed in content-type order: the workbook, then each sheet, then styles.
    QCOMPARE(sheet.value(QStringLiteral("parts")).toArray(),
             (QJsonArray{QStringLiteral("/xl/workbook.xml"), QStringLiteral("/xl/worksheets/sheet1.xml"),
                         QStringLiteral("/xl/styles.xml")}));
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    // Each entry is [type, value, number format], as readXlsx reports it.
    auto cell = [&](const QString& ref) { return cells.value(ref).toArray(); };
    QCOMPARE(cell(QStringLiteral("A1")).at(1).toString(), QStringLiteral("资金来源/用途"));
    QCOMPARE(cell(QStringLiteral("C1")).at(1).toString(), QStringLiteral("时间"));
    // Sheet rows 2 and 3 hold the two newest bookings, i = 19999 and 19998.
    for (int row : {2, 3}) {
        const int i = kBookRows - (row - 1);
        const QString r = QString::number(row);
        // Texts are written as inline strings, not through a shared-string table.
        QCOMPARE(cell(QStringLiteral("A") + r).at(0).toString(), QStringLiteral("inlineStr"));
        QCOMPARE(cell(QStringLiteral("A") + r).at(1).toString(), kindOf(i));
        QCOMPARE(cell(QStringLiteral("B") + r).at(0).toString(), QStringLiteral("n"));
        QCOMPARE(cell(QStringLiteral("B") + r).at(1).toString().toDouble(), amountOf(i));
        const QJsonArray date = cell(QStringLiteral("C") + r);
        QCOMPARE(date.at(0).toString(), QStringLiteral("n"));
        // The number format follows whether the booking has a time of day.
        QCOMPARE(date.at(2).toString(), momentOf(i).time() == QTime(0, 0)
                                            ? QStringLiteral("yyyy-mm-dd")
                                            : QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        // The serial is compared with a tolerance, since it is read back from decimal text.
        QVERIFY(qAbs(date.at(1).toString().toDouble() - excelSerial(momentOf(i))) < 1e-6);
    }
}

void TestTableExport::cancelOrFailureLeavesNoFile_data()
{
    QTest::addColumn<exporting::Format>("format");
    QTest::addColumn<bool>("cancel");
    // Cancel rows stop part-way through; the other rows must fail with an error and no cancel.
    QTest::newRow("xlsx cancelled") << exporting::Format::Xlsx << true;
    QTest::newRow("csv cancelled") << exporting::Format::Csv << true;
    QTest::newRow("xlsx into a missing folder") << exporting::Format::Xlsx << false;
    QTest::newRow("csv into a missing folder") << exporting::Format::Csv << false;
    QTest::newRow("xlsx failing query") << exporting::Format::Xlsx << false;
}

void TestTableExport::cancelOrFailureLeavesNoFile()
{
    QFETCH(exporting::Format, format);
    QFETCH(bool, cancel);
    QTemporaryDir folder;
    // The data table has no column for a failing query, so that case is recognised by its tag.
    const bool failingQuery = QByteArray(QTest::currentDataTag()).contains("query");
    // A missing subfolder makes the file impossible to create, while cancel and query rows write
    // into the existing folder.
    const QString path = cancel || failingQuery ? folder.filePath(QStringLiteral("导出"))
                                                : folder.filePath(QStringLiteral("没有/导出"));
    finance::FundsLedger ledger(m_book->connection());
    exporting::Source source{&m_book->connection(), ledger.allBookings(), {}};
    // Filtering on a column that does not exist makes the query fail when it runs.
    if (failingQuery)
        source.selection.sql += QStringLiteral(" WHERE 没有这列 = 1");
    const exporting::Result result = exporting::exportTable(
        source, fundsColumns(), format, path, [](qint64 written, qint64) { return written < 3000; });
    QCOMPARE(result.cancelled, cancel);
    // A cancel carries no error, and every failure carries one.
    QCOMPARE(result.error.isEmpty(), cancel);
    if (!failingQuery && !cancel)
        QVERIFY2(result.error.contains(QStringLiteral("无法写入文件")), qPrintable(result.error));
    // Neither the target nor any temporary file may be left, including hidden files.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestTableExport::plainRowsExport()
{
    const QString path = m_folder.filePath(QStringLiteral("plain.csv"));
    // No connection is set, so the rows come from memory.
    exporting::Source source;
    // Values are matched to the columns by position; the comma forces quoting, and the null value
    // becomes an empty field.
    source.rows = {{QStringLiteral("甲"), 1.5}, {QStringLiteral("乙,丙"), QVariant()}};
    const exporting::Result result = exporting::exportTable(
        source,
        {{QStringLiteral("a"), QStringLiteral("名称")}, {QStringLiteral("b"), QStringLiteral("数量")}},
        exporting::Format::Csv, path);
    QVERIFY(result.ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Titles, then one CRLF-ended record per row; 1.5 stays a plain number.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QStringLiteral("名称,数量\r\n甲,1.5\r\n\"乙,丙\",\r\n"));
}

// One value per kind in the second row of a sheet: its cell type, the value as the file holds it
// and its number format.
void TestTableExport::xlsxCellsKeepTheirValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("isDate");
    QTest::addColumn<QStringList>("cell");
    // The surrounding blanks are dropped. The ampersand in the text is escaped again in the file,
    // so the parser reads back &amp;. The control byte becomes _x0001_.
    QTest::newRow("markup and a control character")
        << QVariant(QStringLiteral("  <a href=\"x\">&amp;\x01</a>  ")) << false
        << QStringList{"inlineStr", "<a href=\"x\">&amp;_x0001_</a>", ""};
    QTest::newRow("line end and tab kept inside") << QVariant(QStringLiteral("第一行\n第二\t行")) << false
                                                  << QStringList{"inlineStr", "第一行\n第二\t行", ""};
    // The shortest text that reads back as the same double, with no rounding to fewer digits.
    QTest::newRow("amount, exact") << QVariant(0.1 + 0.2) << false << QStringList{"n", "0.30000000000000004", ""};
    // Beyond 2^53, so the value only survives if it is written as an integer rather than through a
    // double.
    QTest::newRow("whole number") << QVariant(qlonglong(-9007199254740993)) << false
                                  << QStringList{"n", "-9007199254740993", ""};
    // Date text in a date column becomes a serial number at midnight, shown with the date format.
    QTest::newRow("stored date") << QVariant(QStringLiteral("2026-06-15")) << true
                                 << QStringList{"n", "46188", "yyyy-mm-dd"};
    // 18:00 adds 0.75 of a day to that day's serial.
    QTest::newRow("stored moment") << QVariant(QStringLiteral("2026-06-15 18:00:00")) << true
                                   << QStringList{"n", "46188.75", "yyyy-mm-dd hh:mm:ss"};
    // A QDateTime value is written as a moment even without isDate; 06:00 adds 0.25.
    QTest::newRow("server's moment") << QVariant(QDateTime(QDate(2026, 6, 15), QTime(6, 0))) << false
                                     << QStringList{"n", "46188.25", "yyyy-mm-dd hh:mm:ss"};
    // Text that names no real day stays text, even in a date column.
    QTest::newRow("no day at all") << QVariant(QStringLiteral("2026-02-30")) << true
                                   << QStringList{"inlineStr", "2026-02-30", ""};
}

void TestTableExport::xlsxCellsKeepTheirValues()
{
    QFETCH(QVariant, value);
    QFETCH(bool, isDate);
    QFETCH(QStringList, cell);
    // Each row writes into its own folder, so no file carries over between rows.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cells.xlsx"));
    exporting::Source source;
    source.rows = {{value}};
    // The title contains & and <, so the title cell also checks escaping.
    const exporting::Result result = exporting::exportTable(
        source, {{QStringLiteral("a"), QStringLiteral("单元 & <值>"), isDate}}, exporting::Format::Xlsx, path);
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QJsonObject cells = readXlsx(path).value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.value(QStringLiteral("A1")).toArray().at(1).toString(), QStringLiteral("单元 & <值>"));
    QStringList found;
    for (const QJsonValue& part : cells.value(QStringLiteral("A2")).toArray())
        found << part.toString();
    QCOMPARE(found, cell);
}

// Rows past one sheet go on to the next: each sheet a part of the workbook with its relation.
void TestTableExport::aWorkbookOfSeveralSheets()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sheets.xlsx"));
    {
        exporting::XlsxFile book(path);
        QVERIFY(book.isOpen());
        for (int sheet = 1; sheet <= 3; ++sheet) {
            book.addSheet();
            // Sheet n gets n rows, each holding n * 100 + row, so sheet 1 holds only 101.
            for (int row = 1; row <= sheet; ++row) {
                book.beginRow(row);
                book.addInteger(0, sheet * 100 + row);
                book.endRow();
            }
        }
        // finish returns an empty string on success.
        QCOMPARE(book.finish(), QString());
    }
    const QJsonObject workbook = readXlsx(path);
    QCOMPARE(workbook.value(QStringLiteral("sheets")).toArray(),
             (QJsonArray{QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}));
    QCOMPARE(workbook.value(QStringLiteral("targets")).toArray(),
             (QJsonArray{QStringLiteral("styles.xml"), QStringLiteral("worksheets/sheet1.xml"),
                         QStringLiteral("worksheets/sheet2.xml"), QStringLiteral("worksheets/sheet3.xml")}));
    // Five parts: the workbook, three sheets and styles.
    QCOMPARE(workbook.value(QStringLiteral("parts")).toArray().size(), 5);
    // readXlsx only reads sheet1, which has one row.
    QCOMPARE(workbook.value(QStringLiteral("rows")).toInt(), 1);
    QCOMPARE(workbook.value(QStringLiteral("cells")).toObject().value(QStringLiteral("A1")).toArray().at(1).toString(),
             QStringLiteral("101"));
}

// Text cells that a spreadsheet would run as a formula get a leading apostrophe; numbers, dates
// and harmless texts are written as they are.
void TestTableExport::formulaTextsStayText_data()
{
    QTest::addColumn<QVariant>("value");
    // The expected field includes the CSV quoting it needs.
    QTest::addColumn<QString>("field"); // as it stands in the file
    // Contains commas and quotes, so the prefixed field is also quoted, with the inner quotes
    // doubled.
    QTest::newRow("=HYPERLINK") << QVariant(QStringLiteral("=HYPERLINK(\"http://x\",\"点\")"))
                                << QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"点\"\")\"");
    QTest::newRow("=1+1") << QVariant(QStringLiteral("=1+1")) << QStringLiteral("'=1+1");
    QTest::newRow("+") << QVariant(QStringLiteral("+86 138")) << QStringLiteral("'+86 138");
    QTest::newRow("-") << QVariant(QStringLiteral("-2+3")) << QStringLiteral("'-2+3");
    QTest::newRow("@") << QVariant(QStringLiteral("@SUM(A1:A9)")) << QStringLiteral("'@SUM(A1:A9)");
    // Leading blanks are dropped before the check, then the apostrophe is added.
    QTest::newRow("formula behind blanks") << QVariant(QStringLiteral("  =1+1")) << QStringLiteral("'=1+1");
    QTest::newRow("formula behind a tab") << QVariant(QStringLiteral("\t=1+1")) << QStringLiteral("'=1+1");
    // A leading CR LF is dropped the same way as blanks.
    QTest::newRow("formula behind a carriage return")
        << QVariant(QStringLiteral("\r\n@cmd")) << QStringLiteral("'@cmd");
    // The comma forces quotes around the text, apostrophe included.
    QTest::newRow("formula with a comma") << QVariant(QStringLiteral("=SUM(1,2)")) << QStringLiteral("\"'=SUM(1,2)\"");
    // Signs inside the text leave it unchanged; only the first character counts.
    QTest::newRow("sign inside") << QVariant(QStringLiteral("甲=乙-丙")) << QStringLiteral("甲=乙-丙");
    // A text that already starts with an apostrophe is not prefixed again.
    QTest::newRow("apostrophe already") << QVariant(QStringLiteral("'=1")) << QStringLiteral("'=1");
    // Numbers are never prefixed, even when negative.
    QTest::newRow("negative amount") << QVariant(-12.5) << QStringLiteral("-12.5");
    QTest::newRow("negative whole number") << QVariant(qlonglong(-3)) << QStringLiteral("-3");
    QTest::newRow("negative int") << QVariant(-7) << QStringLiteral("-7");
    QTest::newRow("positive amount") << QVariant(1.5) << QStringLiteral("1.5");
    // A QDate value is written as an ISO date.
    QTest::newRow("date") << QVariant(QDate(2016, 3, 1)) << QStringLiteral("2016-03-01");
}

void TestTableExport::formulaTextsStayText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cells.csv"));
    exporting::Source source;
    // The second column makes each tested field end at a comma.
    source.rows = {{value, QStringLiteral("甲")}};
    const exporting::Result result = exporting::exportTable(
        source, {{QStringLiteral("a"), QStringLiteral("单元")}, {QStringLiteral("b"), QStringLiteral("名称")}},
        exporting::Format::Csv, path);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // mid(3) skips the BOM before comparing the exact text.
    QCOMPARE(QString::fromUtf8(file.readAll().mid(3)), QStringLiteral("单元,名称\r\n") + field + QStringLiteral(",甲\r\n"));
}

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestTableExport)
#include "tst_tableexport.moc"
