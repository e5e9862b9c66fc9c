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
    Title,
    Detail,
    Summary
};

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
