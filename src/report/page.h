#pragma once

#include "report/reportdefinition.h"

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace cropdesk::report {

enum class Band
{
    PageHeader,
    Title,
    Detail,
    Summary,
    PageFooter
};

// The page line a report that runs past one page prints where none of its bands numbers the page
// (see ReportDefinition::numberPages): one PageFooter text from PageNumber, "第n页 共N页", this high
// at the foot of the page above the page footer, and this far below everything else on the page.
inline constexpr double kPageLineHeight = 16;
inline constexpr double kPageLineGap = 4;

// A text placed on a page, already fitted to its rectangle (wrapped lines joined by '\n', a
// shrunk number in its smaller font), so what a test reads is what gets printed.
struct PageText
{
    QRectF rect;
    QString text;
    ReportFont font;
    Qt::Alignment alignment;
    Band band = Band::Title;
    // What produced it: its content kind and name (the field, label or fixed text).
    Content::Kind source = Content::Kind::Fixed;
    QString name;
    // The row of the query for detail texts, -1 elsewhere.
    int row = -1;
};

struct Page
{
    QList<PageText> texts;
    QList<QRectF> frames;
};

// The pages of one report, ready to paint. Positions are in layout units (see kUnitsPerInch).
struct LaidOutReport
{
    QString caption;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF pageSize;
    QList<Page> pages;
    int rowCount = 0;
};

} // namespace cropdesk::report
