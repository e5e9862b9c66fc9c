#include "accountsets/filecheck.h"

#include "accountsets/driverhandle.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "schema/tables.h"
#include "schema/versions.h"

#include <QDate>
#include <QScopeGuard>
#include <QSqlDriver>
#include <cmath>
#include <limits>
#include <sodium.h>
#include <sqlite3.h>

namespace cropdesk::accountsets {

namespace {

// Name of the table that writeManifest creates; problemWithContent compares against it only when
// the file has one.
const QString kManifest = QStringLiteral("cropdesk_manifest");
// 65536 bytes: the buffer is hashed once it reaches this size, and a single value this large or
// larger goes into the hash directly.
constexpr qsizetype kHashPiece = 1 << 16;

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The raw handle lets scanTable step rows through the C API and read each value's storage class
// with sqlite3_column_type.
sqlite3* fileHandle(const db::Connection& file)
{
    return driverHandle<sqlite3>(file);
}

// The characters of valid UTF-8 without NUL, or -1.
qint64 utf8Characters(const unsigned char* text, int size)
{
    // Example: the bytes E4 B8 AD match 1110xxxx, so the length is 3 and the value starts at 4.
    // The continuation bytes make it 0x4E2D, which is at least 0x800, so it counts as one
    // character.
    qint64 characters = 0;
    for (int i = 0; i < size;) {
        const unsigned char c = text[i];
        int length = 0;
        char32_t value = 0;
        // A zero byte anywhere within `size` makes the whole text invalid, not only at its end.
        if (c == 0)
            return -1;
        if (c < 0x80) {
            length = 1;
            value = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            value = c & 0x07;
        } else {
            return -1;
        }
        // A sequence whose continuation bytes would run past `size`.
        if (i + length > size)
            return -1;
        for (int k = 1; k < length; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return -1;
            value = (value << 6) | (text[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by length. C0 80, for example, decodes to 0, which is below 0x80, so
        // that overlong form is refused.
        if (value < kLeast[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return -1;
        i += length;
        ++characters;
    }
    return characters;
}

// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss", a real day and time.
bool isStoredDate(const unsigned char* text, int size)
{
    qint64 day = 0;
    qint64 msecs = 0;
    // Only whether readStoredMoment accepts the text matters; the day and milliseconds it writes
    // are discarded.
    return db::readStoredMoment(reinterpret_cast<const char*>(text), size, &day, &msecs);
}

QString reasonFor(const schema::Column& column)
{
    switch (column.type) {
    case schema::ColumnType::Text:
        return QStringLiteral("不是不超过 %1 个字符的文字").arg(column.width);
    case schema::ColumnType::Float:
        return QStringLiteral("不是本程序范围内的数字");
    case schema::ColumnType::Integer:
    case schema::ColumnType::Identity:
        return QStringLiteral("不是整数");
    case schema::ColumnType::DateTime:
        return QStringLiteral("不是日期");
    case schema::ColumnType::Image:
        return QStringLiteral("不是图片数据");
    }
    return {};
}

// Why a value is not one this program writes into the column, or nothing.
const char* badValue(sqlite3_stmt* row, int index, const schema::Column& column, QString* reason)
{
    // Returns a non-null pointer for a bad value and nullptr for a good one; callers test only the
    // pointer and read the text from *reason.
    const int type = sqlite3_column_type(row, index);
    auto refuse = [&](const QString& why) {
        *reason = column.notNull ? QStringLiteral("为空或") + why : why;
        return "";
    };
    if (type == SQLITE_NULL)
        return column.notNull ? refuse(reasonFor(column)) : nullptr;
    switch (column.type) {
    case schema::ColumnType::Text: {
        if (type != SQLITE_TEXT)
            return refuse(reasonFor(column));
        const auto* text = sqlite3_column_text(row, index);
        // Width counts characters, not bytes: a width-10 column takes ten three-byte characters
        // (30 bytes).
        const qint64 characters = utf8Characters(text, sqlite3_column_bytes(row, index));
        if (characters < 0) {
            *reason = QStringLiteral("不是有效的文字");
            return "";
        }
        return characters > column.width ? refuse(reasonFor(column)) : nullptr;
    }
    case schema::ColumnType::Float: {
        // A float column also takes values stored as integers, which are read as doubles.
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            return refuse(reasonFor(column));
        const double value = sqlite3_column_double(row, index);
        // NaN, infinities and any magnitude of db::kNumberLimit or more are refused.
        return std::isfinite(value) && std::abs(value) < db::kNumberLimit ? nullptr : refuse(reasonFor(column));
    }
    case schema::ColumnType::Integer:
    case schema::ColumnType::Identity: {
        if (type != SQLITE_INTEGER)
            return refuse(reasonFor(column));
        const qint64 value = sqlite3_column_int64(row, index);
        // The value must fit in 32 bits: 2147483647 passes and 2147483648 is refused.
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()
                   ? nullptr
                   : refuse(reasonFor(column));
    }
    case schema::ColumnType::DateTime:
        if (type != SQLITE_TEXT)
            return refuse(reasonFor(column));
        return isStoredDate(sqlite3_column_text(row, index), sqlite3_column_bytes(row, index)) ? nullptr
                                                                                             : refuse(reasonFor(column));
    case schema::ColumnType::Image:
        return type == SQLITE_BLOB ? nullptr : refuse(reasonFor(column));
    }
    return nullptr;
}

// Each value once, in a form that tells types apart.
void addValue(TableHash& hash, sqlite3_stmt* row, int index)
{
    // Each value starts with a one-byte tag for its storage class, so the integer 1 and the text
    // "1" hash differently.
    switch (sqlite3_column_type(row, index)) {
    case SQLITE_NULL:
        hash.addNull();
        return;
    case SQLITE_INTEGER:
        hash.addInteger(sqlite3_column_int64(row, index));
        return;
    case SQLITE_FLOAT:
        hash.addReal(sqlite3_column_double(row, index));
        return;
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(row, index);
        hash.addBlob(bytes, sqlite3_column_bytes(row, index));
        return;
    }
    // Reached for SQLITE_TEXT.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, index));
        // Texts and blobs carry their 8-byte length first, so "ab","c" and "a","bc" give different
        // hashes.
        hash.addText(text, sqlite3_column_bytes(row, index));
        return;
    }
    }
}

crypto_generichash_state* stateOf(unsigned char* bytes)
{
    // m_state is the object's own byte array, used as libsodium's state; the static_assert below
    // guards its size and alignment.
    return reinterpret_cast<crypto_generichash_state*>(bytes);
}

struct TableScan
{
    TableDigest digest;
    // Set to the first broken rule; the scan then returns at once and the digest stays empty.
    std::optional<QString> problem;
};

// One pass over a table of the file in key order: every row into the hash and, when asked, every
// value held to its column's rule (the first one broken is the problem).
TableScan scanTable(sqlite3* file, const schema::Table& table, bool checkValues)
{
    // rowid is result column 0 and table column i is i + 1; badValue and addValue rely on this.
    QStringList columns{QStringLiteral("rowid")};
    for (const schema::Column& column : table.columns)
        columns << quoted(column.name);
    const QByteArray sql =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QLatin1Char(',')), table.name).toUtf8();
    sqlite3_stmt* row = nullptr;
    if (sqlite3_prepare_v2(file, sql.constData(), int(sql.size()), &row, nullptr) != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(file)), QString::fromUtf8(sql));
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(row); });

    TableScan scan;
    TableHash hash;
    const int width = int(table.columns.size());
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(row)) == SQLITE_ROW) {
        if (checkValues && !scan.problem) {
            // Rows are keyed by their rowid, so one that is not an integer is refused before any
            // of its values are checked.
            if (sqlite3_column_type(row, 0) != SQLITE_INTEGER)
                scan.problem = QStringLiteral("数据表 %1 有一行的行号不是整数").arg(table.name);
            for (int i = 0; i < width && !scan.problem; ++i) {
                QString reason;
                if (badValue(row, i + 1, table.columns.at(i), &reason))
                    scan.problem = QStringLiteral("数据表 %1 行号 %2 的“%3”%4")
                                       .arg(table.name)
                                       .arg(sqlite3_column_int64(row, 0))
                                       .arg(table.columns.at(i).name, reason);
            }
            if (scan.problem)
                return scan;
        }
        // i runs to width inclusive, so the rowid is hashed too: the same rows under other rowids
        // give another digest.
        for (int i = 0; i <= width; ++i)
            addValue(hash, row, i);
        hash.endRow();
    }
    // Any end other than SQLITE_DONE throws, so a partial digest is never returned.
    if (stepped != SQLITE_DONE)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(file)), QString::fromUtf8(sql));
    scan.digest = hash.digest(table.name);
    return scan;
}

std::optional<QString> shapeProblem(const db::Connection& file, int version)
{
    // Any trigger or view at all is refused; the message names the first one found.
    for (const QString& kind : {QStringLiteral("trigger"), QStringLiteral("view")}) {
        const QStringList found = db::distinctTexts(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"), {kind});
        if (!found.isEmpty())
            return kind == QLatin1String("trigger") ? QStringLiteral("文件含有触发器 %1").arg(found.first())
                                                    : QStringLiteral("文件含有视图 %1").arg(found.first());
    }
    // Only missing tables and columns are refused; extra ones in the file pass.
    for (const schema::Table& table : schema::tablesOfVersion(version)) {
        const QStringList present = db::distinctTexts(
            file, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table.name});
        if (present.isEmpty())
            return QStringLiteral("缺少数据表 %1").arg(table.name);
        for (const schema::Column& column : table.columns) {
            if (!present.contains(column.name))
                return QStringLiteral("数据表 %1 缺少列 %2").arg(table.name, column.name);
        }
    }
    return std::nullopt;
}

std::optional<QString> damaged(const db::Connection& file)
{
    // The rows are read through their tables only, so the table check is enough; it takes one
    // pass where the full check sorts every index.
    const QString check = db::scalar(file, QStringLiteral("PRAGMA quick_check")).toString();
    // Anything but "ok" puts the check's own first result into the message.
    if (check != QLatin1String("ok"))
        return QStringLiteral("文件已损坏（完整性检查未通过：%1）").arg(check);
    return std::nullopt;
}

std::optional<QString> tooNew(int version)
{
    // Versions equal to or older than this program's pass.
    if (version <= schema::kSchemaVersion)
        return std::nullopt;
    return QStringLiteral("数据版本为 %1，本程序只能使用版本 %2 及以前的数据，请使用新版本的程序！")
        .arg(version)
        .arg(schema::kSchemaVersion);
}

} // namespace

// m_state is kept as raw bytes inside TableHash, which is correct only while libsodium's state
// fits in 384 bytes with an alignment of at most 64.
static_assert(sizeof(crypto_generichash_state) <= 384 && alignof(crypto_generichash_state) <= 64);

TableHash::TableHash()
{
    // The static local runs sodium_init once per process; a failure is remembered, and every later
    // construction throws.
    static const bool hashReady = sodium_init() >= 0;
    if (!hashReady)
        throw db::DbError(QStringLiteral("无法计算校验值"));
    // Unkeyed, with the default output length.
    crypto_generichash_init(stateOf(m_state), nullptr, 0, crypto_generichash_BYTES);
    m_buffer.reserve(kHashPiece + 64);
}

// Values are gathered into pieces before hashing: the hash of the pieces is that of the values.
void TableHash::add(const void* bytes, size_t size)
{
    if (size >= size_t(kHashPiece)) {
        // Whatever is buffered goes in first, so the bytes reach the hash in the order they were
        // added.
        flush();
        crypto_generichash_update(stateOf(m_state), static_cast<const unsigned char*>(bytes), size);
        return;
    }
    m_buffer.append(static_cast<const char*>(bytes), qsizetype(size));
    if (m_buffer.size() >= kHashPiece)
        flush();
}

void TableHash::flush()
{
    crypto_generichash_update(stateOf(m_state), reinterpret_cast<const unsigned char*>(m_buffer.constData()),
                              size_t(m_buffer.size()));
    m_buffer.clear();
}

void TableHash::addNull()
{
    add("N", 1);
}

void TableHash::addInteger(qint64 value)
{
    add("I", 1);
    add(&value, sizeof value);
}

void TableHash::addReal(double value)
{
    add("R", 1);
    add(&value, sizeof value);
}

void TableHash::addText(const char* text, qint64 size)
{
    add("T", 1);
    add(&size, sizeof size);
    add(text, size_t(size));
}

void TableHash::addBlob(const void* bytes, qint64 size)
{
    add("B", 1);
    add(&size, sizeof size);
    add(bytes, size_t(size));
}

TableDigest TableHash::digest(const QString& table)
{
    // The bytes still in the buffer must reach the hash before it is finalised, or the table's
    // last values would be left out.
    flush();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash_final(stateOf(m_state), out, sizeof out);
    // The digest is kept as lowercase hex, which is how writeManifest stores it and how
    // problemWithContent compares it.
    return {table, m_rows, QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex()};
}

// No values are checked here; the tables come from the file's own stored version.
Digests digestTables(const db::Connection& file)
{
    Digests digests;
    sqlite3* handle = fileHandle(file);
    for (const schema::Table& table : schema::tablesOfVersion(schema::storedVersion(file)))
        digests.tables.append(scanTable(handle, table, false).digest);
    return digests;
}

void writeManifest(const db::Connection& file, const QList<TableDigest>& digests)
{
    // Plain CREATE TABLE fails if a manifest already exists, so this is meant for a file that has
    // none.
    db::execute(file, QStringLiteral("CREATE TABLE %1 (表名 TEXT NOT NULL, 行数 INTEGER NOT NULL, 校验值 TEXT NOT NULL)")
                          .arg(kManifest));
    for (const TableDigest& digest : digests)
        db::execute(file, QStringLiteral("INSERT INTO %1 (表名, 行数, 校验值) VALUES (?, ?, ?)").arg(kManifest),
                    {digest.table, digest.rows, QString::fromLatin1(digest.hash)});
}

// The order matters: quick_check comes first so later queries read an intact file, and the version
// is read before the shape check because the tables to look for come from it.
std::optional<QString> problemWithShape(const db::Connection& file)
{
    if (auto problem = damaged(file))
        return problem;
    const int version = schema::storedVersion(file);
    if (auto problem = tooNew(version))
        return problem;
    return shapeProblem(file, version);
}

std::optional<QString> problemWithBackup(const db::Connection& file, Digests* digests)
{
    // Shape comes before content because scanTable names every column in its SELECT, so a missing
    // column would otherwise throw a prepare error instead of returning a problem.
    if (auto problem = problemWithShape(file))
        return problem;
    return problemWithContent(file, digests);
}

std::optional<QString> problemWithContent(const db::Connection& file, Digests* digests)
{
    const int version = schema::storedVersion(file);
    Digests read;
    sqlite3* handle = fileHandle(file);
    for (const schema::Table& table : schema::tablesOfVersion(version)) {
        const QString type = db::scalar(file, QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"), {table.name}).toString();
        // Only entries of type "table" pass; anything else under a schema table's name is refused.
        if (type != QLatin1String("table"))
            return QStringLiteral("数据表 %1 不是数据表").arg(table.name);
        TableScan scan = scanTable(handle, table, true);
        if (scan.problem)
            return scan.problem;
        read.tables.append(scan.digest);
    }
    // A file this program wrote records what each table held; an upgraded copy adds tables of its
    // own, which no manifest lists.
    if (db::Dialect::of(db::Backend::Sqlite).tableExists(file, kManifest)) {
        // Maps each scanned table's name to its digest, for the manifest rows to find.
        QHash<QString, const TableDigest*> now;
        for (const TableDigest& digest : read.tables)
            now.insert(digest.table, &digest);
        db::Query manifest(file, QStringLiteral("SELECT 表名, 行数, 校验值 FROM %1").arg(kManifest));
        manifest.exec();
        while (manifest.next()) {
            const QString table = manifest.value(0).toString();
            const TableDigest* digest = now.value(table);
            // The file is refused if a manifest row names a table that was not scanned or differs
            // in row count or hash; tables the manifest does not list are not compared.
            if (!digest || digest->rows != manifest.value(1).toLongLong() ||
                QString::fromLatin1(digest->hash) != manifest.value(2).toString())
                return QStringLiteral("数据表 %1 的内容与备份时不符（文件被改动过）").arg(table);
        }
    }
    // The digests are handed out only when every check passed.
    if (digests)
        *digests = read;
    return std::nullopt;
}

} // namespace cropdesk::accountsets
