#pragma once

#include "db/outcome.h"
#include "db/serverlocation.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace cropdesk::accountsets {

// One tab of the summary: its rows under their column names and the totals line under them
// (empty for the tabs that have none).
struct SummaryTab
{
    QString caption;
    QStringList columns;
    QList<QVariantList> rows;
    QString totals;
};

struct Summary
{
    db::Outcome outcome;
    QList<SummaryTab> tabs; // in the order of tabCaptions()
};

// The order of two values of one column as the summary sorts its rows: NULL first, numbers and
// moments by value, texts by `texts` (Chinese by pinyin, see chineseOrder()) or, without one,
// by their characters, which is much quicker. Negative, zero or positive.
int compareValues(const QVariant& a, const QVariant& b, const QCollator* texts = nullptr);
// Chinese texts in the order Chinese readers expect (男 before 女), whatever the machine's locale.
const QCollator& chineseOrder();

// Sums the staff, temporary workers, land, stock, funds and plantings of several account sets
// (one per branch). Each account set is read once, through a connection of its own, in one
// consistent state; the rows are combined here, so two branches with equal rows both count.
// Read-only towards the account sets.
class CrossSummary
{
public:
    explicit CrossSummary(db::ServerLocation location);

    static QStringList tabCaptions();
    // Whether the tab shows a totals line under its grid (the stock and damage tabs do not).
    static bool hasTotals(const QString& caption);

    // The account sets to choose from, in name order.
    QStringList accountSets() const;

    // The summary of `selected` (in the order of the list). Staff and temporary workers are
    // listed row by row, ordered as the window shows them; the other tabs add up rows with equal
    // values in their grouping columns, across the account sets as within one: land and funds
    // by type, lots and plantings in the order met. The damage tabs show the last account set
    // only. Refuses an empty selection and names that are not listed. Throws DbError.
    Summary summarise(const QStringList& selected) const;

    static QString noneSelectedText();

private:
    db::ServerLocation m_location;
};

} // namespace cropdesk::accountsets
