#pragma once

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QStringList>

namespace cropdesk::testing {

// The tables of the account set that give a deleted newest row's key to the next new row: in
// each, a row is added, deleted and added again. Rows are left behind.
inline QStringList tablesGivingKeysAgain(const db::Connection& c)
{
    QStringList reusing;
    for (const schema::Table& table : schema::tables()) {
        const schema::Column& first = table.columns.at(table.hasIdentity() ? 1 : 0);
        const QVariant value = first.type == schema::ColumnType::Text       ? QVariant(QStringLiteral("新"))
                               : first.type == schema::ColumnType::DateTime ? db::dateValue(QDate(2026, 1, 1))
                                                                            : QVariant(1);
        const QString insert = QStringLiteral("INSERT INTO %1 (\"%2\") VALUES (?)").arg(table.name, first.name);
        const QString newest = QStringLiteral("SELECT max(%1) FROM %2").arg(db::Dialect::rowKey(), table.name);
        db::execute(c, insert, {value});
        const qint64 deleted = db::scalar(c, newest).toLongLong();
        db::execute(c, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.name, db::Dialect::rowKey()), {deleted});
        db::execute(c, insert, {value});
        if (db::scalar(c, newest).toLongLong() <= deleted)
            reusing << table.name;
    }
    return reusing;
}

} // namespace cropdesk::testing
