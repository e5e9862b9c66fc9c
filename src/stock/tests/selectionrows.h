#pragma once

#include "db/connection.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/selection.h"
#include "shownrows.h"

#include <QList>
#include <QSqlRecord>
#include <QVariantMap>

namespace cropdesk::testing {

// Runs a grid's selection as the grid would, in its order, and returns every row by column name.
inline QList<QVariantMap> selectionRows(const db::Connection& connection, const db::Selection& selection)
{
    db::Query query(connection, selection.sql + QStringLiteral(" ORDER BY ") + selection.orderBy);
    query.bindAll(selection.params).exec();
    QList<QVariantMap> rows;
    while (query.next()) {
        const QSqlRecord record = query.raw().record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        rows << row;
    }
    return rows;
}

// The column names of a selection, in their order.
inline QStringList selectionColumnNames(const db::Connection& connection, const db::Selection& selection)
{
    db::Query query(connection, selection.sql + QStringLiteral(" ORDER BY ") + selection.orderBy +
                                    QStringLiteral(" LIMIT 1"));
    query.bindAll(selection.params).exec();
    const QSqlRecord record = query.raw().record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// One column of a selection's rows, trimmed to text.
inline QStringList selectionColumn(const db::Connection& connection, const db::Selection& selection,
                                   const QString& column)
{
    QStringList values;
    for (const QVariantMap& row : selectionRows(connection, selection))
        values << row.value(column).toString().trimmed();
    return values;
}

// Every row of a table in the order stored, one "a|b|c" line each: what an action may not touch.
inline QString tableText(const db::Connection& connection, const QString& table)
{
    db::Query query(connection, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") +
                                    db::Dialect::rowKey());
    query.exec();
    QStringList lines;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.raw().record().count(); ++i)
            values << query.value(i).toString();
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace cropdesk::testing
