/*
 * Builds the sales listing layout and passes it to StockDocument, with the page set to landscape.
 * The title band holds two labels, the kPeriod text and the kPrintDate text, instead of data
 * fields. setPeriod is the method that fills the kPeriod label. If setPeriod is never called, the
 * period label keeps whatever StockDocument holds for that key.
 */
#include "stock/documents/txsbbf.h"

#include "report/fieldformat.h"
#include "stock/documents/documentparts.h"

namespace cropdesk::stock {

namespace {
report::ReportDefinition layout()
{
    using namespace parts;
    // Thirteen columns, four of them numeric. Only 单价 is passed without the trailing true flag.
    const report::TableBuilder table({
        textColumn(QStringLiteral("客户名称"), QStringLiteral("客户名称"), 84),
        textColumn(QStringLiteral("出库单号"), QStringLiteral("出库单号"), kDocumentNumberWidth),
        textColumn(QStringLiteral("商品名称"), QStringLiteral("商品名称"), 84),
        numberColumn(QStringLiteral("数量"), QStringLiteral("数量"), kNumberWidth, true),
        textColumn(QStringLiteral("单位"), QStringLiteral("单位"), kUnitWidth),
        numberColumn(QStringLiteral("单价"), QStringLiteral("单价"), kNumberWidth),
        numberColumn(QStringLiteral("金额(元)"), QStringLiteral("金额"), kAmountWidth, true),
        textColumn(QStringLiteral("规格"), QStringLiteral("规格"), 80),
        textColumn(QStringLiteral("等级"), QStringLiteral("等级"), 65),
        textColumn(QStringLiteral("经办人"), QStringLiteral("经办人"), 70),
        dateColumn(QStringLiteral("销售日期"), QStringLiteral("日期"), kDateWidth + 2),
        textColumn(QStringLiteral("结款情况"), QStringLiteral("结款情况"), kSettlementWidth),
        numberColumn(QStringLiteral("未结金额(元)"), QStringLiteral("未结金额"), kAmountWidth, true),
    });

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("销售报表");
    // Among these documents, only this listing and the sales slip set a landscape orientation.
    definition.orientation = QPageLayout::Landscape;
    // The label positions are fixed at x = 0–400 and 400–700 and do not depend on table.width().
    // The title band's flag is false here, where the three slips pass true.
    definition.title =
        titleBand(QStringLiteral("产品销售报表"), false,
                  {
                      {label(StockDocument::kPeriod, QStringLiteral("时间区间：")), 0, 400},
                      {label(StockDocument::kPrintDate, QStringLiteral("报表生成时间：")), 400, 300},
                  },
                  table);
    definition.detail = detailBand(table);
    definition.summary = summaryBand(table, QStringLiteral("合计："), listingFooter(table.width()));
    return definition;
}
} // namespace

Txsbbf::Txsbbf() : StockDocument(layout()) {}

void Txsbbf::setPeriod(const QDate& start, const QDate& end)
{
    // Each date is formatted on its own through report::formatDate and joined with "至" between
    // them. The order of start and end is not checked, so a reversed pair prints reversed.
    setLabel(kPeriod, report::formatDate(start) + QStringLiteral("至") + report::formatDate(end));
}

} // namespace cropdesk::stock
