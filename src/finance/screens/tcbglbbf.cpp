/*
 * Defines the layout of the product cost report and fills it from a CostView. The layout has five
 * parts. The title holds the heading and a table of twelve caption/value pairs. The detail part
 * has one three-column line per row. The summary shows the totals, yield, average cost and note,
 * and the page footer shows the maker. setView writes every value into a named label in the order
 * of the kHead and kTotals tables. It also binds a row source that queries the labour and material
 * selections when the rows are read. prepare() stamps the print date.
 */
#include "finance/screens/tcbglbbf.h"

#include "core/clock.h"
#include "report/fieldformat.h"
#include "report/parts.h"
#include "report/preview/reportpreview.h"
#include "report/rowsource.h"

namespace cropdesk::finance {

namespace {

using report::parts::cell;
using report::parts::fixed;
using report::parts::label;
using report::parts::rowField;
using report::parts::text;

constexpr double kWidth = 718;
constexpr double kRowHeight = 24;
constexpr double kHeadTop = 72;

const QString kPrintDate = QStringLiteral("printDate");
const QString kMaker = QStringLiteral("maker");
const QString kStatusText = QStringLiteral("statusText");
const QString kYield = QStringLiteral("currentYield");
const QString kProductCost = QStringLiteral("productCost");
// Column names of the detail line; the bound row source builds every row in this order: section,
// name, amount.
const QStringList kLineColumns = {QStringLiteral("section"), QStringLiteral("name"),
                                  QStringLiteral("amount")};

// The head table: caption and label name, two pairs a line.
const QList<std::pair<QString, QString>> kHead = {
    {QStringLiteral("土地/单株编号"), QStringLiteral("identifier")},
    {QStringLiteral("土地面积(亩)"), QStringLiteral("area")},
    {QStringLiteral("土地类型"), QStringLiteral("landType")},
    {QStringLiteral("土地年租金(元)"), QStringLiteral("rent")},
    {QStringLiteral("土地说明"), QStringLiteral("landNote")},
    {QStringLiteral("产品类型"), QStringLiteral("productType")},
    {QStringLiteral("产品名称"), QStringLiteral("productName")},
    {QStringLiteral("种植时规格"), QStringLiteral("plantingSpec")},
    {QStringLiteral("种植数量"), QStringLiteral("plantingQuantity")},
    {QStringLiteral("种植日期"), QStringLiteral("plantingDate")},
    {QStringLiteral("采收日期"), QStringLiteral("harvestDate")},
    {QStringLiteral("预计生长期"), QStringLiteral("growthPeriod")},
};

// The totals: cost caption and label, budget caption and label, status label.
struct TotalsLine
{
    QString costCaption;
    QString cost;
    QString budgetCaption;
    QString budget;
    QString status;
};
// setView reads its totals list three entries per line (cost, budget, status), so its order must
// follow this table's order.
const QList<TotalsLine> kTotals = {
    {QStringLiteral("合计人工成本(元)"), QStringLiteral("labourTotal"), QStringLiteral("预算人工成本(元)"),
     QStringLiteral("labourBudget"), QStringLiteral("labourStatus")},
    {QStringLiteral("合计物资成本(元)"), QStringLiteral("materialTotal"), QStringLiteral("预算物资成本(元)"),
     QStringLiteral("materialBudget"), QStringLiteral("materialStatus")},
    {QStringLiteral("平均每亩成本(元)"), QStringLiteral("costPerMu"), QStringLiteral("预算平均每亩成本(元)"),
     QStringLiteral("budgetPerMu"), QStringLiteral("perMuStatus")},
};

// A label cell typed as a number, used for the cost and budget figures.
report::Item figureCell(const QString& name, const QRectF& rect)
{
    report::Item item = cell(label(name), rect);
    item.kind = report::FieldKind::Number;
    return item;
}

// A left-aligned label cell typed as text, for values such as statuses, yield and the head table's
// entries.
report::Item textCell(const QString& name, const QRectF& rect)
{
    report::Item item = cell(label(name), rect, false, Qt::AlignLeft | Qt::AlignVCenter);
    item.kind = report::FieldKind::Text;
    return item;
}

report::ReportDefinition layout()
{
    report::ReportDefinition definition;
    definition.caption = QStringLiteral("成本管理报表");
    definition.orientation = QPageLayout::Portrait;

    report::Item heading =
        text(fixed(QStringLiteral("产品成本管理报表")), QRectF(0, 0, kWidth, 42), Qt::AlignCenter);
    heading.font.pixelSize = 29;
    heading.font.bold = true;
    definition.title.items = {
        heading,
        text(label(kPrintDate, QStringLiteral("报表生成时间：")), QRectF(kWidth - 260, 46, 260, kRowHeight),
             Qt::AlignRight | Qt::AlignVCenter),
    };
    // Each pair takes half the width: a 130-wide caption plus a 718 / 2 − 130 = 229-wide value, so
    // the second pair starts at x 359.
    const double captionWidth = 130;
    const double valueWidth = kWidth / 2 - captionWidth;
    for (qsizetype i = 0; i < kHead.size(); ++i) {
        // Two pairs to a line: for i = 5, top = 72 + (5 / 2) × 24 = 120 and left = 1 × 359, the
        // right half of the third line.
        const double top = kHeadTop + double(i / 2) * kRowHeight;
        const double left = (i % 2) * (captionWidth + valueWidth);
        definition.title.items << cell(fixed(kHead.at(i).first), QRectF(left, top, captionWidth, kRowHeight),
                                       true)
                               << textCell(kHead.at(i).second,
                                           QRectF(left + captionWidth, top, valueWidth, kRowHeight));
    }
    // Twelve entries make six lines, so the title ends at 72 + 6 × 24 + 8 = 224.
    definition.title.height = kHeadTop + double(kHead.size() / 2) * kRowHeight + 8;

    // One line per labour or material row, under a heading line of each kind.
    const double widths[3] = {200, 318, 200};
    // The widths 200 + 318 + 200 add up to the full 718.
    double left = 0;
    for (int column = 0; column < 3; ++column) {
        report::Item item =
            cell(rowField(kLineColumns.at(column)), QRectF(left, 0, widths[column], kRowHeight));
        // The amount column stays Auto because heading rows put a caption there (such as "工资(元)")
        // while line rows put the queried value.
        item.kind = column == 2 ? report::FieldKind::Auto : report::FieldKind::Text;
        definition.detail.items << item;
        left += widths[column];
    }
    definition.detail.height = kRowHeight;

    // These widths also add up to 718, so each totals line spans the page.
    const double totalsWidths[5] = {150, 110, 170, 110, 178};
    // Three totals lines run from 8 to 80; the yield line follows at 80 and the note at 104.
    double top = 8;
    for (const TotalsLine& line : kTotals) {
        double x = 0;
        definition.summary.items << cell(fixed(line.costCaption), QRectF(x, top, totalsWidths[0], kRowHeight),
                                         true);
        x += totalsWidths[0];
        definition.summary.items << figureCell(line.cost, QRectF(x, top, totalsWidths[1], kRowHeight));
        x += totalsWidths[1];
        definition.summary.items << cell(fixed(line.budgetCaption),
                                         QRectF(x, top, totalsWidths[2], kRowHeight), true);
        x += totalsWidths[2];
        definition.summary.items << figureCell(line.budget, QRectF(x, top, totalsWidths[3], kRowHeight));
        x += totalsWidths[3];
        definition.summary.items << textCell(line.status, QRectF(x, top, totalsWidths[4], kRowHeight));
        top += kRowHeight;
    }
    // The average-cost caption starts at 150 + 110 = 260, and its value fills from 430 to the
    // right edge (288 wide).
    const double costLeft = totalsWidths[0] + totalsWidths[1];
    definition.summary.items << cell(fixed(QStringLiteral("产品目前产量")),
                                     QRectF(0, top, totalsWidths[0], kRowHeight), true)
                             << textCell(kYield, QRectF(totalsWidths[0], top, totalsWidths[1], kRowHeight))
                             << cell(fixed(QStringLiteral("产品平均成本")),
                                     QRectF(costLeft, top, totalsWidths[2], kRowHeight), true)
                             << textCell(kProductCost,
                                         QRectF(costLeft + totalsWidths[2], top,
                                                kWidth - costLeft - totalsWidths[2], kRowHeight));
    top += kRowHeight;
    definition.summary.items << textCell(kStatusText, QRectF(0, top, kWidth, kRowHeight));
    // The note is the last item added, so the prefix lands on the status text and prints as
    // "备注：…".
    definition.summary.items.last().content.prefix = QStringLiteral("备注：");
    // 104 + 24 = 128.
    definition.summary.height = top + kRowHeight;

    // The footer of every page.
    constexpr double footerTop = 8;
    definition.pageFooter.items = report::parts::pageLine(footerTop);
    // The maker takes x 300–500 and the fixed "审核：" takes 540–718, to the right of the page line.
    definition.pageFooter.items << text(label(kMaker, QStringLiteral("制表：")),
                                        QRectF(300, footerTop, 200, kRowHeight))
                                << text(fixed(QStringLiteral("审核：")), QRectF(540, footerTop, 178, kRowHeight));
    definition.pageFooter.height = footerTop + kRowHeight;
    return definition;
}

} // namespace

// The layout is built once per report object and handed to the base Report.
Tcbglbbf::Tcbglbbf() : report::Report(layout()) {}

void Tcbglbbf::setView(const CostView& view, const db::Connection& connection, const QString& maker)
{
    // The order must match kHead entry by entry, because the loop below pairs them by index.
    const QStringList values = {
        view.identifier,       view.areaFigure,   view.landType,    view.rent,
        view.landNote,         view.productType,  view.productName, view.plantingSpec,
        view.plantingQuantity, view.plantingDate, view.harvestDate, view.growthPeriod,
    };
    for (qsizetype i = 0; i < kHead.size(); ++i)
        setLabel(kHead.at(i).second, values.at(i));
    // The per-mu status may be absent; its label is then empty.
    const QStringList totals = {
        view.labourTotal,   view.labourBudget,   view.labourStatus.text,
        view.materialTotal, view.materialBudget, view.materialStatus.text,
        view.costPerMu,     view.budgetPerMu,    view.perMuStatus ? view.perMuStatus->text : QString()};
    for (qsizetype i = 0; i < kTotals.size(); ++i) {
        setLabel(kTotals.at(i).cost, totals.at(i * 3));
        setLabel(kTotals.at(i).budget, totals.at(i * 3 + 1));
        setLabel(kTotals.at(i).status, totals.at(i * 3 + 2));
    }
    setLabel(kYield, view.currentYield);
    setLabel(kProductCost, view.productCost + view.productCostUnit);
    setLabel(kStatusText, view.statusText);
    setLabel(kMaker, maker);

    // The grids' rows as they are when printed, under their headings.
    const db::Selection labour = view.labour;
    // The selections are copied, so the bound function holds its own copies after view goes away.
    const db::Selection materials = view.materials;
    // Only a pointer to the connection is kept, so the connection must outlive every layout that
    // runs this source.
    const db::Connection* source = &connection;
    // The query runs each time the rows are fetched, so the printout shows the grids' rows at that
    // moment, not at setView.
    bind([source, labour, materials]() -> std::unique_ptr<report::RowSource> {
        QList<QVariantList> rows;
        const auto add = [&](const QVariantList& heading, const db::Selection& selection) {
            rows.append(heading);
            // An empty selection still prints its heading row, with no lines under it.
            if (selection.sql.isEmpty())
                return;
            const std::unique_ptr<report::RowSource> lines = report::queryRows(*source, selection);
            // Line rows leave the section blank and take the query's first two columns as name and
            // amount.
            while (lines->next())
                rows.append({QString(), lines->value(0), lines->value(1)});
        };
        add({QStringLiteral("投入人工情况"), QStringLiteral("人工种类"), QStringLiteral("工资(元)")}, labour);
        add({QStringLiteral("投入物资情况"), QStringLiteral("物资名称"), QStringLiteral("价值(元)")},
            materials);
        // The rows use the same column names as the detail cells, so rowField finds each value.
        return std::make_unique<report::TableRows>(kLineColumns, rows);
    });
}

report::ReportPreview* Tcbglbbf::preview(QWidget* parent)
{
    return report::openPreview(*this, parent);
}

// Like FundsReport, the date is refreshed on every layout.
void Tcbglbbf::prepare()
{
    setLabel(kPrintDate, report::formatDate(core::Clock::today()));
}

} // namespace cropdesk::finance
