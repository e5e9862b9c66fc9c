/*
 * Builds the stock listing layout and passes it to StockDocument. Its only header field is a label
 * keyed by StockDocument::kPrintDate, not a data field. So it prints whatever text is stored under
 * that key. The detail band repeats the nine-column table. The summary combines a total caption
 * with listingFooter, which is sized to the table's width.
 */
#include "stock/documents/tspkcbbf.h"

#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    const report::TableBuilder table({
        textColumn(QStringLiteral("供应商"), QStringLiteral("供应商名称"), 96),
        textColumn(QStringLiteral("类型"), QStringLiteral("商品类型"), kTypeWidth),
        textColumn(QStringLiteral("名称"), QStringLiteral("商品名称"), 100),
        textColumn(QStringLiteral("规格"), QStringLiteral("商品规格"), 96),
        numberColumn(QStringLiteral("数量"), QStringLiteral("商品数量"), kNumberWidth),
        textColumn(QStringLiteral("单位"), QStringLiteral("商品单位"), kUnitWidth),
        numberColumn(QStringLiteral("单价"), QStringLiteral("商品单价"), kNumberWidth),
        numberColumn(QStringLiteral("金额（元）"), QStringLiteral("金额"), 90, true),
        dateColumn(QStringLiteral("到期时间"), QStringLiteral("保质期至"), kDateWidth + 8),
    });

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("商品库存报表");
    definition.title =
        titleBand(QStringLiteral("生产资料库存报表"), true,
                  {{label(StockDocument::kPrintDate, QStringLiteral("报表生成时间：")), 0, 300}}, table);
    definition.detail = detailBand(table);
    // Unlike the two slips, the summary here uses listingFooter(table.width()) instead of a single
    // maker item.
    definition.summary = summaryBand(table, QStringLiteral("合计金额（元）："), listingFooter(table.width()));
    return definition;
}
} // namespace

Tspkcbbf::Tspkcbbf() : StockDocument(layout()) {}

} // namespace cropdesk::stock
