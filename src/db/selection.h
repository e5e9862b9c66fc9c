#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace cropdesk::db {

// The rows a grid shows: a SELECT without ORDER BY, its bound parameters, and the order. Grid
// models page it ("... ORDER BY <orderBy> LIMIT ? OFFSET ?") and count it with count(*), so a
// large table is never read whole.
struct Selection
{
    QString sql;
    QVariantList params;
    QString orderBy;
};

// The WHERE of a filtered query, one condition at a time, every value bound: `where` is empty or
// " WHERE a AND b", `params` its values in order.
struct Where
{
    QString where;
    QVariantList params;

    void add(const QString& condition, const QVariantList& values)
    {
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condition;
        params += values;
    }
    // Whole days from `from` to `to`, whatever time of day a row carries.
    void addDays(const QString& column, const QDate& from, const QDate& to);
};

} // namespace cropdesk::db
