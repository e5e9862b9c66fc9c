/*
 * Copies tables between two connections page by page. copyTable reads rows in row-key order with a
 * keyset query, and BatchWriter turns them into multi-row INSERTs, preparing a new statement only
 * when the number of rows in a batch changes. advanceKeys then moves the target's key counters
 * past the keys that were copied. Snapshot wraps a transaction plus the dialect's snapshot
 * statement, and countRows adds up the row counts of the tables of the account set's stored schema
 * version.
 */
#include "accountsets/tablecopy.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "schema/tables.h"
#include "schema/versions.h"

#include <QSqlError>
#include <limits>

namespace cropdesk::accountsets {

namespace {

// Rows per SELECT page; a page shorter than this ends the copy.
constexpr int kPageRows = 5000;
// Bound values per INSERT, far below both engines' limits. The SQLite driver looks each
// placeholder up by a scan of all of them, so much longer statements get slower per row.
constexpr int kValuesPerInsert = 500;

QString columnList(const schema::Table& table)
{
    // The hidden row key is always the first column, so value 0 of a read row is its key and the
    // first bound value of each written row.
    QStringList columns{db::Dialect::rowKey()};
    for (const schema::Column& column : table.columns)
        columns << QLatin1Char('"') + column.name + QLatin1Char('"');
    return columns.join(QLatin1Char(','));
}

QString insertStatement(const schema::Table& table, const db::Dialect& dialect, int rows)
{
    const QString row = QLatin1Char('(') +
                        QStringList(table.columns.size() + 1, QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO %1 (%2) ").arg(table.name, columnList(table));
    // When the dialect gives a clause it goes between the column list and VALUES; when the clause
    // is empty it is left out entirely.
    if (const QString keep = dialect.keepKeysClause(); !keep.isEmpty())
        sql += keep + QLatin1Char(' ');
    return sql + QStringLiteral("VALUES ") + QStringList(rows, row).join(QLatin1Char(','));
}

// A timestamp from PostgreSQL in the text form the program stores: a date where it has no time.
QVariant storedForm(const QVariant& value)
{
    if (value.isNull())
        return value;
    if (value.typeId() == QMetaType::QDate)
        return db::dateValue(value.toDate());
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        // A timestamp at midnight is written as a plain date: 2026-06-10 00:00:00 becomes the date
        // form, while 2026-06-10 14:05:06 keeps the date-time form.
        return moment.time() == QTime(0, 0) ? db::dateValue(moment.date()) : db::dateTimeValue(moment);
    }
    return value;
}

class BatchWriter
{
public:
    BatchWriter(const db::Connection& to, const schema::Table& table)
        : m_to(to), m_table(table), m_batchRows(std::max(1, kValuesPerInsert / int(table.columns.size() + 1)))
    {
        for (const schema::Column& column : table.columns)
            m_dates << (column.type == schema::ColumnType::DateTime);
    }

    void add(const QSqlQuery& source)
    {
        m_values << source.value(0);
        for (int i = 0; i < m_dates.size(); ++i)
            m_values << (m_dates.at(i) ? storedForm(source.value(i + 1)) : source.value(i + 1));
        // A full batch is written at once; the rows left over wait for flush.
        if (++m_rows == m_batchRows)
            flush();
    }

    void flush()
    {
        if (m_rows == 0)
            return;
        // Full batches reuse one prepared statement. With 50-row batches, a page of 120 rows runs
        // the 50-row statement twice and then prepares a 20-row one for the remainder.
        if (m_rows != m_preparedRows) {
            m_statement = insertStatement(m_table, m_to.dialect(), m_rows);
            m_insert = QSqlQuery(m_to.handle());
            if (!m_insert.prepare(m_statement))
                throw db::DbError(m_insert.lastError(), m_statement);
            m_preparedRows = m_rows;
        }
        for (int i = 0; i < m_values.size(); ++i)
            m_insert.bindValue(i, m_values.at(i));
        if (!m_insert.exec())
            throw db::DbError(m_insert.lastError(), m_statement);
        // Values and count are reset only after a successful exec; a throw leaves the writer
        // unusable.
        m_values.clear();
        m_rows = 0;
    }

private:
    const db::Connection& m_to;
    const schema::Table& m_table;
    const int m_batchRows;
    QList<bool> m_dates;
    QVariantList m_values;
    int m_rows = 0;
    int m_preparedRows = 0;
    QString m_statement;
    QSqlQuery m_insert;
};

} // namespace

qint64 copyTable(const db::Connection& from, const db::Connection& to, const schema::Table& table,
                 const RowsCopied& copied)
{
    const QString rowKey = db::Dialect::rowKey();
    // Keyset paging: each page starts after the last key read, so no rows are skipped or read
    // twice, and no query has to read the whole table at once.
    const QString page = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3 LIMIT ?")
                             .arg(columnList(table), table.name, rowKey);
    BatchWriter writer(to, table);
    // The first page starts below any possible key, negative keys included.
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 rows = 0;
    for (;;) {
        db::Query read(from, page);
        read.bind(after).bind(kPageRows).exec();
        int inPage = 0;
        while (read.next()) {
            writer.add(read.raw());
            after = read.value(0).toLongLong();
            ++inPage;
        }
        // Flushing at the end of each page means copied reports rows already written, not rows
        // still waiting in the batch.
        writer.flush();
        rows += inPage;
        if (copied && inPage > 0)
            copied(rows);
        // An exact multiple ends with one empty read: 10000 rows read pages of 5000, 5000 and 0,
        // and copied is not called for the empty one.
        if (inPage < kPageRows)
            break;
    }
    return rows;
}

void advanceKeys(const db::Connection& to, const schema::Table& table)
{
    // The row key and every Identity column of the table get their counters advanced.
    QStringList keys{db::Dialect::rowKey()};
    for (const schema::Column& column : table.columns) {
        if (column.type == schema::ColumnType::Identity)
            keys << column.name;
    }
    to.dialect().advanceKeyCounters(to, table.name, keys);
}

Snapshot::Snapshot(db::Connection& connection) : m_transaction(connection)
{
    // Where the dialect has no snapshot statement, the transaction alone is used.
    if (const QString statement = connection.dialect().snapshotStatement(); !statement.isEmpty())
        db::execute(connection, statement);
}

qint64 countRows(const db::Connection& connection)
{
    qint64 rows = 0;
    // Counts the tables of the version stored in the account set itself, so an older account set
    // is counted by its own tables.
    for (const schema::Table& table : schema::tablesOfVersion(schema::storedVersion(connection)))
        rows +=
            db::scalar(connection, QStringLiteral("SELECT count(*) FROM %1").arg(table.name)).toLongLong();
    return rows;
}

} // namespace cropdesk::accountsets
