#pragma once

#include "db/serverlocation.h"

#include <QString>

namespace cropdesk::core {

// hjpz.ini: where the account sets are. The two sections of the old setup tool keep their
// names and keys; the section "数据库" chooses the backend and says what it needs:
//
//   [服务器ip]            ip=192.168.1.10
//   [SQL服务器名称]        服务器名称=NONGCHANG\HOME
//   [数据库]              类型=SQLite | PostgreSQL
//                         数据目录=data          (SQLite; relative to the file's folder)
//                         主机=  端口=5432  用户=  (PostgreSQL; 主机 defaults to ip)
//                         初始密码=1             (password of a new account set's administrator)
//
// The server login's password is never kept here: libpq takes it from PGPASSWORD or the
// standard password file (~/.pgpass, or the file PGPASSFILE names).
struct HjpzConfig
{
    QString serverIp;
    QString serverName;
    db::Backend backend = db::Backend::Postgresql;
    QString dataFolder;
    QString host;
    int port = 5432;
    QString user;
    QString initialPassword = defaultInitialPassword();

    static QString defaultInitialPassword();
    static QString fileName();

    // Reads `path`; a missing file or key reads as empty. A file with only the two old sections
    // names a database server at `ip`.
    static HjpzConfig read(const QString& path);
    // Writes the settings into `path`, keeping whatever else the file holds.
    bool write(const QString& path, QString* error = nullptr) const;

    // The configuration check of the login window: the server address is known.
    bool isPresent() const { return !serverIp.isEmpty(); }

    // Where the account sets are; a relative data folder is taken from `baseFolder`.
    db::ServerLocation location(const QString& baseFolder) const;
};

} // namespace cropdesk::core
