#pragma once

#include "db/serverlocation.h"

#include <QDate>
#include <QList>
#include <QString>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::bench {

// How big a book to make. The defaults are an enterprise with ten years of data.
struct BookSize
{
    int years = 10;
    int fundsRows = 1'000'000; // zj, the purchases of the materials lines included
    int materialLines = 200'000;
    int issueLines = 100'000;
    int plots = 50'000; // td, and one planting (cpzz) each
    int staff = 2'000;  // zgxx, each with a wage record (gzxx) for every month of the years
    int productLots = 20'000; // cprk
    int customers = 2'000;    // kh
    int salesLines = 100'000; // xs

    // The same book shrunk (or grown) by `factor`, for quick runs; at least one row of each.
    BookSize scaled(double factor) const;
};

// Rows written per table and the time each took.
struct TableFill
{
    QString table;
    qint64 rows = 0;
    qint64 ms = 0;
};

// Fills an account set (made by schema::createAccountSet, so it holds only the seed rows) with a
// realistic book ending on `lastDay`: funds bookings, materials receipts with their totals and
// funds rows, issues, plots and plantings, staff and their monthly wages, product lots, customers and sales. Document numbers follow
// the system's scheme (prefix, yyyymmdd, a sequence from 1 each day). The same seed gives the same
// book. Each table is written in one transaction; PostgreSQL's statistics are refreshed at the end,
// as its autovacuum would after a load like this.
QList<TableFill> generateLargeBook(db::Connection& connection, const BookSize& size, const QDate& lastDay,
                                   quint32 seed = 2016);

// The server the timing programs use: PostgreSQL from CROPDESK_PG_HOST, _PORT, _USER and
// _PASSWORD (as scripts/pg-test-cluster writes them), SQLite in `folder`.
db::ServerLocation benchLocation(db::Backend backend, const QString& folder);

} // namespace cropdesk::bench
