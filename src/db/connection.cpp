/*
 * Wraps a named QSqlDatabase registration in a move-only object. open() gives each connection a
 * unique name from a process-wide counter, then lets the backend's Dialect configure the driver
 * before opening and adjust the connection after opening. close() drops the registration and is
 * called by both the destructor and move assignment. Moves take the name and leave the source's
 * name empty, so only one object ever removes a given registration. handle() looks the database up
 * by name without opening it.
 */
#include "db/connection.h"

#include "db/dberror.h"
#include "db/dialect.h"

#include <QSqlError>
#include <atomic>

namespace cropdesk::db {

namespace {
QString nextConnectionName()
{
    // The counter is atomic, so connections opened on different threads still get distinct names.
    static std::atomic<int> counter{0};
    return QStringLiteral("cropdesk-%1").arg(++counter);
}
} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

Connection::Connection(Connection&& other) noexcept
    : m_connectionName(std::exchange(other.m_connectionName, {})),
      m_location(std::move(other.m_location)),
      m_database(std::move(other.m_database)),
      m_transaction(std::move(other.m_transaction))
{
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        // Releases this object's own registration before taking over the other's.
        close();
        m_connectionName = std::exchange(other.m_connectionName, {});
        m_location = std::move(other.m_location);
        m_database = std::move(other.m_database);
        m_transaction = std::move(other.m_transaction);
    }
    return *this;
}

Connection Connection::open(const ServerLocation& location, const QString& database)
{
    const Dialect& dialect = Dialect::of(location.backend);
    Connection connection;
    // The name is set before addDatabase, so if a later throw escapes, the local connection's
    // destructor still removes the registration.
    connection.m_connectionName = nextConnectionName();
    connection.m_location = location;
    connection.m_database = database;
    connection.m_transaction = std::make_unique<TransactionState>();

    QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), connection.m_connectionName);
    // The handle is invalid when the dialect's driver is not available.
    if (!db.isValid())
        throw DbError(QStringLiteral("缺少数据库驱动 ") + dialect.driverName());
    dialect.configure(db, location, database);
    if (!db.open())
        throw DbError(db.lastError());
    dialect.afterOpen(connection);
    return connection;
}

bool Connection::isOpen() const
{
    return !m_connectionName.isEmpty() && handle().isOpen();
}

void Connection::close()
{
    if (m_connectionName.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

QSqlDatabase Connection::handle() const
{
    // Passing false looks the database up without opening it again.
    return QSqlDatabase::database(m_connectionName, false);
}

const Dialect& Connection::dialect() const
{
    return Dialect::of(m_location.backend);
}

} // namespace cropdesk::db
