/*
 * Builds the landscape sales slip layout and hands it to StockDocument on construction. The header
 * fields are bound with firstRow, while the sale date is a LastRowField item placed in the summary
 * band. That summary item sits next to a maker item as wide as the table. The header field
 * positions are fixed pixel offsets, not values derived from the table width.
 */
#include "stock/documents/txsdf.h"

#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    const report::TableBuilder table({
        textColumn(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 160),
        numberColumn(QStringLiteral("数量"), QStringLiteral("数量"), kNumberWidth, true),
        textColumn(QStringLiteral("单位"), QStringLiteral("单位"), 60),
        numberColumn(QStringLiteral("单价"), QStringLiteral("单价"), 86),
        numberColumn(QStringLiteral("金额"), QStringLiteral("金额"), 100, true),
        textColumn(QStringLiteral("规格"), QStringLiteral("规格"), 130),
        // 等级 holds up to 8 characters.
        textColumn(QStringLiteral("等级"), QStringLiteral("等级"), 110),
        textColumn(QStringLiteral("备注"), QString(), 88),
        textColumn(QStringLiteral("结款情况"), QStringLiteral("结款情况"), kSettlementWidth + 15),
        numberColumn(QStringLiteral("未结金额"), QStringLiteral("未结金额"), 100, true),
    });

    // The sale-date item is 400 wide and one kRowHeight tall at the summary's origin. It reads the
    // "日期" field through Content::Kind::LastRowField and is formatted as a date.
    report::Item saleDate;
    saleDate.rect = QRectF(0, 0, 400, kRowHeight);
    saleDate.content = {
        report::Content::Kind::LastRowField, QStringLiteral("日期"), QStringLiteral("销售时间："), {}};
    saleDate.kind = report::FieldKind::Date;

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("销售单");
    definition.orientation = QPageLayout::Landscape;
    // The header fields run x = 0–470, 470–750 and 750–1047. The 出库单号 field appears under the
    // label "销售单号：".
    definition.title =
        titleBand(QStringLiteral("产品销售单"), true,
                  {
                      // Customer names hold up to 30 characters.
                      {firstRow(QStringLiteral("客户名称"), QStringLiteral("客户名称：")), 0, 470},
                      {firstRow(QStringLiteral("出库单号"), QStringLiteral("销售单号：")), 470, 280},
                      {firstRow(QStringLiteral("经办人"), QStringLiteral("经办人：")), 750, 297},
                  },
                  table);
    definition.detail = detailBand(table);
    // The summary band's item list holds the sale-date item first, then the maker item.
    definition.summary =
        summaryBand(table, QStringLiteral("所有商品合计："), {saleDate, makerItem(table.width())});
    return definition;
}
} // namespace

Txsdf::Txsdf() : StockDocument(layout()) {}

} // namespace cropdesk::stock
