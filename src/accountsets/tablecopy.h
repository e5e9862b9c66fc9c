#pragma once

#include "db/connection.h"
#include "db/transaction.h"

#include <QString>
#include <functional>
#include <optional>

namespace cropdesk::schema {
struct Table;
}

namespace cropdesk::accountsets {

// Rows copied so far, after each batch.
using RowsCopied = std::function<void(qint64 rows)>;

// Copies every row of `table` from `from` into the same table of `to`, hidden row keys and
// identity values included, so that both list their rows in the same order. Reads in pages by
// row key (a PostgreSQL result is otherwise read whole) and writes with prepared inserts of
// many rows each. Dates read as timestamps are written in the stored text forms. Runs inside
// whatever transactions the caller holds on the two connections. Gives the rows copied. Throws
// DbError.
qint64 copyTable(const db::Connection& from, const db::Connection& to, const schema::Table& table,
               const RowsCopied& copied = {});

// After rows were written with their keys by copyTable: new rows of `table` get keys above them.
void advanceKeys(const db::Connection& to, const schema::Table& table);

// One consistent state of every table of `connection`, read for as long as this lives: a
// transaction that sees no commit of another connection made after it began.
class Snapshot
{
public:
    explicit Snapshot(db::Connection& connection);

private:
    db::Transaction m_transaction;
};

// Row count of every table of the account set together.
qint64 countRows(const db::Connection& connection);

} // namespace cropdesk::accountsets
