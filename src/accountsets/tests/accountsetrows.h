#pragma once

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QMap>
#include <QStringList>

namespace cropdesk::testing {

// Every row of every table, in row-key order, each value in one form whichever backend it came
// from (a date-time as text, a number to 17 digits, bytes in hex), for comparing whole account
// sets; `withKeys` puts each row's hidden key in front.
inline QMap<QString, QStringList> accountSetRows(const db::Connection& connection, bool withKeys = false)
{
    QMap<QString, QStringList> all;
    for (const schema::Table& table : schema::tables()) {
        QStringList columns;
        for (const schema::Column& column : table.columns)
            columns << '"' + column.name + '"';
        if (withKeys)
            columns << db::Dialect::rowKey();
        db::Query query(connection, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                        .arg(columns.join(','), table.name, db::Dialect::rowKey()));
        query.exec();
        QStringList& rows = all[table.name];
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < table.columns.size(); ++i) {
                const QVariant value = query.value(i);
                if (value.isNull()) {
                    values << QStringLiteral("NULL");
                    continue;
                }
                switch (table.columns.at(i).type) {
                case schema::ColumnType::DateTime:
                    values << db::readDateTime(value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                    break;
                case schema::ColumnType::Float:
                    values << QString::number(value.toDouble(), 'g', 17);
                    break;
                case schema::ColumnType::Image:
                    values << QString::fromLatin1(value.toByteArray().toHex());
                    break;
                default:
                    values << value.toString();
                }
            }
            if (withKeys)
                values.prepend(query.value(int(table.columns.size())).toString());
            rows << values.join('|');
        }
    }
    return all;
}

} // namespace cropdesk::testing
