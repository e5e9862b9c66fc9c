#pragma once

#include "db/connection.h"
#include "db/dberror.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace cropdesk::accountsets {

// The driver's own connection, as its library's type: sqlite3 for the SQLite driver, PGconn for
// PostgreSQL's (the driver names the type after the library's struct).
template <typename Handle>
Handle* driverHandle(const db::Connection& connection)
{
    const QVariant handle = connection.handle().driver()->handle();
    if (!handle.isValid() || !handle.metaType().flags().testFlag(QMetaType::IsPointer))
        throw db::DbError(QStringLiteral("无法取得数据库连接"));
    return static_cast<Handle*>(*static_cast<void* const*>(handle.constData()));
}

} // namespace cropdesk::accountsets
