#pragma once

#include "db/selection.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace cropdesk::db {

class Connection;

// A statement with positional "?" parameters that throws DbError instead of returning false.
// Values are always bound, never spliced into the text. Results are read forward only.
class Query
{
public:
    Query(const Connection& connection, const QString& sql);

    Query& bind(const QVariant& value);
    Query& bindAll(const QVariantList& values);
    Query& exec();

    bool next() { return m_query.next(); }
    QVariant value(int index) const { return m_query.value(index); }
    QVariant value(const QString& column) const { return m_query.value(column); }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery& raw() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_sql;
    QVariantList m_values;
};

// Runs one statement with its parameters.
void execute(const Connection& connection, const QString& sql, const QVariantList& params = {});
// Runs one statement and returns the first column of its first row (null when there is none).
QVariant scalar(const Connection& connection, const QString& sql, const QVariantList& params = {});
// Runs a SELECT of one text column and returns its values with surrounding blanks removed, each
// once and in the order the statement returned them first; NULL and empty values are left out.
QStringList distinctTexts(const Connection& connection, const QString& sql, const QVariantList& params = {});
// The first non-blank value of `column` in `table` in the order the rows were stored, trimmed
// (the first entry of that column's list of distinct values); empty when there is none. One row
// is read: a window shows it at once and reads the whole list when the user enters it.
QString firstText(const Connection& connection, const QString& table, const QString& column);

// The rows of a shown selection, in its order, with their running number "编号" in front: the
// printed lists number the rows as the grid shows them.
Selection numbered(const Selection& shown);

// Money summed exactly on both backends: each amount as whole cents (a 64-bit integer), then the
// integer sum. Summing the double columns directly loses cents once totals reach the hundreds of
// millions; integer sums stay exact for any ledger of amounts below db::kNumberLimit.
// centsOf("金额") is the cents of one row; sumOfCents(...) sums such an expression (NULL when no
// row counts).
QString centsOf(const QString& column);
QString sumOfCents(const QString& centsExpression);
// A money expression rounded to the cent in SQL, as the double "x.yz" reads as on both
// backends, for running totals kept by relative updates (0.1 + 0.2 stores 0.3).
QString roundedToCents(const QString& expression);

} // namespace cropdesk::db
