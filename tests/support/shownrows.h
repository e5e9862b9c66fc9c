#pragma once

#include "db/connection.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/selection.h"

#include <QSqlRecord>

namespace cropdesk::testing {

// The row of `key` as a grid over `selection` shows it, for an action on it.
inline db::PickedRow shownRow(const db::Connection& connection, const db::Selection& selection, qint64 key)
{
    db::Query query(connection, QStringLiteral("SELECT * FROM (") + selection.sql + QStringLiteral(") shown WHERE ") +
                                    db::Dialect::rowKeyAlias() + QStringLiteral(" = ?"));
    query.bindAll(selection.params).bind(key).exec();
    db::PickedRow picked(key);
    picked.shownBy = {selection.sql, selection.params, {}};
    if (query.next()) {
        for (int i = 0; i < query.raw().record().count(); ++i)
            picked.shown << query.value(i);
    }
    return picked;
}

} // namespace cropdesk::testing
