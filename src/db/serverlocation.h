#pragma once

#include <QString>

namespace cropdesk::db {

enum class Backend { Sqlite, Postgresql };

// Where account sets live: a data folder of SQLite files, or a PostgreSQL server.
// The password stays empty unless a caller has one from a setting; libpq then falls back to
// PGPASSWORD or the standard password file.
struct ServerLocation
{
    Backend backend = Backend::Sqlite;
    QString dataFolder;
    QString host;
    int port = 5432;
    QString user;
    QString password;
    int connectTimeoutSeconds = 5;
};

} // namespace cropdesk::db
