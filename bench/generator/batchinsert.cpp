/*
 * Buffers rows for one table and inserts them in batches. add collects values row after row, and
 * once a full batch is pending, write sends it through the statement prepared in the constructor.
 * flush sends any shorter remainder through a statement prepared for that size, and the destructor
 * calls flush. On PostgreSQL each column goes as one text parameter that string_to_array splits
 * into a typed array, unnest turns the arrays back into rows, and a batch is 5000 rows. On other
 * backends one multi-row VALUES statement takes one placeholder per value, with the batch size
 * given by the caller. Failures throw db::DbError naming the table.
 */
#include "generator/batchinsert.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "schema/tables.h"

#include <QSqlError>

namespace cropdesk::bench {

// Float, Integer and DateTime columns get a matching array type for the cast, and any other column
// gets text[]. The full-batch statement is prepared once here and reused for every full batch.
BatchInsert::BatchInsert(const db::Connection& connection, const QString& table, const QStringList& columns,
                         int rowsPerBatch)
    : m_connection(connection), m_table(table), m_columns(columns),
      m_arrays(connection.dialect().backend() == db::Backend::Postgresql),
      m_rowsPerBatch(m_arrays ? 5000 : rowsPerBatch), m_full(connection.handle())
{
    for (const QString& column : columns) {
        switch (schema::table(table).column(column).type) {
        case schema::ColumnType::Float:
            m_casts << QStringLiteral("double precision[]");
            break;
        case schema::ColumnType::Integer:
            m_casts << QStringLiteral("integer[]");
            break;
        case schema::ColumnType::DateTime:
            m_casts << QStringLiteral("timestamp[]");
            break;
        default:
            m_casts << QStringLiteral("text[]");
        }
    }
    if (!m_full.prepare(statement(m_rowsPerBatch)))
        throw db::DbError(m_full.lastError(), m_table);
    m_pending.reserve(qsizetype(m_rowsPerBatch) * columns.size());
}

BatchInsert::~BatchInsert()
{
    try {
        flush();
    } catch (const db::Error&) {
        // The caller's transaction rolls back; nothing half-written stays.
    }
}

// Without arrays, columns a and b over 2 rows give INSERT INTO t ("a","b") VALUES (?,?),(?,?); the
// array form does not depend on rows.
QString BatchInsert::statement(int rows) const
{
    QStringList quoted;
    for (const QString& column : m_columns)
        quoted << QLatin1Char('"') + column + QLatin1Char('"');
    if (m_arrays) {
        QStringList arrays;
        for (const QString& cast : m_casts)
            arrays << QStringLiteral("string_to_array(?, chr(31), chr(30))::") + cast;
        return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + quoted.join(QLatin1Char(',')) +
               QStringLiteral(") SELECT * FROM unnest(") + arrays.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + quoted.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES ") + QStringList(rows, one).join(QLatin1Char(','));
}

void BatchInsert::add(const QVariantList& row)
{
    Q_ASSERT(row.size() == m_columns.size());
    m_pending << row;
    // A batch is written the moment the pending values reach rows per batch times the column
    // count.
    if (m_pending.size() == qsizetype(m_rowsPerBatch) * m_columns.size())
        write(m_full, m_rowsPerBatch);
}

void BatchInsert::flush()
{
    if (m_pending.isEmpty())
        return;
    // The remainder is always smaller than a full batch, so it needs its own statement sized to
    // that many rows.
    const int rows = int(m_pending.size() / m_columns.size());
    QSqlQuery tail(m_connection.handle());
    if (!tail.prepare(statement(rows)))
        throw db::DbError(tail.lastError(), m_table);
    write(tail, rows);
}

void BatchInsert::write(QSqlQuery& query, int rows)
{
    if (m_arrays) {
        const qsizetype width = m_columns.size();
        // Values are stored row after row, so row r, column c sits at r × width + c. Each column
        // is joined over the rows with chr(31); a null is written as chr(30), which
        // string_to_array turns back into NULL. Doubles keep 17 significant digits so they read
        // back as the same value.
        for (qsizetype c = 0; c < width; ++c) {
            QString column;
            for (qsizetype r = 0; r < rows; ++r) {
                if (r > 0)
                    column += QChar(31);
                const QVariant& value = m_pending.at(r * width + c);
                if (value.isNull())
                    column += QChar(30);
                else if (value.typeId() == QMetaType::Double)
                    column += QString::number(value.toDouble(), 'g', 17);
                else
                    column += value.toString();
            }
            query.bindValue(int(c), column);
        }
    } else {
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            query.bindValue(int(i), m_pending.at(i));
    }
    if (!query.exec())
        throw db::DbError(query.lastError(), m_table);
    // Pending values are cleared only after exec succeeds.
    m_written += rows;
    m_pending.clear();
}

} // namespace cropdesk::bench
