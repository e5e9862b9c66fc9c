/*
 * Builds the bands and columns that the stock layouts share. titleBand stacks a centred title, a
 * line of facts and the table's headings at fixed offsets. detailBand and summaryBand give the
 * detail row and the totals row to the same TableBuilder, so all three bands follow one column
 * grid, and its width also places the footer items. The column helpers fill a TableColumn with
 * heading, field, width and kind; number columns are also right-aligned and may be summed.
 */
#include "stock/documents/documentparts.h"

#include "stock/documents/stockdocument.h"

namespace cropdesk::stock::parts {

using report::Content;
using report::Item;

namespace {
// Offsets inside the title band: the title takes 0 to 42, the facts line starts at 48 and the
// headings at 76, so the band is 76 + 24 = 100 pixels high.
constexpr double kTitleHeight = 42;
constexpr double kFactsTop = 48;
constexpr double kHeadingsTop = 76;
constexpr double kExtrasGap = 8;

using report::parts::text;
} // namespace

report::BandDefinition titleBand(const QString& title, bool serifTitle, const QList<Fact>& facts,
                                 const report::TableBuilder& table)
{
    report::BandDefinition band;
    // The title spans the table's width, not the page's, so it is centred over the columns.
    Item heading = text(fixed(title), QRectF(0, 0, table.width(), kTitleHeight), Qt::AlignCenter);
    heading.font.family = serifTitle ? report::ReportFont::Family::Serif : report::ReportFont::Family::Sans;
    heading.font.pixelSize = 29;
    heading.font.bold = true;
    heading.font.underline = true;
    band.items.append(heading);

    for (const Fact& fact : facts) {
        Item item = text(fact.content, QRectF(fact.x, kFactsTop, fact.width, kRowHeight));
        item.kind = fact.kind;
        band.items.append(item);
    }
    table.addHeadings(band, kHeadingsTop, kHeadingHeight);
    band.height = kHeadingsTop + kHeadingHeight;
    return band;
}

report::BandDefinition detailBand(const report::TableBuilder& table, double height)
{
    report::BandDefinition band;
    table.addDetail(band, 0, height);
    band.height = height;
    return band;
}

report::BandDefinition summaryBand(const report::TableBuilder& table, const QString& totalLabel,
                                   const QList<Item>& extras)
{
    report::BandDefinition band;
    table.addTotals(band, 0, kHeadingHeight, totalLabel);
    // Each extra item is moved down by 24 + 8 = 32 pixels, so callers position extras from the top
    // of that line; the band then ends one row height below it.
    const double extrasTop = kHeadingHeight + kExtrasGap;
    for (Item item : extras) {
        item.rect.translate(0, extrasTop);
        band.items.append(item);
    }
    band.height = extrasTop + kRowHeight;
    return band;
}

Item makerItem(double width)
{
    // The label takes the last 260 pixels of the table width, so its right edge lines up with the
    // right edge of the last column.
    return text(label(StockDocument::kMaker), QRectF(width - 260, 0, 260, kRowHeight),
                Qt::AlignRight | Qt::AlignVCenter);
}

QList<Item> listingFooter(double width)
{
    return report::parts::pageLine(0) +
           QList<Item>{
               text(fixed(QStringLiteral("制表：")), QRectF(width - 220, 0, 60, kRowHeight),
                    Qt::AlignRight | Qt::AlignVCenter),
               text(label(StockDocument::kTabulator), QRectF(width - 160, 0, 160, kRowHeight)),
           };
}

report::TableColumn textColumn(const QString& heading, const QString& field, double width)
{
    report::TableColumn column;
    column.heading = heading;
    column.field = field;
    column.width = width;
    column.kind = report::FieldKind::Text;
    return column;
}

report::TableColumn numberColumn(const QString& heading, const QString& field, double width, bool summed)
{
    report::TableColumn column;
    column.heading = heading;
    column.field = field;
    column.width = width;
    column.kind = report::FieldKind::Number;
    column.summed = summed;
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

report::TableColumn dateColumn(const QString& heading, const QString& field, double width)
{
    report::TableColumn column;
    column.heading = heading;
    column.field = field;
    column.width = width;
    column.kind = report::FieldKind::Date;
    return column;
}

} // namespace cropdesk::stock::parts
