/*
 * Builds the receipt slip layout and hands it to StockDocument on construction. The ten-column
 * table is assembled first. The title band places its three header fields against it, and the date
 * field's width is derived from table.width(). The summary band carries a "合计：" caption and a
 * maker item spanning the table's full width.
 */
#include "stock/documents/tsprkdf.h"

#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    // The note column is built on its own so its pixelSize can be set to 11 before it is copied
    // into the table. It is the only column in this table with its own text size.
    report::TableColumn note = textColumn(QStringLiteral("备注"), QStringLiteral("备注"), 100);
    note.pixelSize = 11;
    const report::TableBuilder table({
        textColumn(QStringLiteral("供应商"), QStringLiteral("供应商名称"), 70),
        textColumn(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 76),
        textColumn(QStringLiteral("类型"), QStringLiteral("商品类型"), kTypeWidth),
        textColumn(QStringLiteral("规格"), QStringLiteral("商品规格"), 64),
        numberColumn(QStringLiteral("数量"), QStringLiteral("商品数量"), kNumberWidth, true),
        textColumn(QStringLiteral("单位"), QStringLiteral("商品单位"), kUnitWidth),
        numberColumn(QStringLiteral("单价"), QStringLiteral("商品单价"), kNumberWidth),
        numberColumn(QStringLiteral("金额"), QStringLiteral("金额"), kAmountWidth, true),
        dateColumn(QStringLiteral("保质期至"), QStringLiteral("保质期至"), kDateWidth),
        note,
    });

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("商品入库单");
    // The header fields span x = 0–190, 190–520 (330 wide for the handler) and 520 to the table's
    // right edge. The last of these is formatted as a date.
    definition.title =
        titleBand(QStringLiteral("生产资料入库单"), true,
                  {
                      // 经办人 holds up to 20 characters here.
                      {firstRow(QStringLiteral("入库单号"), QStringLiteral("入库单号：")), 0, 190},
                      {firstRow(QStringLiteral("经办人"), QStringLiteral("经办人：")), 190, 330},
                      {firstRow(QStringLiteral("入库时间"), QStringLiteral("入库时间：")), 520,
                       table.width() - 520, report::FieldKind::Date},
                  },
                  table);
    definition.detail = detailBand(table);
    definition.summary = summaryBand(table, QStringLiteral("合计："), {makerItem(table.width())});
    return definition;
}
} // namespace

Tsprkdf::Tsprkdf() : StockDocument(layout()) {}

} // namespace cropdesk::stock
