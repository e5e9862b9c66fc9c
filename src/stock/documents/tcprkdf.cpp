/*
 * Builds the layout of the landscape product receipt slip for Tcprkdf. Thirteen columns go into
 * one TableBuilder. The facts line reads 入库单号, 经办人 and 入库时间 through firstRow. The totals row sums
 * 数量, with the maker label on the line below it.
 */
#include "stock/documents/tcprkdf.h"

#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    // The columns are kept as a list rather than given straight to TableBuilder, because each
    // column's heading size is changed before the builder is made.
    QList<report::TableColumn> columns = {
        textColumn(QStringLiteral("产品类型"), QStringLiteral("产品类型"), kProductTypeWidth),
        textColumn(QStringLiteral("名称"), QStringLiteral("名称"), 80),
        textColumn(QStringLiteral("加工后名称"), QStringLiteral("加工后名称"), 80),
        numberColumn(QStringLiteral("数量"), QStringLiteral("数量"), kNumberWidth, true),
        textColumn(QStringLiteral("单位"), QStringLiteral("单位"), kUnitWidth),
        // The receipt's query keeps 5 characters of 等级, 8 of 规格 and 12 of 备注: one line each.
        textColumn(QStringLiteral("等级"), QStringLiteral("等级"), 72),
        textColumn(QStringLiteral("规格"), QStringLiteral("规格"), 108),
        textColumn(QStringLiteral("种植单位"), QStringLiteral("种植单位"), 76),
        textColumn(QStringLiteral("产地"), QStringLiteral("产地"), 76),
        textColumn(QStringLiteral("土地"), QStringLiteral("土地"), 55),
        dateColumn(QStringLiteral("种植时间"), QStringLiteral("种植时间"), kDateWidth + 2),
        dateColumn(QStringLiteral("保质期至"), QStringLiteral("保质期至"), kDateWidth + 2),
        textColumn(QStringLiteral("备注"), QStringLiteral("备注"), 160),
    };
    // Thirteen headings side by side: a size smaller.
    for (report::TableColumn& column : columns)
        column.headingPixelSize = 12;
    const report::TableBuilder table(columns);

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("产品入库单");
    definition.orientation = QPageLayout::Landscape;
    // The three facts sit side by side at x 0, 300 and 550, with widths 300, 250 and 300, so they
    // end at 850. 入库时间 is marked as a date field so that it prints as a date.
    definition.title =
        titleBand(QStringLiteral("产品入库单"), true,
                  {
                      {firstRow(QStringLiteral("入库单号"), QStringLiteral("入库单号：")), 0, 300},
                      {firstRow(QStringLiteral("经办人"), QStringLiteral("经办人：")), 300, 250},
                      {firstRow(QStringLiteral("入库时间"), QStringLiteral("入库时间：")), 550, 300,
                       report::FieldKind::Date},
                  },
                  table);
    definition.detail = detailBand(table);
    // makerItem gets the table width, so the 制单人 label ends under the right edge of the last
    // column.
    definition.summary = summaryBand(table, QStringLiteral("数量合计："), {makerItem(table.width())});
    return definition;
}
} // namespace

Tcprkdf::Tcprkdf() : StockDocument(layout()) {}

} // namespace cropdesk::stock
