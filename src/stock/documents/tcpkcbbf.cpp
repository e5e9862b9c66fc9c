/*
 * Builds the layout of the product stock listing and passes it to StockDocument when a Tcpkcbbf is
 * constructed. Nine columns go into one TableBuilder that the headings, the detail row and the
 * totals share, and only 数量 is summed.
 */
#include "stock/documents/tcpkcbbf.h"

#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    // The last column is the only one whose heading and field name differ: it is headed 到期时间 but
    // prints 保质期至, and it is two pixels wider than kDateWidth.
    const report::TableBuilder table({
        textColumn(QStringLiteral("产品类型"), QStringLiteral("产品类型"), kProductTypeWidth),
        textColumn(QStringLiteral("名称"), QStringLiteral("名称"), 88),
        textColumn(QStringLiteral("加工后名称"), QStringLiteral("加工后名称"), 88),
        numberColumn(QStringLiteral("数量"), QStringLiteral("数量"), kNumberWidth, true),
        textColumn(QStringLiteral("单位"), QStringLiteral("单位"), kUnitWidth),
        textColumn(QStringLiteral("等级"), QStringLiteral("等级"), 84),
        textColumn(QStringLiteral("规格"), QStringLiteral("规格"), 116),
        numberColumn(QStringLiteral("成本价"), QStringLiteral("成本价"), kNumberWidth),
        dateColumn(QStringLiteral("到期时间"), QStringLiteral("保质期至"), kDateWidth + 2),
    });

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("产品库存报表");
    definition.title =
        titleBand(QStringLiteral("产品库存报表"), true,
                  {{label(StockDocument::kPrintDate, QStringLiteral("报表生成时间：")), 0, 300}}, table);
    definition.detail = detailBand(table);
    // Below the totals row comes the listing footer (page line and 制表 name), not a maker label as
    // on the slips.
    definition.summary = summaryBand(table, QStringLiteral("合计数量（件）："), listingFooter(table.width()));
    return definition;
}
} // namespace

Tcpkcbbf::Tcpkcbbf() : StockDocument(layout()) {}

} // namespace cropdesk::stock
