#pragma once

#include <QHash>
#include <QString>
#include <QVariantHash>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::report::testing {

// A text of `width` characters starting with `name`: unique among the columns of a table, so
// that a printout that cuts it no longer holds it.
QString widestText(const QString& name, int width);

// Inserts one row of `table` with the `given` values and every other column at its widest: texts
// as long as the schema allows, numbers of up to 15 digits (1234567.89, 1259005.2825,
// 999999999999.99, 2000000000 in turn), 2026-12-31 for dates (not to be given). Returns each
// column's value as a report prints it.
QHash<QString, QString> insertWidestRow(db::Connection& connection, const QString& table,
                                        const QVariantHash& given = {});

} // namespace cropdesk::report::testing
