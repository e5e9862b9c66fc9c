#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::schema {

struct Table;

// The shape of the account sets this program makes and works in. Each change of the stored shape
// is a new version with an upgrade step from the one before:
// 1  the 33 tables (no version recorded);
// 2  row keys never given twice on SQLite, the program's own tables (version, last document
//    numbers) and the indexes of the screens' sort orders and look-ups.
constexpr int kSchemaVersion = 2;

// The version of the account set on `connection`: what its version table says, 1 for an account
// set from before versions were recorded, 0 for a database that holds no account set.
int storedVersion(const db::Connection& connection);
// The tables an account set of `version` holds: the 33, and from version 2 the program's own.
const QList<Table>& tablesOfVersion(int version);
// Records `version` as the account set's; inside the caller's transaction.
void writeVersion(const db::Connection& connection, int version);

// Steps done and steps in all, as an upgrade goes on.
using UpgradeProgress = std::function<void(int done, int total)>;
// Brings an account set of version `from` to kSchemaVersion, inside the caller's transaction, so
// that it lands whole or not at all. Throws DbError.
void upgradeSchema(const db::Connection& connection, int from, const UpgradeProgress& progress = {});

// "帐套“X”的数据版本为 3，本程序只能使用版本 2 及以前的帐套，请使用新版本的程序！"
QString tooNewText(const QString& accountSet, int version);

} // namespace cropdesk::schema
