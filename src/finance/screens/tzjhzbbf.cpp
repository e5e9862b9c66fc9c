/*
 * Builds the printed layout of the funds summary report and fills it from a SummaryView. The
 * anonymous layout() describes a two-column table of type and amount: its heading row sits in the
 * title band, the detail band holds one row per list entry, and the summary band holds three label
 * and figure pairs keyed by the class's static names. The constructor hands that definition to
 * FundsReport. setSummary then supplies the range line and one row set: the income sums, a divider
 * row carrying the expenditure headings, then the expenditure sums. Finally it sets the three
 * total labels under the same names the layout used.
 */
#include "finance/screens/tzjhzbbf.h"

#include "finance/fundsledger.h"
#include "report/tablebuilder.h"

namespace cropdesk::finance {

// These names link the summary band's figure items, built in layout(), to the setLabel calls in
// setSummary, so both sides must use the same constants.
const QString Tzjhzbbf::kIncomeTotal = QStringLiteral("incomeTotal");
const QString Tzjhzbbf::kExpenditureTotal = QStringLiteral("expenditureTotal");
const QString Tzjhzbbf::kNetTotal = QStringLiteral("netTotal");

namespace {

// These are the field names shared by the table columns and by the TableRows that setSummary
// binds, and each row gives its values in this order.
const QString kType = QStringLiteral("类型");
const QString kAmount = QStringLiteral("金额");
// These headings fill the type and amount cells of the divider row, so that row reads as a heading
// line for the expenditure list under it.
const QString kExpenditureTypeHeading = QStringLiteral("[支出类型]");
const QString kExpenditureAmountHeading = QStringLiteral("[支出金额]");

report::ReportDefinition layout()
{
    using namespace reportparts;
    report::TableColumn type;
    type.heading = QStringLiteral("[收入类型]");
    type.field = kType;
    type.width = 359;
    type.kind = report::FieldKind::Text;
    type.alignment = Qt::AlignCenter;
    // The amounts arrive formatted, so the row between the lists can carry its headings; as
    // numbers they shrink rather than wrap.
    report::TableColumn amount = type;
    amount.heading = QStringLiteral("[收入金额]");
    amount.field = kAmount;
    amount.kind = report::FieldKind::Number;
    // The table's width sizes both the title items and the three summary pairs below.
    const report::TableBuilder table({type, amount});
    const double width = table.width();

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("资金汇总报表");
    definition.orientation = QPageLayout::Portrait;

    definition.title.items = titleItems(fixed(QStringLiteral("资金汇总报表")), width);
    table.addHeadings(definition.title, kHeadingsTop, kHeadingHeight);
    definition.title.height = kHeadingsTop + kHeadingHeight;

    // The detail band holds a single row, which is repeated once for each bound record.
    table.addDetail(definition.detail, 0, kRowHeight);
    definition.detail.height = kRowHeight;

    // Three label and figure pairs across the table's width.
    const double labelWidth = 100;
    // Each third of the table width holds a 100-wide label and a figure filling the rest, so a
    // width W gives figures W/3 − 100 wide.
    const double figureWidth = width / 3 - labelWidth;
    const QList<std::pair<QString, QString>> totals = {
        {QStringLiteral("收入合计"), Tzjhzbbf::kIncomeTotal},
        {QStringLiteral("支出合计"), Tzjhzbbf::kExpenditureTotal},
        {QStringLiteral("收支合计"), Tzjhzbbf::kNetTotal},
    };
    double x = 0;
    for (const auto& [caption, name] : totals) {
        definition.summary.items.append(cell(fixed(caption), QRectF(x, 0, labelWidth, kHeadingHeight), true));
        report::Item figure = cell(label(name), QRectF(x + labelWidth, 0, figureWidth, kHeadingHeight), false,
                                   Qt::AlignRight | Qt::AlignVCenter);
        figure.kind = report::FieldKind::Number;
        definition.summary.items.append(figure);
        // After three passes x has moved across the whole table width.
        x += labelWidth + figureWidth;
    }
    // The page line sits 8 below the pairs, and the band height leaves one row height beneath it.
    definition.summary.items += pageLine(kHeadingHeight + 8);
    definition.summary.height = kHeadingHeight + 8 + kRowHeight;
    return definition;
}

} // namespace

Tzjhzbbf::Tzjhzbbf() : FundsReport(layout()) {}

void Tzjhzbbf::setSummary(const SummaryView& summary)
{
    setRangeLine(summary.rangeLine);
    QList<QVariantList> rows;
    for (const TypeSum& sum : summary.income)
        rows.append({sum.type, formatAmount(sum.amount)});
    rows.append({kExpenditureTypeHeading, kExpenditureAmountHeading});
    for (const TypeSum& sum : summary.expenditure)
        rows.append({sum.type, formatAmount(sum.amount)});
    // The rows are captured by value, so the source outlives this call, and every invocation of
    // the lambda builds a fresh TableRows from them.
    bind([rows] { return std::make_unique<report::TableRows>(QStringList{kType, kAmount}, rows); });
    setLabel(kIncomeTotal, summary.incomeFigure);
    setLabel(kExpenditureTotal, summary.expenditureFigure);
    setLabel(kNetTotal, summary.netFigure);
}

} // namespace cropdesk::finance
