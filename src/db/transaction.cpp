/*
 * Lets nested write scopes share one database transaction through state kept on the Connection, a
 * depth count and a rollbackOnly flag. Only the outermost scope sends BEGIN, COMMIT or ROLLBACK.
 * An inner scope that ends without commit() sets rollbackOnly, and the outer commit() then throws
 * instead of committing.
 */
#include "db/transaction.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"

#include <QSqlQuery>

namespace cropdesk::db {

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    auto& state = *m_connection.m_transaction;
    if (state.depth == 0) {
        execute(m_connection, m_connection.dialect().beginStatement());
        state.rollbackOnly = false;
        m_outermost = true;
    }
    ++state.depth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    auto& state = *m_connection.m_transaction;
    --state.depth;
    if (!m_outermost) {
        state.rollbackOnly = true;
        return;
    }
    // Never throw from here: the connection may be gone, and the server rolls back anyway.
    QSqlQuery rollback(m_connection.handle());
    rollback.exec(QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    if (m_done)
        return;
    auto& state = *m_connection.m_transaction;
    if (!m_outermost) {
        --state.depth;
        m_done = true;
        return;
    }
    // The throw leaves m_done false, so the destructor still lowers the depth and sends ROLLBACK.
    if (state.rollbackOnly)
        throw DbError(QStringLiteral("操作中途失败，已全部撤销。"));
    execute(m_connection, QStringLiteral("COMMIT"));
    --state.depth;
    m_done = true;
}

} // namespace cropdesk::db
