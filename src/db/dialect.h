#pragma once

#include "db/serverlocation.h"

#include <QString>
#include <QStringList>
#include <memory>

class QSqlDatabase;

namespace cropdesk::db {

class Connection;

// An account set being created. It is built in a work database whose name no listing offers and
// becomes the account set in one step once complete, so a creation cut off at any moment leaves
// either nothing that is listed or the whole account set. While it lives it keeps other creators
// of the same name waiting; destroyed unpublished, it removes the work database.
class DatabaseCreation
{
public:
    virtual ~DatabaseCreation() = default;
    DatabaseCreation(const DatabaseCreation&) = delete;
    DatabaseCreation& operator=(const DatabaseCreation&) = delete;

    // What to build in: Connection::open(location, workName()).
    const QString& workName() const { return m_workName; }

    // Puts the built work database in place as the account set, in a step that survives a crash.
    // `building` (the connection it was built on, with no transaction open) is closed first.
    virtual void publish(Connection& building) = 0;

protected:
    explicit DatabaseCreation(QString workName) : m_workName(std::move(workName)) {}

private:
    QString m_workName;
};

// Everything that differs between the embedded SQLite store and a PostgreSQL server.
// No other code asks which backend it runs on.
class Dialect
{
public:
    virtual ~Dialect() = default;

    static const Dialect& of(Backend backend);

    virtual Backend backend() const = 0;
    virtual QString driverName() const = 0;

    // Connections. `database` is an account-set name, or empty for the server itself.
    virtual void configure(QSqlDatabase& db, const ServerLocation& location, const QString& database) const = 0;
    virtual void afterOpen(const Connection& connection) const = 0;

    // Transactions.
    virtual QString beginStatement() const = 0;
    // Serialises work on `key` (a document-number prefix, say) between connections until the
    // current transaction ends.
    virtual void lockKeyInTransaction(const Connection& connection, const QString& key) const = 0;

    // Column types and the two kinds of generated keys.
    QString textType(int width) const;
    virtual QString floatType() const = 0;
    QString integerType() const;
    virtual QString dateTimeType() const = 0;
    virtual QString binaryType() const = 0;
    virtual QString identityColumnType() const = 0;
    // Definition of the hidden row key column appended to every table, or empty where the
    // table's identity column is that key already. A key is never given to a second row, even
    // after the row that had it is deleted.
    virtual QString hiddenRowKeyDefinition(bool besideIdentity) const = 0;
    // Name by which statements reach the hidden row key, the same on both backends.
    static QString rowKey();
    // The row key as a result column: "rowid AS rowkey". SQLite names a bare rowid after the
    // table's INTEGER PRIMARY KEY where there is one (zj."ID"), so grids read it by this alias.
    static QString rowKeyColumn();
    static QString rowKeyAlias();
    // " WHERE <row key> = ?": one row by its key.
    static QString whereRowKey();
    // A text column compared as the screens show it: trimmed, NULL as empty.
    static QString trimmed(const QString& column);

    // Whether the connection's database holds a table of that name.
    virtual bool tableExists(const Connection& connection, const QString& table) const = 0;
    // The columns of that table as stored, in their order (empty when there is no such table).
    virtual QStringList columnsOf(const Connection& connection, const QString& table) const = 0;
    // Appended to a SELECT of one table's row inside a transaction: holds the row against other
    // writers until the transaction ends (empty where the transaction holds the whole database).
    virtual QString lockRowsClause() const = 0;

    // Account-set databases.
    virtual QStringList listDatabases(const ServerLocation& location) const = 0;
    virtual bool databaseExists(const ServerLocation& location, const QString& name) const = 0;
    // An empty database, at once listed when its name follows the naming rules.
    virtual void createDatabase(const ServerLocation& location, const QString& name) const = 0;
    virtual void dropDatabase(const ServerLocation& location, const QString& name) const = 0;

    // Starts creating the account set `name`: waits while another program creates it, removes
    // what an earlier creation of it that was cut off left behind and makes an empty work
    // database. Null when `name` exists already. Throws DbError.
    virtual std::unique_ptr<DatabaseCreation> beginCreation(const ServerLocation& location,
                                                            const QString& name) const = 0;
    // The work database of `name` while it is being created: a name of letters, digits and
    // underscores that no account-set listing offers.
    static QString workDatabaseName(const QString& name);
    // Drops `name` unless another session works in it (then false, nothing touched).
    virtual bool dropDatabaseUnlessInUse(const ServerLocation& location, const QString& name) const = 0;
    // Sessions of other programs (other workstations) working in the database of `connection`
    // now; 0 where the store cannot tell.
    virtual int otherSessions(const Connection& connection) const = 0;
    // Makes the files of `name` readable and writable by their owner only, where it has files.
    virtual void restrictToOwner(const ServerLocation& location, const QString& name) const = 0;

    // Backups. A statement that writes the connection's whole database into the new SQLite file
    // bound to it, or empty where the tables are copied one by one.
    virtual QString copyIntoFileStatement() const = 0;
    // First statement of a transaction that reads one consistent state of every table, or empty
    // where every transaction does.
    virtual QString snapshotStatement() const = 0;
    // Between "INSERT INTO t (...)" and "VALUES": lets a restore write the stored row keys.
    virtual QString keepKeysClause() const = 0;
    // After keys were written explicitly: new rows of `table` get keys above the largest of
    // `keyColumns` (and above any they would have got before).
    virtual void advanceKeyCounters(const Connection& connection, const QString& table,
                                    const QStringList& keyColumns) const = 0;
};

} // namespace cropdesk::db
