#pragma once

#include "db/connection.h"
#include "db/serverlocation.h"

#include <QStringList>

namespace cropdesk::core {

// The account sets at `location`, for the login window: a short-lived connection of its own,
// names filtered by the account-set naming rules, in name order. Any failure (server down,
// wrong address, no such folder) gives an empty list after at most the connection time-out.
QStringList listAccountSets(const db::ServerLocation& location);
// The same list for `cropdesk --list`, which must say why it has none: throws db::DbError with
// the reason in Chinese when the server cannot be reached or refuses the login, or the data
// folder is missing.
QStringList readAccountSets(const db::ServerLocation& location);

// Session.MainConnection: the chosen account set. Throws DbError with the driver's message.
db::Connection openAccountSet(const db::ServerLocation& location, const QString& name);

// The server without an account set, for creating, dropping and restoring account sets.
db::Connection openServer(const db::ServerLocation& location);

} // namespace cropdesk::core
