#pragma once

#include "db/selection.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::report {

// The rows a report prints, read once, forward, in the query's order.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Index of a column by name, -1 when the rows have no such column.
    virtual int columnIndex(const QString& name) const = 0;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
};

// Opens a fresh RowSource each time a report is laid out.
using RowSourceFactory = std::function<std::unique_ptr<RowSource>()>;

// Rows of a selection ("<sql> ORDER BY <orderBy>" with its bound parameters) on a connection.
// Throws db::DbError when the statement fails.
std::unique_ptr<RowSource> queryRows(const db::Connection& connection, const db::Selection& selection);

// Rows held in memory: for reports fed by the program rather than a query.
class TableRows : public RowSource
{
public:
    TableRows(QStringList columns, QList<QVariantList> rows);

    int columnIndex(const QString& name) const override;
    bool next() override;
    QVariant value(int column) const override;

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_current = -1;
};

} // namespace cropdesk::report
