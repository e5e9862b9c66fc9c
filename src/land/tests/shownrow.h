#pragma once

#include "db/connection.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/selection.h"
#include "shownrows.h"

#include <QSqlRecord>
#include <QStringList>

namespace cropdesk::testing {

// Every row of the tables in the order stored, one "a|b|c" line each: what a refused action may
// not touch.
inline QString tablesText(const db::Connection& connection, const QStringList& tables)
{
    QStringList lines;
    for (const QString& table : tables) {
        db::Query query(connection, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") +
                                        db::Dialect::rowKey());
        query.exec();
        while (query.next()) {
            QStringList values{table};
            for (int i = 0; i < query.raw().record().count(); ++i)
                values << query.value(i).toString();
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace cropdesk::testing
