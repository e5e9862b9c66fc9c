#pragma once

#include "db/serverlocation.h"

#include <QString>

namespace cropdesk::schema {

struct CreationOutcome
{
    enum class Status { Created, InvalidName, AlreadyExists };
    Status status = Status::Created;
    // The text to show: the success text, or why nothing was created.
    QString message;

    bool created() const { return status == Status::Created; }
};

// The province stored as the seed unit's address.
QString seedUnitAddress();
QString seedUnitName();

// "成功创建新帐套：N！初始用户'系统管理员'密码为'P'", shown by every caller that creates one.
QString creationSuccessText(const QString& fullName, const QString& initialPassword);

// Creates the account set `fullName` at `location`: the database (or file), its 33 tables and the
// seed rows, the administrator's password being `initialPassword` (stored hashed). A bad or taken
// name is refused before anything is touched. A server failure throws DbError, and whatever had
// been built is removed first, so a half-made account set never stays behind.
CreationOutcome createAccountSet(const db::ServerLocation& location, const QString& fullName,
                                 const QString& initialPassword);

} // namespace cropdesk::schema
