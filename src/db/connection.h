#pragma once

#include "db/serverlocation.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace cropdesk::db {

class Dialect;

// One open database connection: an account set, or the server itself when the database name is
// empty. Owns its QSqlDatabase registration and removes it when destroyed. Use it on the thread
// that opened it.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens `database` at `location`; throws DbError with the driver's message on failure.
    static Connection open(const ServerLocation& location, const QString& database);

    bool isOpen() const;
    void close();

    QSqlDatabase handle() const;
    const Dialect& dialect() const;
    const ServerLocation& location() const { return m_location; }
    // The account-set name this connection was opened on; empty for the server itself.
    const QString& databaseName() const { return m_database; }

private:
    friend class Transaction;
    struct TransactionState
    {
        int depth = 0;
        bool rollbackOnly = false;
    };

    QString m_connectionName;
    ServerLocation m_location;
    QString m_database;
    std::unique_ptr<TransactionState> m_transaction;
};

} // namespace cropdesk::db
