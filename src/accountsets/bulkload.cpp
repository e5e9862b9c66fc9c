#include "accountsets/bulkload.h"

#include "accountsets/driverhandle.h"
#include "accountsets/filecheck.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QtEndian>
#include <QDate>
#include <QHash>
#include <QScopeGuard>
#include <QSqlDriver>
#include <bit>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>
#include <optional>
#include <mutex>
#include <future>
#include <deque>
#include <condition_variable>
#include <string_view>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace cropdesk::accountsets {

namespace {

const QString kAttached = QStringLiteral("backup_file");
// Rows between progress reports, and bytes handed to the server at once.
constexpr int kReportRows = 5000;
constexpr qsizetype kCopyChunk = 1 << 20;
constexpr int kAttachedSlice = 100000;

QString columnList(const schema::Table& table)
{
    QStringList columns{db::Dialect::rowKey()};
    for (const schema::Column& column : table.columns)
        columns << QLatin1Char('"') + column.name + QLatin1Char('"');
    return columns.join(QLatin1Char(','));
}

PGconn* serverConnection(const db::Connection& connection)
{
    return driverHandle<PGconn>(connection);
}

// A text in COPY's text format: backslash, tab and line ends escaped, the runs between them
// appended whole.
void appendText(QByteArray& line, const char* text, qsizetype size)
{
    const char* run = text;
    const char* const end = text + size;
    for (const char* c = text; c < end; ++c) {
        const char* escape = nullptr;
        switch (*c) {
        case '\\':
            escape = "\\\\";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        default:
            continue;
        }
        line.append(run, c - run);
        line.append(escape, 2);
        run = c + 1;
    }
    line.append(run, end - run);
}

// A value of the file in COPY's text format, as its stored type has it.
void appendField(QByteArray& line, sqlite3_stmt* row, int index)
{
    switch (sqlite3_column_type(row, index)) {
    case SQLITE_NULL:
        line.append("\\N", 2);
        return;
    case SQLITE_INTEGER:
        db::appendShortest(line, sqlite3_column_int64(row, index));
        return;
    case SQLITE_FLOAT:
        db::appendShortest(line, sqlite3_column_double(row, index));
        return;
    case SQLITE_BLOB: {
        // bytea's hex form, its backslash escaped for COPY.
        line.append("\\\\x", 3);
        const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(sqlite3_column_blob(row, index)),
                                                         sqlite3_column_bytes(row, index));
        line += bytes.toHex();
        return;
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, index));
        appendText(line, text, sqlite3_column_bytes(row, index));
        return;
    }
    }
}

QString serverError(PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// Reads the server's last results of a COPY, so the connection is ready again; throws the first
// failure, the copy's own or the server's.
void endCopy(PGconn* server, QString failure, const QString& statement)
{
    while (PGresult* result = PQgetResult(server)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && failure.isEmpty())
            failure = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    if (!failure.isEmpty())
        throw db::DbError(failure, statement);
}

sqlite3* fileConnection(const db::Connection& connection)
{
    return driverHandle<sqlite3>(connection);
}

// A field of COPY's text format as its bytes: the escapes undone.
QByteArray unescaped(const char* begin, const char* end)
{
    QByteArray bytes;
    bytes.reserve(end - begin);
    for (const char* c = begin; c < end; ++c) {
        if (*c != '\\' || c + 1 == end) {
            bytes += *c;
            continue;
        }
        ++c;
        switch (*c) {
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'v': bytes += '\v'; break;
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && c + 1 < end && std::isxdigit(static_cast<unsigned char>(c[1]))) {
                value = value * 16 + QByteArray(1, *++c).toInt(nullptr, 16);
                ++digits;
            }
            bytes += char(value);
            break;
        }
        default:
            if (*c >= '0' && *c <= '7') {
                int value = *c - '0';
                for (int digits = 1; digits < 3 && c + 1 < end && c[1] >= '0' && c[1] <= '7'; ++digits)
                    value = value * 8 + (*++c - '0');
                bytes += char(value);
            } else {
                bytes += *c;
            }
        }
    }
    return bytes;
}

class FileInsert
{
public:
    FileInsert(sqlite3* file, const QString& sql) : m_file(file)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(file, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(file)), sql);
    }
    ~FileInsert() { sqlite3_finalize(m_statement); }
    FileInsert(const FileInsert&) = delete;
    FileInsert& operator=(const FileInsert&) = delete;

    sqlite3_stmt* statement() const { return m_statement; }
    void step()
    {
        const int done = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (done != SQLITE_DONE)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(m_file)));
    }

private:
    sqlite3* m_file;
    sqlite3_stmt* m_statement = nullptr;
};

// A number of a COPY field; throws DbError for a field that is none.
template<typename Number>
Number numberField(const char* begin, const char* end)
{
    Number value{};
    const auto read = std::from_chars(begin, end, value);
    if (read.ec != std::errc() || read.ptr != end)
        throw db::DbError(QStringLiteral("无法读取数字 %1").arg(QString::fromUtf8(begin, end - begin)));
    return value;
}

// A value of the server's COPY output as the file will hold it, on its way to the insert.
struct Value
{
    enum class Kind : quint8
    {
        Null,
        Integer,
        Real,
        Text,
        Blob,
    };
    Kind kind = Kind::Null;
    qint64 integer = 0; // the number, or where the bytes of a text or blob start in the batch
    double real = 0;
    qint64 size = 0;
};

// Rows parsed from the COPY stream, handed from the reading thread to the writing one.
struct Batch
{
    std::vector<Value> values; // the row width per row
    QByteArray bytes;
    qint64 rows = 0;

    void addBytes(Value::Kind kind, const char* begin, qint64 size)
    {
        values.push_back({kind, bytes.size(), 0, size});
        bytes.append(begin, size);
    }
};

// Field [begin, end) of a COPY line as the value its column type keeps, into `batch` and `hash`;
// `scratch` holds a field whose escapes had to be undone.
void parseField(Batch& batch, const char* begin, const char* end, schema::ColumnType type, QByteArray& scratch,
                TableHash& hash)
{
    if (end - begin == 2 && begin[0] == '\\' && begin[1] == 'N') {
        batch.values.push_back({});
        hash.addNull();
        return;
    }
    // Only a field with a backslash has escapes; any other is used where it lies.
    if (type == schema::ColumnType::Image || std::memchr(begin, '\\', size_t(end - begin))) {
        scratch = unescaped(begin, end);
        begin = scratch.constData();
        end = begin + scratch.size();
    }
    switch (type) {
    case schema::ColumnType::Float: {
        const double value = numberField<double>(begin, end);
        batch.values.push_back({Value::Kind::Real, 0, value, 0});
        // As SQLite gives it back: NaN is kept as NULL, and -0 as the whole number 0.
        if (std::isnan(value))
            hash.addNull();
        else
            hash.addReal(value == 0 ? 0.0 : value);
        return;
    }
    case schema::ColumnType::Integer:
    case schema::ColumnType::Identity: {
        const qint64 value = numberField<qint64>(begin, end);
        batch.values.push_back({Value::Kind::Integer, value, 0, 0});
        hash.addInteger(value);
        return;
    }
    case schema::ColumnType::Image: {
        // bytea in the server's output form, hex or escaped, whichever the session uses.
        size_t size = 0;
        unsigned char* picture = PQunescapeBytea(reinterpret_cast<const unsigned char*>(scratch.constData()), &size);
        if (!picture)
            throw db::DbError(QStringLiteral("无法读取图片数据"));
        batch.addBytes(Value::Kind::Blob, reinterpret_cast<const char*>(picture), qint64(size));
        hash.addBlob(picture, qint64(size));
        PQfreemem(picture);
        return;
    }
    case schema::ColumnType::DateTime: {
        // The stored forms: a date where it has no time.
        static constexpr std::string_view kMidnight = " 00:00:00";
        const std::string_view moment(begin, size_t(end - begin));
        const size_t length = moment.size() == 19 && moment.substr(10) == kMidnight ? 10 : std::min<size_t>(moment.size(), 19);
        batch.addBytes(Value::Kind::Text, begin, qint64(length));
        hash.addText(begin, qint64(length));
        return;
    }
    case schema::ColumnType::Text:
        batch.addBytes(Value::Kind::Text, begin, end - begin);
        hash.addText(begin, end - begin);
        return;
    }
}

// Binds parameter `index` (1-based) to a parsed value.
void bindValue(sqlite3_stmt* statement, int index, const Value& value, const Batch& batch)
{
    switch (value.kind) {
    case Value::Kind::Null:
        sqlite3_bind_null(statement, index);
        return;
    case Value::Kind::Integer:
        sqlite3_bind_int64(statement, index, value.integer);
        return;
    case Value::Kind::Real:
        sqlite3_bind_double(statement, index, value.real);
        return;
    case Value::Kind::Text:
        sqlite3_bind_text(statement, index, batch.bytes.constData() + value.integer, int(value.size), SQLITE_STATIC);
        return;
    case Value::Kind::Blob:
        sqlite3_bind_blob(statement, index, batch.bytes.constData() + value.integer, int(value.size), SQLITE_STATIC);
        return;
    }
}

// The reading thread's side of a copy out: batches waiting for the writer, at most a few.
class Pipe
{
public:
    // False when the writer has stopped and wants nothing more.
    bool put(Batch&& batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting.size() < kWaiting || m_stopped; });
        if (m_stopped)
            return false;
        m_waiting.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // The next batch, or nothing once the reader has closed and every batch is taken.
    std::optional<Batch> take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_closed; });
        if (m_waiting.empty())
            return std::nullopt;
        Batch batch = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_changed.notify_all();
        return batch;
    }
    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    static constexpr size_t kWaiting = 4;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_waiting;
    bool m_closed = false;
    bool m_stopped = false;
};

// A server column type the binary COPY format is written for.
enum class Wire
{
    Int2,
    Int4,
    Int8,
    Float4,
    Float8,
    Timestamp,
    Date,
    Text,
    Bytes,
};

std::optional<Wire> wireOf(const QString& type)
{
    static const QHash<QString, Wire> known{
        {QStringLiteral("smallint"), Wire::Int2},
        {QStringLiteral("integer"), Wire::Int4},
        {QStringLiteral("bigint"), Wire::Int8},
        {QStringLiteral("real"), Wire::Float4},
        {QStringLiteral("double precision"), Wire::Float8},
        {QStringLiteral("timestamp without time zone"), Wire::Timestamp},
        {QStringLiteral("date"), Wire::Date},
        {QStringLiteral("character varying"), Wire::Text},
        {QStringLiteral("character"), Wire::Text},
        {QStringLiteral("text"), Wire::Text},
        {QStringLiteral("bytea"), Wire::Bytes},
    };
    const auto found = known.constFind(type);
    return found == known.constEnd() ? std::nullopt : std::optional<Wire>(*found);
}

template<typename Number>
void appendBigEndian(QByteArray& out, Number value)
{
    const auto bits = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
}

// A stored date or moment as its day since 2000-01-01 and microseconds into that day.
bool momentOf(const unsigned char* text, int size, qint64* day, qint64* micros)
{
    qint64 julianDay = 0;
    qint64 msecs = 0;
    if (!db::readStoredMoment(reinterpret_cast<const char*>(text), size, &julianDay, &msecs))
        return false;
    *day = julianDay - QDate(2000, 1, 1).toJulianDay();
    *micros = msecs * 1000;
    return true;
}

// Field `index` of the file's row in COPY's binary form for a column of type `wire`; false for a
// value the column cannot take (a file the checks refuse).
bool appendBinary(QByteArray& out, sqlite3_stmt* row, int index, Wire wire)
{
    const int type = sqlite3_column_type(row, index);
    if (type == SQLITE_NULL) {
        appendBigEndian(out, qint32(-1));
        return true;
    }
    switch (wire) {
    case Wire::Int2:
    case Wire::Int4:
    case Wire::Int8: {
        if (type != SQLITE_INTEGER)
            return false;
        const qint64 value = sqlite3_column_int64(row, index);
        if (wire == Wire::Int8) {
            appendBigEndian(out, qint32(8));
            appendBigEndian(out, value);
        } else if (wire == Wire::Int4) {
            if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
                return false;
            appendBigEndian(out, qint32(4));
            appendBigEndian(out, qint32(value));
        } else {
            if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
                return false;
            appendBigEndian(out, qint32(2));
            appendBigEndian(out, qint16(value));
        }
        return true;
    }
    case Wire::Float4:
    case Wire::Float8: {
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
            return false;
        const double value = sqlite3_column_double(row, index);
        if (wire == Wire::Float8) {
            appendBigEndian(out, qint32(8));
            appendBigEndian(out, std::bit_cast<quint64>(value));
        } else {
            appendBigEndian(out, qint32(4));
            appendBigEndian(out, std::bit_cast<quint32>(float(value)));
        }
        return true;
    }
    case Wire::Timestamp:
    case Wire::Date: {
        qint64 day = 0;
        qint64 micros = 0;
        if (type != SQLITE_TEXT ||
            !momentOf(sqlite3_column_text(row, index), sqlite3_column_bytes(row, index), &day, &micros))
            return false;
        if (wire == Wire::Date) {
            appendBigEndian(out, qint32(4));
            appendBigEndian(out, qint32(day));
        } else {
            appendBigEndian(out, qint32(8));
            appendBigEndian(out, day * 86400 * qint64(1000000) + micros);
        }
        return true;
    }
    case Wire::Text: {
        if (type != SQLITE_TEXT)
            return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, index));
        const int size = sqlite3_column_bytes(row, index);
        appendBigEndian(out, qint32(size));
        out.append(text, size);
        return true;
    }
    case Wire::Bytes: {
        if (type != SQLITE_BLOB)
            return false;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, index));
        const int size = sqlite3_column_bytes(row, index);
        appendBigEndian(out, qint32(size));
        out.append(bytes, size);
        return true;
    }
    }
    return false;
}

// The server's column types of `table` as the binary COPY form writes them, or nothing for a
// table with a column of another type.
std::optional<QList<Wire>> wiresOf(const db::Connection& to, const schema::Table& table)
{
    db::Query types(to, QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL) FROM pg_attribute a "
                                         "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped"));
    types.bindAll({table.name}).exec();
    QHash<QString, QString> typeOf;
    while (types.next())
        typeOf.insert(types.value(0).toString(), types.value(1).toString());
    QList<Wire> wires;
    QStringList names{db::Dialect::rowKey()};
    for (const schema::Column& column : table.columns)
        names << column.name;
    for (const QString& name : names) {
        const std::optional<Wire> wire = wireOf(typeOf.value(name));
        if (!wire)
            return std::nullopt;
        wires << *wire;
    }
    return wires;
}

} // namespace

BulkLoad::BulkLoad(const db::Connection& file, const QString& path, const db::Connection& to)
    : m_file(file), m_to(to)
{
    if (to.dialect().backend() == db::Backend::Sqlite) {
        db::execute(to, QStringLiteral("ATTACH DATABASE ? AS %1").arg(kAttached), {path});
        m_attached = true;
    }
}

BulkLoad::~BulkLoad()
{
    if (!m_attached)
        return;
    try {
        db::execute(m_to, QStringLiteral("DETACH DATABASE %1").arg(kAttached));
    } catch (const db::Error& error) {
        qWarning("could not detach the backup file: %s", qPrintable(error.message()));
    }
}

void BulkLoad::empty(const QList<schema::Table>& tables)
{
    if (m_attached) {
        for (const schema::Table& table : tables)
            db::execute(m_to, QStringLiteral("DELETE FROM %1").arg(table.name));
        return;
    }
    QStringList names;
    for (const schema::Table& table : tables)
        names << table.name;
    // TRUNCATE leaves no dead rows for the new ones to be filed among; it waits for every other
    // session's lock on the tables, which a restore must not do for long.
    db::execute(m_to, QStringLiteral("SET LOCAL lock_timeout = '10s'"));
    db::execute(m_to, QStringLiteral("TRUNCATE ") + names.join(QStringLiteral(", ")));
    // An index built once over all its rows takes a fraction of the time of one kept up row by row.
    const QString indexes = QStringLiteral(
        "SELECT 'ALTER TABLE ' || c.conrelid::regclass || ' DROP CONSTRAINT ' || quote_ident(c.conname), "
        "'ALTER TABLE ' || c.conrelid::regclass || ' ADD CONSTRAINT ' || quote_ident(c.conname) || ' ' || "
        "pg_get_constraintdef(c.oid) "
        "FROM pg_constraint c WHERE c.conrelid = to_regclass(?) AND c.contype IN ('p', 'u') "
        "UNION ALL "
        "SELECT 'DROP INDEX ' || i.indexrelid::regclass, pg_get_indexdef(i.indexrelid) "
        "FROM pg_index i WHERE i.indrelid = to_regclass(?) AND NOT EXISTS "
        "(SELECT 1 FROM pg_constraint c WHERE c.conrelid = i.indrelid AND c.conindid = i.indexrelid)");
    for (const schema::Table& table : tables) {
        db::Query found(m_to, indexes);
        found.bindAll({table.name, table.name}).exec();
        QStringList drops;
        QStringList& rebuild = m_rebuild[table.name];
        while (found.next()) {
            drops << found.value(0).toString();
            rebuild << found.value(1).toString();
        }
        for (const QString& drop : drops)
            db::execute(m_to, drop);
    }
}

qint64 BulkLoad::load(const schema::Table& table, const RowsCopied& copied)
{
    const qint64 rows = m_attached ? attachedInsert(table, copied) : copyIn(table, copied);
    for (const QString& statement : m_rebuild.take(table.name))
        db::execute(m_to, statement);
    if (copied)
        copied(rows);
    return rows;
}

bool BulkLoad::sameColumns(const schema::Table& table) const
{
    const auto columns = [&](const QString& schema) {
        db::Query names(m_to, QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"));
        names.bindAll({table.name, schema}).exec();
        QStringList found;
        while (names.next())
            found << names.value(0).toString();
        return found;
    };
    return columns(QStringLiteral("main")) == columns(kAttached);
}

qint64 BulkLoad::attachedInsert(const schema::Table& table, const RowsCopied& copied)
{
    // The same columns in the same order: SQLite copies the stored records and index entries as
    // they are, without taking a row apart.
    if (sameColumns(table)) {
        const QString sql = QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(table.name, kAttached);
        QSqlQuery insert(m_to.handle());
        if (!insert.exec(sql))
            throw db::DbError(insert.lastError(), sql);
        return insert.numRowsAffected();
    }
    // Otherwise by name, in slices by key, so that progress is reported (and shown) between them.
    const QString key = db::Dialect::rowKey();
    const QString columns = columnList(table);
    const QString sql = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1 WHERE %4 > ? ORDER BY %4 LIMIT %5")
                            .arg(table.name, columns, kAttached, key)
                            .arg(kAttachedSlice);
    const QString last = QStringLiteral("SELECT max(%1) FROM main.%2").arg(key, table.name);
    QSqlQuery insert(m_to.handle());
    if (!insert.prepare(sql))
        throw db::DbError(insert.lastError(), sql);
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 rows = 0;
    for (;;) {
        insert.bindValue(0, after);
        if (!insert.exec())
            throw db::DbError(insert.lastError(), sql);
        const int written = insert.numRowsAffected();
        rows += written;
        if (written < kAttachedSlice)
            return rows;
        after = db::scalar(m_to, last).toLongLong();
        if (copied)
            copied(rows);
    }
}

qint64 BulkLoad::copyIn(const schema::Table& table, const RowsCopied& copied)
{
    PGconn* server = serverConnection(m_to);
    // COPY's binary form spares the server reading numbers and dates from text; a column of a
    // type it is not written for here takes the text form.
    const std::optional<QList<Wire>> wires = wiresOf(m_to, table);
    const QString statement = QStringLiteral("COPY %1 (%2) FROM STDIN%3")
                                  .arg(table.name, columnList(table),
                                       wires ? QStringLiteral(" (FORMAT binary)") : QString());
    PGresult* started = PQexec(server, statement.toUtf8().constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        throw db::DbError(serverError(server), statement);

    // The file's rows through SQLite's own interface: no value is made a QVariant on the way.
    const QByteArray select = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(columnList(table), table.name, db::Dialect::rowKey())
                                  .toUtf8();
    sqlite3* file = fileConnection(m_file);
    sqlite3_stmt* source = nullptr;
    QString failure;
    qint64 rows = 0;
    if (sqlite3_prepare_v2(file, select.constData(), int(select.size()), &source, nullptr) != SQLITE_OK) {
        failure = QString::fromUtf8(sqlite3_errmsg(file));
    } else {
        QByteArray chunk;
        chunk.reserve(kCopyChunk + 4096);
        const int width = int(table.columns.size()) + 1;
        if (wires) {
            chunk.append("PGCOPY\n\377\r\n\0", 11);
            appendBigEndian(chunk, qint32(0));
            appendBigEndian(chunk, qint32(0));
        }
        int stepped = SQLITE_ROW;
        while ((stepped = sqlite3_step(source)) == SQLITE_ROW) {
            if (wires) {
                appendBigEndian(chunk, qint16(width));
                for (int i = 0; i < width && failure.isEmpty(); ++i) {
                    if (!appendBinary(chunk, source, i, wires->at(i)))
                        failure = QStringLiteral("数据表 %1 行号 %2 的值不能写入").arg(table.name).arg(sqlite3_column_int64(source, 0));
                }
                if (!failure.isEmpty())
                    break;
            } else {
                for (int i = 0; i < width; ++i) {
                    if (i > 0)
                        chunk += '\t';
                    appendField(chunk, source, i);
                }
                chunk += '\n';
            }
            ++rows;
            if (chunk.size() >= kCopyChunk) {
                if (PQputCopyData(server, chunk.constData(), int(chunk.size())) != 1) {
                    failure = serverError(server);
                    break;
                }
                chunk.clear();
            }
            if (copied && rows % kReportRows == 0)
                copied(rows);
        }
        if (failure.isEmpty() && stepped != SQLITE_DONE)
            failure = QString::fromUtf8(sqlite3_errmsg(file));
        if (failure.isEmpty() && wires)
            appendBigEndian(chunk, qint16(-1));
        if (failure.isEmpty() && !chunk.isEmpty() && PQputCopyData(server, chunk.constData(), int(chunk.size())) != 1)
            failure = serverError(server);
    }
    sqlite3_finalize(source);
    // A failure ends the copy with an error, so that the server takes none of its rows.
    const QByteArray reason = failure.toUtf8();
    if (PQputCopyEnd(server, failure.isEmpty() ? nullptr : reason.constData()) != 1 && failure.isEmpty())
        failure = serverError(server);
    endCopy(server, failure, statement);
    return rows;
}

qint64 copyOut(const db::Connection& from, const db::Connection& file, const schema::Table& table,
               TableHash& hash, const RowsCopied& copied)
{
    PGconn* server = serverConnection(from);
    const QString columns = columnList(table);
    FileInsert insert(fileConnection(file),
                      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table.name, columns,
                               QStringList(table.columns.size() + 1, QStringLiteral("?")).join(QLatin1Char(','))));
    const QString statement = QStringLiteral("COPY (SELECT %1 FROM %2 ORDER BY %3) TO STDOUT")
                                  .arg(columns, table.name, db::Dialect::rowKey());
    PGresult* started = PQexec(server, statement.toUtf8().constData());
    const bool copying = PQresultStatus(started) == PGRES_COPY_OUT;
    PQclear(started);
    if (!copying)
        throw db::DbError(serverError(server), statement);

    // The server's lines are read and parsed on a thread of their own while this one writes the
    // rows parsed before them into the file.
    const int width = int(table.columns.size()) + 1;
    Pipe pipe;
    auto reading = std::async(std::launch::async, [&]() -> QString {
        QString failure;
        QByteArray scratch;
        Batch batch;
        bool wanted = true;
        for (;;) {
            char* line = nullptr;
            const int size = PQgetCopyData(server, &line, 0);
            if (size == -1)
                break;
            if (size < 0) {
                failure = serverError(server);
                break;
            }
            try {
                const char* end = line + size;
                if (end > line && end[-1] == '\n')
                    --end;
                const char* field = line;
                for (int i = 0; i < width; ++i) {
                    const char* stop = static_cast<const char*>(std::memchr(field, '\t', end - field));
                    if (!stop)
                        stop = end;
                    if (i == 0) {
                        const qint64 key = numberField<qint64>(field, stop);
                        batch.values.push_back({Value::Kind::Integer, key, 0, 0});
                        hash.addInteger(key);
                    } else {
                        parseField(batch, field, stop, table.columns.at(i - 1).type, scratch, hash);
                    }
                    field = stop < end ? stop + 1 : end;
                }
                hash.endRow();
                ++batch.rows;
            } catch (const db::Error& error) {
                failure = error.message();
            }
            PQfreemem(line);
            if (!failure.isEmpty())
                break;
            if (batch.rows == kReportRows) {
                wanted = pipe.put(std::move(batch));
                batch = Batch();
                if (!wanted)
                    break;
            }
        }
        if (failure.isEmpty() && wanted && batch.rows > 0)
            pipe.put(std::move(batch));
        pipe.close();
        // Whatever the server still sends is read, so that the connection is ready again.
        if (!failure.isEmpty() || !wanted) {
            char* rest = nullptr;
            while (PQgetCopyData(server, &rest, 0) > 0)
                PQfreemem(rest);
        }
        return failure;
    });
    // However this ends, a reader waiting to hand over a batch is let go before it is awaited.
    const auto releaseReader = qScopeGuard([&] { pipe.stop(); });

    qint64 rows = 0;
    QString failure;
    while (const std::optional<Batch> batch = pipe.take()) {
        try {
            for (qint64 row = 0; row < batch->rows; ++row) {
                for (int i = 0; i < width; ++i)
                    bindValue(insert.statement(), i + 1, batch->values[size_t(row * width + i)], *batch);
                insert.step();
            }
        } catch (const db::Error& error) {
            failure = error.message();
            pipe.stop();
            break;
        }
        rows += batch->rows;
        if (copied)
            copied(rows);
    }
    if (const QString read = reading.get(); failure.isEmpty())
        failure = read;
    endCopy(server, failure, statement);
    if (copied)
        copied(rows);
    return rows;
}

} // namespace cropdesk::accountsets
