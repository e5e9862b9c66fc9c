#include "db/query.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/values.h"

#include <QSet>
#include <QSqlError>

namespace cropdesk::db {

Query::Query(const Connection& connection, const QString& sql) : m_query(connection.handle()), m_sql(sql)
{
    m_query.setForwardOnly(true);
}

namespace {
// A null QString reaches SQLite as NULL but PostgreSQL as ''; bind it as '' on both. A NULL is
// asked for with an empty QVariant.
QVariant normalised(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}
} // namespace

Query& Query::bind(const QVariant& value)
{
    m_values << normalised(value);
    return *this;
}

Query& Query::bindAll(const QVariantList& values)
{
    for (const QVariant& value : values)
        bind(value);
    return *this;
}

Query& Query::exec()
{
    // Statements without parameters run unprepared: PostgreSQL cannot prepare DDL or SET.
    bool ok = false;
    if (m_values.isEmpty()) {
        ok = m_query.exec(m_sql);
    } else {
        ok = m_query.prepare(m_sql);
        if (ok) {
            for (const QVariant& value : std::as_const(m_values))
                m_query.addBindValue(value);
            ok = m_query.exec();
        }
    }
    if (!ok)
        throw DbError(m_query.lastError(), m_sql);
    m_values.clear();
    return *this;
}

void execute(const Connection& connection, const QString& sql, const QVariantList& params)
{
    Query(connection, sql).bindAll(params).exec();
}

QVariant scalar(const Connection& connection, const QString& sql, const QVariantList& params)
{
    Query query(connection, sql);
    query.bindAll(params).exec();
    return query.next() ? query.value(0) : QVariant();
}

QStringList distinctTexts(const Connection& connection, const QString& sql, const QVariantList& params)
{
    Query query(connection, sql);
    query.bindAll(params).exec();
    // Hashed: a pick list of tens of thousands of plots must not cost a comparison per pair.
    QStringList values;
    QSet<QString> seen;
    while (query.next()) {
        const QString value = readText(query.value(0));
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            values << value;
        }
    }
    return values;
}

QString firstText(const Connection& connection, const QString& table, const QString& column)
{
    // SQL's trim takes blanks only; a value of tabs or ideographic spaces is blank here too.
    Query query(connection, QStringLiteral("SELECT %2 FROM %1 WHERE trim(%2) <> '' ORDER BY %3 LIMIT 100")
                                .arg(table, column, Dialect::rowKey()));
    query.exec();
    while (query.next()) {
        const QString value = readText(query.value(0));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString centsOf(const QString& column)
{
    return QStringLiteral("CAST(round(%1 * 100) AS BIGINT)").arg(column);
}

QString roundedToCents(const QString& expression)
{
    // SQLite divides in doubles, PostgreSQL in numeric and then reads the decimal into its double
    // column: both give the double nearest to the cents.
    return centsOf(QLatin1Char('(') + expression + QLatin1Char(')')) + QStringLiteral(" / 100.0");
}

QString sumOfCents(const QString& centsExpression)
{
    return QStringLiteral("CAST(sum(%1) AS BIGINT)").arg(centsExpression);
}

Selection numbered(const Selection& shown)
{
    const QString order = shown.orderBy.isEmpty() ? Dialect::rowKeyAlias() : shown.orderBy;
    return {QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY ") + order +
                QStringLiteral(") AS 编号, shown.* FROM (") + shown.sql + QStringLiteral(") shown"),
            shown.params, QStringLiteral("编号")};
}

} // namespace cropdesk::db
