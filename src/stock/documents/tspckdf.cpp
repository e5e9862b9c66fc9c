/*
 * Builds the issue slip's fixed layout and hands it to StockDocument when a Tspckdf is
 * constructed. layout() declares the table first because two later parts are sized from
 * table.width(): the last title field and the maker item in the summary. The title band, the
 * detail band and the summary band all take that same table.
 */
#include "stock/documents/tspckdf.h"

#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    // The five widths add up to 120+200+90+70+238 = 718, so table.width() is 718 here.
    const report::TableBuilder table({
        textColumn(QStringLiteral("商品类型"), QStringLiteral("商品类型"), 120),
        textColumn(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 200),
        numberColumn(QStringLiteral("数量"), QStringLiteral("数量"), 90, true),
        textColumn(QStringLiteral("单位"), QStringLiteral("单位"), 70),
        textColumn(QStringLiteral("备注"), QStringLiteral("备注"), 238),
    });

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("商品出库单");
    // The three header fields sit side by side at x = 0–260, 260–460, and from 460 to the table's
    // right edge. With the 718 width, the last field is 718−460 = 258 wide and is formatted as a
    // date.
    definition.title =
        titleBand(QStringLiteral("生产资料出库单"), true,
                  {
                      {firstRow(QStringLiteral("出库单号"), QStringLiteral("出库单号：")), 0, 260},
                      {firstRow(QStringLiteral("经办人"), QStringLiteral("经办人：")), 260, 200},
                      {firstRow(QStringLiteral("出库时间"), QStringLiteral("出库时间：")), 460,
                       table.width() - 460, report::FieldKind::Date},
                  },
                  table);
    definition.detail = detailBand(table);
    definition.summary = summaryBand(table, QStringLiteral("所有商品合计："), {makerItem(table.width())});
    return definition;
}
} // namespace

Tspckdf::Tspckdf() : StockDocument(layout()) {}

} // namespace cropdesk::stock
