/*
 * Two row sources behind the RowSource interface: QueryRows runs a selection's SQL, with " ORDER
 * BY " and the order appended only when one is given, and reads its result forward; TableRows
 * walks rows held in memory, starting before its first row.
 */
#include "report/rowsource.h"

#include "db/query.h"

#include <QSqlRecord>

namespace cropdesk::report {

namespace {

class QueryRows : public RowSource
{
public:
    QueryRows(const db::Connection& connection, const db::Selection& selection)
        : m_query(connection, selection.orderBy.isEmpty()
                                  ? selection.sql
                                  : selection.sql + QStringLiteral(" ORDER BY ") + selection.orderBy)
    {
        // The record is taken after the statement has run, so columnIndex looks names up among the
        // columns of its actual result.
        m_query.bindAll(selection.params).exec();
        m_record = m_query.raw().record();
    }

    int columnIndex(const QString& name) const override { return m_record.indexOf(name); }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override { return m_query.value(column); }

private:
    db::Query m_query;
    QSqlRecord m_record;
};

} // namespace

std::unique_ptr<RowSource> queryRows(const db::Connection& connection, const db::Selection& selection)
{
    return std::make_unique<QueryRows>(connection, selection);
}

TableRows::TableRows(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

int TableRows::columnIndex(const QString& name) const
{
    return int(m_columns.indexOf(name));
}

bool TableRows::next()
{
    // m_current starts at -1, so the first call moves to row 0; with 3 rows, next returns true
    // three times and then false.
    return ++m_current < m_rows.size();
}

QVariant TableRows::value(int column) const
{
    const QVariantList& row = m_rows.at(m_current);
    // A column outside the row, including the -1 columnIndex gives for an unknown name, reads as a
    // null QVariant.
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

} // namespace cropdesk::report
