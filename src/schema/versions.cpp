/*
 * Tracks which schema version an account set's database holds and brings older ones up to
 * kSchemaVersion. storedVersion reads the version table, or infers version 1 or 0 from whether the
 * bm table exists. upgradeSchema checks the starting version, runs upgradeTo2 when the set
 * predates version 2, then records the new version with writeVersion. Every step issues its
 * statements through the caller's connection, so all of them share its transaction.
 */
#include "schema/versions.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "schema/tables.h"

namespace cropdesk::schema {

namespace {

const QString kVersionTable = QStringLiteral("cropdesk_version");

// With withKey the row key comes first, so the INSERT … SELECT in rebuildWithOwnKey copies each
// row's existing key into the new table.
QString quotedColumns(const Table& table, bool withKey)
{
    QStringList columns;
    if (withKey)
        columns << db::Dialect::rowKey();
    for (const Column& column : table.columns)
        columns << QLatin1Char('"') + column.name + QLatin1Char('"');
    return columns.join(QStringLiteral(", "));
}

// Version 1 tables on SQLite used the plain rowid, which SQLite hands to the next row once the
// highest row is deleted. Each is built again with a key column of its own that never is, every
// row keeping its key.
void rebuildWithOwnKey(const db::Connection& connection, const Table& table)
{
    const db::Dialect& dialect = connection.dialect();
    const QString work = QStringLiteral("cropdesk_rebuild_") + table.name;
    db::execute(connection, createTableStatement(table, dialect, work));
    db::execute(connection, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                                .arg(work, quotedColumns(table, true), table.name));
    // The old table must be dropped before the rename, since the work table cannot take a name
    // still in use.
    db::execute(connection, QStringLiteral("DROP TABLE %1").arg(table.name));
    db::execute(connection, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(work, table.name));
}

bool needsOwnKey(const db::Connection& connection, const Table& table)
{
    const db::Dialect& dialect = connection.dialect();
    // An empty hidden-key definition means the dialect needs no rebuild. A table that already has
    // the key column was rebuilt before, so a rerun skips it.
    return !dialect.hiddenRowKeyDefinition(table.hasIdentity()).isEmpty() &&
           !dialect.columnsOf(connection, table.name).contains(db::Dialect::rowKey());
}

void upgradeTo2(const db::Connection& connection, const UpgradeProgress& progress)
{
    // Each table of either loop below advances done by one against this total.
    const int total = int(storedTables().size());
    int done = 0;
    for (const Table& table : tables()) {
        if (needsOwnKey(connection, table))
            rebuildWithOwnKey(connection, table);
        for (const QString& statement : createIndexStatements(table))
            db::execute(connection, statement);
        if (progress)
            progress(++done, total);
    }
    for (const Table& table : bookkeepingTables()) {
        if (!connection.dialect().tableExists(connection, table.name)) {
            for (const QString& statement : createStatements(table, connection.dialect()))
                db::execute(connection, statement);
        }
        if (progress)
            progress(++done, total);
    }
}

} // namespace

int storedVersion(const db::Connection& connection)
{
    const db::Dialect& dialect = connection.dialect();
    if (dialect.tableExists(connection, kVersionTable))
        return db::scalar(connection, QStringLiteral("SELECT max(版本) FROM ") + kVersionTable).toInt();
    return dialect.tableExists(connection, QStringLiteral("bm")) ? 1 : 0;
}

const QList<Table>& tablesOfVersion(int version)
{
    return version >= 2 ? storedTables() : tables();
}

void writeVersion(const db::Connection& connection, int version)
{
    // Clearing first leaves exactly one row, the version just written.
    db::execute(connection, QStringLiteral("DELETE FROM ") + kVersionTable);
    db::execute(connection, QStringLiteral("INSERT INTO ") + kVersionTable + QStringLiteral(" (版本) VALUES (?)"),
                {version});
}

void upgradeSchema(const db::Connection& connection, int from, const UpgradeProgress& progress)
{
    // Zero (no account set) and versions newer than this program are refused.
    if (from < 1 || from > kSchemaVersion)
        throw db::DbError(QStringLiteral("无法升级数据版本为 %1 的帐套").arg(from));
    if (from < 2)
        upgradeTo2(connection, progress);
    writeVersion(connection, kSchemaVersion);
}

QString tooNewText(const QString& accountSet, int version)
{
    return QStringLiteral("帐套“%1”的数据版本为 %2，本程序只能使用版本 %3 及以前的帐套，请使用新版本的程序！")
        .arg(accountSet)
        .arg(version)
        .arg(kSchemaVersion);
}

} // namespace cropdesk::schema
