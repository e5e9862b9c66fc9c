/*
 * Short constructors for contents and items, so the layouts build texts, table cells and the page
 * line with one font and look.
 */
#include "report/parts.h"

#include "report/tablebuilder.h"

namespace cropdesk::report::parts {

Content fixed(const QString& text)
{
    return {Content::Kind::Fixed, text, {}, {}};
}

Content label(const QString& name, const QString& prefix)
{
    return {Content::Kind::Label, name, prefix, {}};
}

Content rowField(const QString& field)
{
    return {Content::Kind::RowField, field, {}, {}};
}

Content firstRow(const QString& field, const QString& prefix)
{
    return {Content::Kind::FirstRowField, field, prefix, {}};
}

Item text(const Content& content, const QRectF& rect, Qt::Alignment alignment)
{
    Item item;
    item.rect = rect;
    item.content = content;
    // Every text starts in a 13 pixel sans font; cell reuses it and only sets bold and the frame.
    item.font = sansFont(13);
    item.alignment = alignment;
    return item;
}

Item cell(const Content& content, const QRectF& rect, bool bold, Qt::Alignment alignment)
{
    Item item = text(content, rect, alignment);
    item.font.bold = bold;
    item.framed = true;
    return item;
}

// Two texts 80 units wide, the page count at x 0 and the page number at x 80, one line high; `top`
// is relative to the band the items are added to.
QList<Item> pageLine(double top)
{
    return {
        text({Content::Kind::PageCount, {}, QStringLiteral("共"), QStringLiteral("页")},
             QRectF(0, top, 80, kLineHeight)),
        text({Content::Kind::PageNumber, {}, QStringLiteral("第"), QStringLiteral("页")},
             QRectF(80, top, 80, kLineHeight)),
    };
}

} // namespace cropdesk::report::parts
