#pragma once

#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

namespace cropdesk::report {

// Report layouts are drawn in pixels of a 96 dpi screen, the unit their font sizes are given in.
inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;

// A font as a layout names it. Families are mapped to installed fonts in one place (reportfont.cpp).
struct ReportFont
{
    enum class Family
    {
        Sans,
        Serif
    };
    Family family = Family::Sans;
    int pixelSize = 13;
    bool bold = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const ReportFont&) const = default;
};

// How a field's value turns into text. Auto goes by the value's type, which suffices on PostgreSQL;
// SQLite returns dates as text, so date fields say so. The kind also says how a text too wide for
// its item fits: numbers (Number, or Auto with a numeric value; sums and page numbers too) shrink
// first and wrap only when still too wide, other texts wrap. Labels carrying a figure say Number.
enum class FieldKind
{
    Auto,
    Text,
    Number,
    Date
};

// Where a printed text comes from.
struct Content
{
    enum class Kind
    {
        Fixed,         // `name` is the text itself
        Label,         // a free label the calling screen fills, by name
        FirstRowField, // a field of the first row (document facts of a slip)
        LastRowField,  // a field of the last row
        RowField,      // a field of the current row (detail band only)
        Sum,           // the sum of a field over all rows, empty values counting as zero
        PageNumber,
        PageCount,
    };
    Kind kind = Kind::Fixed;
    QString name;
    // Printed around the value, e.g. "共" and "页" around the page count.
    QString prefix;
    QString suffix;
};

// One positioned element of a band. `rect` is relative to the band's top left.
struct Item
{
    QRectF rect;
    Content content;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    FieldKind kind = FieldKind::Auto;
    bool framed = false;
};

// A band's items sharing their top and height form a line (a table row, a line of captions). A
// text that wraps grows its line, the frames of the line grow with it, and every line below moves
// down; the band grows by as much.
struct BandDefinition
{
    double height = 0;
    QList<Item> items;
};

// A banded layout: the page header on top of every page, the title band once below it on page 1,
// the detail band once per row, the summary band once after the last row and the page footer at
// the foot of every page. Page headers and footers keep their height: they are fitted once per
// layout, before the rows, and only their page figures change from page to page.
struct ReportDefinition
{
    QString caption;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginMm = 10;
    BandDefinition pageHeader;
    BandDefinition title;
    BandDefinition detail;
    BandDefinition summary;
    BandDefinition pageFooter;
    // A report that runs past one page prints a small page line "第n页 共N页" at the foot of each
    // page none of its bands numbers (with the summary's page line, all but the last).
    bool numberPages = true;

    // Size of the page and of the area inside the margins, in layout units.
    QSizeF pageSize() const;
    QRectF contentRect() const;
};

} // namespace cropdesk::report
