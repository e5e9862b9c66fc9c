/*
 * Exports rows, either streamed from a database selection or taken from a list in memory, to a CSV
 * or XLSX file. `exportTable` picks a Writer, writes the column titles, feeds each row through it
 * while reporting progress every 1000 rows, and always calls `finish`. CSV output is wrapped in
 * `BesideWriter`, so text is produced on a worker thread while the next rows are read. The file is
 * written under a hidden temporary name beside the target and renamed over it only when everything
 * succeeded; otherwise the temporary file is removed.
 */
#include "export/tableexport.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "export/xlsxfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlRecord>
#include <cmath>
#include <future>
#include <memory>
#include <optional>

namespace cropdesk::exporting {

namespace {

// Strings are looked up under the context "cropdesk::exporting".
QString tr(const char* text)
{
    return QCoreApplication::translate("cropdesk::exporting", text);
}

// A date column's value as a moment; invalid when it is not one.
QDateTime momentOf(const QVariant& value, bool isDate)
{
    if (value.isNull())
        return {};
    // A date column is handed to `db::readDateTime` whatever its stored type; other columns count
    // as moments only when they already hold a QDate or QDateTime.
    if (isDate || value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return db::readDateTime(value);
    return {};
}

// ---- writers ----

class Writer
{
public:
    virtual ~Writer() = default;
    virtual void writeRow(const QVariantList& values) = 0;
    virtual void writeTitles(const QStringList& titles) = 0;
    // Closes the file; the error text, or empty.
    virtual QString finish() = 0;
};

class CsvWriter final : public Writer
{
public:
    // When opening fails, `isOpen` reports false and `exportTable` gives up before anything is
    // written.
    CsvWriter(const QString& path, const QList<Column>& columns) : m_file(path), m_columns(columns)
    {
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            m_file.write("\xEF\xBB\xBF"); // the BOM tells spreadsheet programs the text is UTF-8
    }
    bool isOpen() const { return m_file.isOpen(); }
    QString openError() const { return m_file.errorString(); }

    void writeTitles(const QStringList& titles) override { writeLine(titles); }

    void writeRow(const QVariantList& values) override
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_buffer += ',';
            // Each value takes its `isDate` flag from the column at the same position.
            appendField(text(values.at(i), m_columns.at(i).isDate));
        }
        endLine();
    }

    QString finish() override
    {
        m_file.write(m_buffer);
        m_buffer.clear();
        // Reports a failed flush or any earlier write error; the text is read before the file is
        // closed.
        const bool ok = m_file.flush() && m_file.error() == QFileDevice::NoError;
        const QString error = ok ? QString() : m_file.errorString();
        m_file.close();
        return error;
    }

private:
    // ISO dates and plain decimal numbers: every spreadsheet program reads them whatever its locale.
    static QString text(const QVariant& value, bool isDate)
    {
        if (value.isNull())
            return {};
        // Numbers are returned before `neutralised` is reached, so a negative number never gets an
        // apostrophe.
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return db::formatNumber(value.toDouble());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toString();
        default:
            break;
        }
        // A date stored as text in its ISO form goes out as it is, without being parsed.
        if (isDate && value.typeId() == QMetaType::QString) {
            const QString stored = value.toString();
            if (isIsoMoment(stored))
                return stored.endsWith(QLatin1String(" 00:00:00")) ? stored.left(10) : stored;
        }
        const QDateTime moment = momentOf(value, isDate);
        if (moment.isValid()) {
            // Parsed moments follow the same rule: midnight gives the ISO date alone, anything
            // else whole seconds, with milliseconds dropped.
            return moment.time() == QTime(0, 0) ? moment.date().toString(Qt::ISODate)
                                                : moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        return neutralised(value.toString().trimmed());
    }

    // A typed text such as "=HYPERLINK(…)" would become a live formula when the file is opened in
    // a spreadsheet program; a leading apostrophe keeps it text there. Numbers never get one.
    static QString neutralised(const QString& text)
    {
        static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
        if (!text.isEmpty() && kFormulaStarts.contains(text.front()))
            return QLatin1Char('\'') + text;
        return text;
    }

    // "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss", digits where the form has them (written as they
    // stand, a day that is none included, as it would be as text).
    static bool isIsoMoment(const QString& text)
    {
        static const QString form = QStringLiteral("0000-00-00 00:00:00");
        if (text.size() != 10 && text.size() != 19)
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar expected = form.at(i);
            // `isDigit` also accepts non-ASCII digits, so the `> '9'` test keeps only ASCII ones;
            // every other position must match the form exactly, so a 'T' between date and time
            // fails.
            if (expected == QLatin1Char('0') ? !text.at(i).isDigit() || text.at(i).unicode() > '9'
                                             : text.at(i) != expected)
                return false;
        }
        return true;
    }

    void appendField(const QString& field)
    {
        bool quote = false;
        for (const QChar c : field) {
            // Fields holding a quote, comma, CR or LF are wrapped in quotes with inner quotes
            // doubled, so a"b becomes "a""b".
            if (c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                quote = true;
                break;
            }
        }
        if (!quote) {
            m_buffer += field.toUtf8();
            return;
        }
        QString quoted = field;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        m_buffer += '"' + quoted.toUtf8() + '"';
    }

    void endLine()
    {
        m_buffer += "\r\n";
        // The buffer goes to the file once it reaches 65536 bytes; smaller remainders wait for
        // `finish`.
        if (m_buffer.size() >= 1 << 16) {
            m_file.write(m_buffer);
            m_buffer.clear();
        }
    }

    void writeLine(const QStringList& fields)
    {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                m_buffer += ',';
            appendField(fields.at(i));
        }
        endLine();
    }

    QFile m_file;
    QList<Column> m_columns;
    QByteArray m_buffer;
};

// Spreads rows over sheets, each opened with the titles in row 1; `m_row` is the row within the
// current sheet and `m_written` counts data rows across all sheets.
class XlsxWriter final : public Writer
{
public:
    XlsxWriter(const QString& path, const QList<Column>& columns) : m_file(path), m_columns(columns) {}
    bool isOpen() const { return m_file.isOpen(); }
    QString openError() const { return m_file.errorString(); }

    void writeTitles(const QStringList& titles) override
    {
        m_titles = titles;
        addSheet();
    }

    void writeRow(const QVariantList& values) override
    {
        // `addSheet` leaves `m_row` at 1, so each sheet holds the title row plus `kRowsPerSheet`
        // data rows: with 3, rows 2 to 4 are written, then 4 > 3 starts a new sheet. `writeTitles`
        // must come first, since it adds the first sheet.
        if (m_row > kRowsPerSheet)
            addSheet();
        m_file.beginRow(++m_row);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            const int column = int(i);
            // A null value leaves its cell empty.
            if (value.isNull())
                continue;
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                // Listed integer types are written as integers; other numeric types go through
                // `db::isNumeric` as doubles.
                m_file.addInteger(column, value.toLongLong());
                continue;
            default:
                break;
            }
            if (db::isNumeric(value)) {
                // NaN and infinities leave the cell empty.
                if (const double number = value.toDouble(); std::isfinite(number))
                    m_file.addNumber(column, number);
                continue;
            }
            if (writeMoment(column, value, m_columns.at(i).isDate))
                continue;
            const QString text = value.toString().trimmed();
            // Over-long text is cut to `kLongestText` and still written, but only the first such
            // row is reported; its row number counts data rows from 1 across sheets.
            if (text.size() > XlsxFile::kLongestText && m_error.isEmpty())
                m_error = tr("第 %1 行的文字超过 %2 个字符，电子表格无法容纳").arg(m_written + 1).arg(XlsxFile::kLongestText);
            m_file.addText(column, text.left(XlsxFile::kLongestText).toUtf8());
        }
        m_file.endRow();
        ++m_written;
    }

    QString finish() override
    {
        const QString closed = m_file.finish();
        // A text-length error takes precedence over the file's own closing error, so the export
        // fails.
        return m_error.isEmpty() ? closed : m_error;
    }

private:
    void addSheet()
    {
        m_file.addSheet();
        m_row = 1;
        m_file.beginRow(1);
        for (qsizetype i = 0; i < m_titles.size(); ++i)
            m_file.addText(int(i), m_titles.at(i).toUtf8(), XlsxFile::Style::Title);
        m_file.endRow();
    }

    // A date as Excel's day number, a date without its time in the date style.
    bool writeMoment(int column, const QVariant& value, bool isDate)
    {
        // Returns false when the value is no moment, so `writeRow` writes it as text.
        qint64 day = 0;
        qint64 msecs = 0;
        if (isDate && value.typeId() == QMetaType::QString) {
            // The stored ISO forms, read without the general date parser.
            const QString text = value.toString();
            // Text in one of the stored ISO forms is read directly; any other text falls back to
            // `momentOf`.
            if (!isoMoment(text, &day, &msecs)) {
                const QDateTime moment = momentOf(value, isDate);
                if (!moment.isValid())
                    return false;
                day = moment.date().toJulianDay();
                msecs = moment.time().msecsSinceStartOfDay();
            }
        } else {
            const QDateTime moment = momentOf(value, isDate);
            if (!moment.isValid())
                return false;
            day = moment.date().toJulianDay();
            msecs = moment.time().msecsSinceStartOfDay();
        }
        // A zero time of day selects the date style and anything else the style with time.
        m_file.addNumber(column, XlsxFile::serial(day, msecs),
                         msecs == 0 ? XlsxFile::Style::Date : XlsxFile::Style::Moment);
        return true;
    }

    // "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss" naming a real day and time.
    static bool isoMoment(const QString& text, qint64* day, qint64* msecs)
    {
        // Only the two ISO lengths are handed to `db::readStoredMoment`.
        if (text.size() != 10 && text.size() != 19)
            return false;
        const QByteArray bytes = text.toLatin1();
        return db::readStoredMoment(bytes.constData(), bytes.size(), day, msecs);
    }

    XlsxFile m_file;
    QList<Column> m_columns;
    QStringList m_titles;
    qint64 m_row = 0;
    qint64 m_written = 0;
    QString m_error;
};

// Hands rows to `inner` on a thread of its own in batches, so the rows are turned into text
// while the next ones are read.
class BesideWriter final : public Writer
{
public:
    explicit BesideWriter(std::unique_ptr<Writer> inner) : m_inner(std::move(inner)) {}
    // Waits for a running batch, so the worker never touches `m_inner` or `m_writing` after they
    // are destroyed.
    ~BesideWriter() override { awaitBatch(); }

    // Written on the caller's thread; `exportTable` calls it before any row, so no batch is
    // running yet.
    void writeTitles(const QStringList& titles) override { m_inner->writeTitles(titles); }

    void writeRow(const QVariantList& values) override
    {
        m_batch.append(values);
        // With `kBatchRows` at 2000, the 2000th row hands rows 1 to 2000 over, and reading goes on
        // while they are written.
        if (m_batch.size() >= kBatchRows)
            handOver();
    }

    QString finish() override
    {
        // Hands over the remaining batch, which may be empty, and waits for it, so every row
        // reaches the inner writer before it closes the file.
        handOver();
        awaitBatch();
        return m_inner->finish();
    }

private:
    static constexpr qsizetype kBatchRows = 2000;

    void handOver()
    {
        // Only one batch runs at a time, so the inner writer is never called from two threads at
        // once and `m_writing` is free to replace; `get` rethrows anything the worker threw.
        awaitBatch();
        m_writing = std::move(m_batch);
        m_batch = {};
        // The worker reads `m_writing` through `this`; the caller thread leaves it alone until
        // `awaitBatch` returns.
        m_running = std::async(std::launch::async, [this] {
            for (const QVariantList& row : std::as_const(m_writing))
                m_inner->writeRow(row);
        });
    }
    void awaitBatch()
    {
        if (m_running.valid())
            m_running.get();
    }

    std::unique_ptr<Writer> m_inner;
    QList<QVariantList> m_batch;
    QList<QVariantList> m_writing;
    std::future<void> m_running;
};

// ---- reading ----

// Reads the selection forward only, streamed: the PostgreSQL driver hands a forward-only result
// over row by row, so memory stays flat without pages. It reads on a connection of its own there,
// since any other statement on the same connection would end the stream early.
class SelectionReader
{
public:
    SelectionReader(const db::Connection& connection, const db::Selection& selection,
                    const QList<Column>& columns)
        : m_selection(selection), m_columns(columns)
    {
        // On PostgreSQL a second connection to the same database is opened; with other backends
        // the given connection is used and must outlive the reader.
        if (connection.dialect().backend() == db::Backend::Postgresql)
            m_own.emplace(db::Connection::open(connection.location(), connection.databaseName()));
        m_connection = m_own ? &*m_own : &connection;
    }

    qint64 total() const
    {
        // Counts by wrapping the selection as a subquery with the same parameters and no ORDER BY;
        // on PostgreSQL this runs on the reader's own connection before `read`.
        return db::scalar(*m_connection,
                          QStringLiteral("SELECT count(*) FROM (") + m_selection.sql +
                              QStringLiteral(") AS exported"),
                          m_selection.params)
            .toLongLong();
    }

    // Calls `row` for each row in order; stops when it returns false. Throws DbError.
    void read(const std::function<bool(const QVariantList&)>& row)
    {
        const QString order =
            m_selection.orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + m_selection.orderBy;
        db::Query query(*m_connection, m_selection.sql + order);
        query.bindAll(m_selection.params);
        query.exec();
        // Column positions are looked up by name once; a name missing from the result gives -1,
        // which yields a null value in every row.
        const QList<int> positions = positionsIn(query.raw().record());
        QVariantList values;
        while (query.next()) {
            // `values` is reused for each row, so a callback that keeps a row must copy it, as
            // `BesideWriter`'s append does.
            values.clear();
            for (int position : positions)
                values << (position < 0 ? QVariant() : query.value(position));
            if (!row(values))
                return;
        }
    }

private:
    QList<int> positionsIn(const QSqlRecord& record) const
    {
        QList<int> positions;
        for (const Column& column : m_columns)
            positions << record.indexOf(column.name);
        return positions;
    }

    std::optional<db::Connection> m_own;
    const db::Connection* m_connection = nullptr;
    db::Selection m_selection;
    QList<Column> m_columns;
};

// The temporary name the file is written under until it is complete.
QString partialName(const QString& path)
{
    const QFileInfo info(path);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
}

} // namespace

Result exportTable(const Source& source, const QList<Column>& columns, Format format, const QString& path,
                   const Progress& progress)
{
    Result result;
    const QString partial = partialName(path);
    // Clears a leftover from an earlier attempt by this process id.
    QFile::remove(partial);

    std::unique_ptr<Writer> writer;
    if (format == Format::Csv) {
        auto csv = std::make_unique<CsvWriter>(partial, columns);
        if (!csv->isOpen()) {
            result.error = tr("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), csv->openError());
            return result;
        }
        // Only CSV is written on a worker thread; XLSX is written on the caller's thread.
        writer = std::make_unique<BesideWriter>(std::move(csv));
    } else {
        auto xlsx = std::make_unique<XlsxWriter>(partial, columns);
        if (!xlsx->isOpen()) {
            result.error = tr("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), xlsx->openError());
            return result;
        }
        writer = std::move(xlsx);
    }

    QStringList titles;
    for (const Column& column : columns)
        titles << column.title;
    writer->writeTitles(titles);

    auto writeRow = [&](const QVariantList& values, qint64 total) {
        writer->writeRow(values);
        ++result.rows;
        // Progress is asked every 1000th row; false cancels, with the row that triggered it
        // already written.
        if (progress && result.rows % 1000 == 0 && !progress(result.rows, total)) {
            result.cancelled = true;
            return false;
        }
        return true;
    };

    try {
        if (source.connection) {
            SelectionReader reader(*source.connection, source.selection, columns);
            // The extra count query runs only when progress is wanted; `progress(0, total)` lets
            // the caller cancel before any row is read.
            const qint64 total = progress ? reader.total() : 0;
            if (progress && !progress(0, total))
                result.cancelled = true;
            else
                reader.read([&](const QVariantList& values) { return writeRow(values, total); });
        } else {
            const qint64 total = source.rows.size();
            for (const QVariantList& values : source.rows) {
                if (!writeRow(values, total))
                    break;
            }
        }
    } catch (const db::Error& failure) {
        // Errors from counting or reading are recorded, and the writer is still finished below.
        result.error = failure.message();
    }

    // `finish` runs even after an error or cancellation, so the worker is joined and the file
    // closed before it is removed or renamed.
    const QString closing = writer->finish();
    writer.reset();
    // An earlier error takes precedence over a closing error.
    if (result.error.isEmpty() && !closing.isEmpty())
        result.error = tr("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), closing);
    if (!result.ok()) {
        QFile::remove(partial);
        return result;
    }
    // An existing target is removed first, because `QFile::rename` does not overwrite an existing
    // file.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        result.error = tr("无法替换文件 %1").arg(QDir::toNativeSeparators(path));
        return result;
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        result.error = tr("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
        return result;
    }
    // A final call reports completion with the row count as total; its return value is ignored.
    if (progress)
        progress(result.rows, result.rows);
    return result;
}

} // namespace cropdesk::exporting
