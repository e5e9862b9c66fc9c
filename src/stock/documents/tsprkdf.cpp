#include "stock/documents/tsprkdf.h"

#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    report::TableColumn note = textColumn(QStringLiteral("备注"), QStringLiteral("备注"), 132);
    note.pixelSize = 11;
    note.maxLines = 2;
    const report::TableBuilder table({
        textColumn(QStringLiteral("供应商"), QStringLiteral("供应商名称"), 90),
        textColumn(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 90),
        textColumn(QStringLiteral("类型"), QStringLiteral("商品类型"), 52),
        textColumn(QStringLiteral("规格"), QStringLiteral("商品规格"), 64),
        numberColumn(QStringLiteral("数量"), QStringLiteral("商品数量"), 52, true),
        textColumn(QStringLiteral("单位"), QStringLiteral("商品单位"), 40),
        numberColumn(QStringLiteral("单价"), QStringLiteral("商品单价"), 56),
        numberColumn(QStringLiteral("金额"), QStringLiteral("金额"), 66, true),
        dateColumn(QStringLiteral("保质期至"), QStringLiteral("保质期至"), 76),
        note,
    });

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("商品入库单");
    definition.title =
        titleBand(QStringLiteral("生产资料入库单"), true,
                  {
                      {firstRow(QStringLiteral("入库单号"), QStringLiteral("入库单号：")), 0, 260},
                      {firstRow(QStringLiteral("经办人"), QStringLiteral("经办人：")), 260, 200},
                      {firstRow(QStringLiteral("入库时间"), QStringLiteral("入库时间：")), 460,
                       table.width() - 460, report::FieldKind::Date},
                  },
                  table);
    // The note wraps over two lines of its smaller font.
    definition.detail = detailBand(table, 32);
    definition.summary = summaryBand(table, QStringLiteral("合计："), {makerItem(table.width())});
    return definition;
}
} // namespace

Tsprkdf::Tsprkdf() : StockDocument(layout()) {}

} // namespace cropdesk::stock
