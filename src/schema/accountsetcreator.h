#pragma once

#include "db/serverlocation.h"

#include <QString>
#include <functional>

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

// The points a creation passes, in order, for a caller that follows its progress.
enum class CreationStep
{
    WorkDatabaseMade, // an empty database under a work name that no listing offers
    TablesMade,       // the 33 tables, inside the build's transaction
    Built,            // tables and seed rows committed, not yet under the account set's name
};

// Creates the account set `fullName` at `location`: the database (or file), its 33 tables and the
// seed rows, the administrator's password being `initialPassword` (stored hashed). A bad or taken
// name is refused before anything is touched. It is built under a work name and put in place in
// one step when complete: a failure (which throws DbError) or a program killed at any moment
// leaves no account set of that name, and the next creation of the name clears what was left.
CreationOutcome createAccountSet(const db::ServerLocation& location, const QString& fullName,
                                 const QString& initialPassword,
                                 const std::function<void(CreationStep)>& reached = {});

} // namespace cropdesk::schema
