#pragma once

#include <QString>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::stock {

// A table of running received totals (spzrk, cpzrk): one row per item, found by type, name and
// specification. Quantities change by relative updates inside the caller's transaction, under a
// lock on the item, so two workstations receiving at once lose nothing and never create the
// same item twice.
struct TotalsTable
{
    QString table;
    QString typeColumn;
    QString nameColumn;
    QString specColumn;
    QString unitColumn;
    QString quantityColumn;
    QString amountColumn = {}; // money kept to the cent beside the quantity, or none
};

struct ItemKey
{
    QString type;
    QString name;
    QString spec;
};

// What became of an item's total when a received quantity was taken off it.
enum class TotalChange
{
    Reduced,
    Deleted,
    KeptBecauseSmaller,
    NoTotal
};

// Adds `quantity` (and `amount`, where the table keeps one) to the item's first total row, or
// makes the row with `unit` when there is none.
void addToTotal(const db::Connection& connection, const TotalsTable& totals, const ItemKey& item,
                const QString& unit, double quantity, double amount = 0);
// Takes `quantity` (and `amount`) off the item's first total row: a total that falls to nothing
// is deleted, one already smaller than the quantity is left alone.
TotalChange takeFromTotal(const db::Connection& connection, const TotalsTable& totals, const ItemKey& item,
                          double quantity, double amount = 0);

// Whether what is left of a total after taking `taken` off is nothing: sums of typed decimals
// carry float noise (0.1 + 0.2 − 0.3 is not 0), so anything below the thirteenth significant
// digit counts as zero.
bool nothingLeft(double total, double taken);

} // namespace cropdesk::stock
