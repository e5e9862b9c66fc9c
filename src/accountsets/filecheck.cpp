#include "accountsets/filecheck.h"

#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "schema/tables.h"
#include "schema/versions.h"

#include <QCryptographicHash>
#include <QStringDecoder>

namespace cropdesk::accountsets {

namespace {

const QString kManifest = QStringLiteral("cropdesk_manifest");

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Each value once, in a form that tells types apart.
void addValue(QCryptographicHash& hash, const QVariant& value)
{
    if (value.isNull()) {
        hash.addData(QByteArrayView("N;"));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        hash.addData(QByteArray("I" + QByteArray::number(value.toLongLong()) + ';'));
        return;
    case QMetaType::Double:
        hash.addData(QByteArray("R" + QByteArray::number(value.toDouble(), 'g', 17) + ';'));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        hash.addData(QByteArray("B" + QByteArray::number(bytes.size()) + ':'));
        hash.addData(bytes);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        hash.addData(QByteArray("T" + QByteArray::number(text.size()) + ':'));
        hash.addData(text);
        return;
    }
    }
}

// A value this program never writes into a column of that type, as a condition that holds for
// every good value; and the reason shown when it does not.
struct Rule
{
    QString condition;
    QString reason;
};

Rule valueRuleFor(const schema::Column& column)
{
    const QString c = quoted(column.name);
    const QString limit = QString::number(db::kNumberLimit, 'f', 0);
    switch (column.type) {
    case schema::ColumnType::Text:
        return {QStringLiteral("(%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) <= %2))").arg(c).arg(column.width),
                QStringLiteral("不是不超过 %1 个字符的文字").arg(column.width)};
    case schema::ColumnType::Float:
        return {QStringLiteral("(%1 IS NULL OR (typeof(%1) IN ('real', 'integer') AND abs(%1) < %2))").arg(c, limit),
                QStringLiteral("不是本程序范围内的数字")};
    case schema::ColumnType::Integer:
    case schema::ColumnType::Identity:
        return {QStringLiteral("(%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -2147483648 AND 2147483647))").arg(c),
                QStringLiteral("不是整数")};
    case schema::ColumnType::DateTime:
        return {QStringLiteral("(%1 IS NULL OR (typeof(%1) = 'text' AND (%1 GLOB "
                               "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]' OR %1 GLOB "
                               "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]') "
                               "AND date(julianday(%1)) = substr(%1, 1, 10) "
                               "AND (length(%1) = 10 OR time(julianday(%1)) = substr(%1, 12))))")
                    .arg(c),
                QStringLiteral("不是日期")};
    case schema::ColumnType::Image:
        return {QStringLiteral("(%1 IS NULL OR typeof(%1) = 'blob')").arg(c), QStringLiteral("不是图片数据")};
    }
    return {QStringLiteral("1"), {}};
}

Rule ruleFor(const schema::Column& column)
{
    Rule rule = valueRuleFor(column);
    if (column.notNull) {
        rule.condition = QStringLiteral("(%1 IS NOT NULL AND %2)").arg(quoted(column.name), rule.condition);
        rule.reason = QStringLiteral("为空或") + rule.reason;
    }
    return rule;
}

// The first row of `table` holding a value the program never writes, as the refusal.
std::optional<QString> badValue(const db::Connection& file, const schema::Table& table)
{
    QStringList whens;
    QStringList all;
    for (int i = 0; i < table.columns.size(); ++i) {
        const Rule rule = ruleFor(table.columns.at(i));
        whens << QStringLiteral("WHEN NOT %1 THEN %2").arg(rule.condition).arg(i);
        all << rule.condition;
    }
    const QString rowKey = QStringLiteral("(typeof(rowid) = 'integer')");
    db::Query query(file, QStringLiteral("SELECT rowid, CASE WHEN NOT %1 THEN -1 %2 END FROM %3 WHERE NOT (%1 AND %4) LIMIT 1")
                              .arg(rowKey, whens.join(QLatin1Char(' ')), table.name, all.join(QStringLiteral(" AND "))));
    query.exec();
    if (!query.next())
        return std::nullopt;
    const int column = query.value(1).toInt();
    if (column < 0)
        return QStringLiteral("数据表 %1 有一行的行号不是整数").arg(table.name);
    const schema::Column& bad = table.columns.at(column);
    return QStringLiteral("数据表 %1 行号 %2 的“%3”%4")
        .arg(table.name, query.value(0).toString(), bad.name, ruleFor(bad).reason);
}

std::optional<QString> shapeProblem(const db::Connection& file, int version)
{
    for (const QString& kind : {QStringLiteral("trigger"), QStringLiteral("view")}) {
        const QStringList found = db::distinctTexts(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"), {kind});
        if (!found.isEmpty())
            return kind == QLatin1String("trigger") ? QStringLiteral("文件含有触发器 %1").arg(found.first())
                                                    : QStringLiteral("文件含有视图 %1").arg(found.first());
    }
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
    const QString check = db::scalar(file, QStringLiteral("PRAGMA integrity_check")).toString();
    if (check != QLatin1String("ok"))
        return QStringLiteral("文件已损坏（完整性检查未通过：%1）").arg(check);
    return std::nullopt;
}

std::optional<QString> tooNew(int version)
{
    if (version <= schema::kSchemaVersion)
        return std::nullopt;
    return QStringLiteral("数据版本为 %1，本程序只能使用版本 %2 及以前的数据，请使用新版本的程序！")
        .arg(version)
        .arg(schema::kSchemaVersion);
}

} // namespace

Digests digestTables(const db::Connection& file)
{
    Digests digests;
    for (const schema::Table& table : schema::tablesOfVersion(schema::storedVersion(file))) {
        // Texts are read as their stored bytes, so that bytes that are no UTF-8 are seen as such.
        QStringList columns{QStringLiteral("rowid")};
        for (const schema::Column& column : table.columns)
            columns << (column.type == schema::ColumnType::Text
                            ? QStringLiteral("CAST(%1 AS BLOB)").arg(quoted(column.name))
                            : quoted(column.name));
        db::Query query(file, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QLatin1Char(',')), table.name));
        query.exec();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 rows = 0;
        const int width = int(columns.size());
        while (query.next()) {
            addValue(hash, query.value(0));
            for (int i = 1; i < width; ++i) {
                const QVariant value = query.value(i);
                if (value.isNull() || table.columns.at(i - 1).type != schema::ColumnType::Text) {
                    addValue(hash, value);
                    continue;
                }
                const QByteArray bytes = value.toByteArray();
                QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString text = utf8(bytes);
                if (!digests.problem && (utf8.hasError() || bytes.contains('\0')))
                    digests.problem = QStringLiteral("数据表 %1 行号 %2 的“%3”不是有效的文字")
                                          .arg(table.name, query.value(0).toString(), table.columns.at(i - 1).name);
                addValue(hash, text);
            }
            ++rows;
        }
        digests.tables.append({table.name, rows, hash.result().toHex()});
    }
    return digests;
}

void writeManifest(const db::Connection& file, const QList<TableDigest>& digests)
{
    db::execute(file, QStringLiteral("CREATE TABLE %1 (表名 TEXT NOT NULL, 行数 INTEGER NOT NULL, 校验值 TEXT NOT NULL)")
                          .arg(kManifest));
    for (const TableDigest& digest : digests)
        db::execute(file, QStringLiteral("INSERT INTO %1 (表名, 行数, 校验值) VALUES (?, ?, ?)").arg(kManifest),
                    {digest.table, digest.rows, QString::fromLatin1(digest.hash)});
}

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
    if (auto problem = damaged(file))
        return problem;
    const int version = schema::storedVersion(file);
    if (auto problem = tooNew(version))
        return problem;
    if (auto problem = shapeProblem(file, version))
        return problem;
    for (const schema::Table& table : schema::tablesOfVersion(version)) {
        const QString type = db::scalar(file, QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"), {table.name}).toString();
        if (type != QLatin1String("table"))
            return QStringLiteral("数据表 %1 不是数据表").arg(table.name);
        if (auto problem = badValue(file, table))
            return problem;
    }
    const Digests read = digestTables(file);
    if (read.problem)
        return read.problem;
    // A file this program wrote records what each table held; an upgraded copy adds tables of its
    // own, which no manifest lists.
    if (db::Dialect::of(db::Backend::Sqlite).tableExists(file, kManifest)) {
        QHash<QString, const TableDigest*> now;
        for (const TableDigest& digest : read.tables)
            now.insert(digest.table, &digest);
        db::Query manifest(file, QStringLiteral("SELECT 表名, 行数, 校验值 FROM %1").arg(kManifest));
        manifest.exec();
        while (manifest.next()) {
            const QString table = manifest.value(0).toString();
            const TableDigest* digest = now.value(table);
            if (!digest || digest->rows != manifest.value(1).toLongLong() ||
                QString::fromLatin1(digest->hash) != manifest.value(2).toString())
                return QStringLiteral("数据表 %1 的内容与备份时不符（文件被改动过）").arg(table);
        }
    }
    if (digests)
        *digests = read;
    return std::nullopt;
}

} // namespace cropdesk::accountsets
