#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::land {

// One button of the overview: an identifier and whether anything is planted on it.
struct PlotButton
{
    QString plot;
    bool planted = false;

    bool operator==(const PlotButton&) const = default;
};

// What the land overview reads: the registered identifiers a page at a time, in sorted order,
// each with its planted state, and the text profile of one identifier. It only reads.
class LandOverview
{
public:
    static constexpr int kRows = 7;
    static constexpr int kColumns = 10;
    static constexpr int kPerPage = kRows * kColumns;

    explicit LandOverview(const db::Connection& connection);

    // Distinct registered identifiers.
    int plotCount() const;
    // Pages needed for `plots` identifiers; at least one, so the window always has a first page.
    static int pageCount(int plots);
    // "第一页", "第二页", … "第十五页", "第十六页", … counted from 0.
    static QString pageTitle(int page);

    // The identifiers of page `page` (from 0), row by row.
    QList<PlotButton> page(int page) const;
    // The page holding `plot`, or -1 when it is not registered.
    int pageOf(const QString& plot) const;

    // The profile the side panel shows, line by line: the plot and its responsible person, the
    // initial planting, the surveyed rows, the survival rate when some died, the reminders and
    // the materials used since planting.
    QStringList profile(const QString& plot) const;

private:
    const db::Connection& m_connection;
};

} // namespace cropdesk::land
