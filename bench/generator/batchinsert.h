#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::bench {

// Inserts rows into one table many at a time, so a million rows cost a few hundred statements
// instead of a million. SQLite gets one multi-row INSERT prepared once and executed for every full
// batch. On PostgreSQL QPSQL sends each bound value as a literal of an EXECUTE that the server parses
// one by one, which made a load take minutes; there each column of a batch travels as one delimited
// text that unnest() splits back into rows. The caller holds the transaction.
class BatchInsert
{
public:
    BatchInsert(const db::Connection& connection, const QString& table, const QStringList& columns,
                int rowsPerBatch = 500);
    ~BatchInsert();
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    // One row, its values in the order of the columns.
    void add(const QVariantList& row);
    // Writes what is left; the destructor does it too, but cannot report a failure.
    void flush();
    qint64 rowsWritten() const { return m_written; }

private:
    QString statement(int rows) const;
    QString columnArrays() const;
    void write(QSqlQuery& query, int rows);

    const db::Connection& m_connection;
    QString m_table;
    QStringList m_columns;
    QStringList m_casts; // the array type of each column, for PostgreSQL
    bool m_arrays = false;
    int m_rowsPerBatch;
    QSqlQuery m_full;
    QVariantList m_pending;
    qint64 m_written = 0;
};

} // namespace cropdesk::bench
