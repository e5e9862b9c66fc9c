/*
 * Lays out the funds detail report as a ruled four-column table (type, amount, time, note) under a
 * title band, with a total row below it, and hands that layout to FundsReport once, at
 * construction. The large title and the total's figure are not fixed text: they are labels filled
 * through the kTitle and kListedSum keys, so setTitle and setListedSum can change them after the
 * layout exists. The constructor sets a default title.
 */
#include "finance/screens/tcwfxf.h"

#include "finance/fundsledger.h"
#include "report/tablebuilder.h"

namespace cropdesk::finance {

const QString Tcwfxf::kTitle = QStringLiteral("title");
const QString Tcwfxf::kListedSum = QStringLiteral("listedSum");

namespace {

// Fills one table column. The default alignment, left and vertically centred, is the one the type
// and note columns use.
report::TableColumn column(const QString& heading, const QString& field, double width, report::FieldKind kind,
                           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    report::TableColumn column;
    column.heading = heading;
    column.field = field;
    column.width = width;
    column.kind = kind;
    column.alignment = alignment;
    return column;
}

report::ReportDefinition layout()
{
    using namespace reportparts;
    // Notes hold up to 100 characters: a row holds two lines of them and grows for more, as it
    // does for long types.
    constexpr double rowHeight = 36;
    const report::TableColumn type =
        column(QStringLiteral("[资金来源/用途]"), QStringLiteral("类型"), 170, report::FieldKind::Text);
    report::TableColumn note =
        column(QStringLiteral("[备          注]"), QStringLiteral("备注"), 368, report::FieldKind::Text);
    // Only the note column prints at a smaller pixel size. The other columns keep the table's
    // default size.
    note.pixelSize = 12;
    const report::TableBuilder table({
        type,
        column(QStringLiteral("[金额(元)]"), QStringLiteral("金额"), 90, report::FieldKind::Number,
               Qt::AlignRight | Qt::AlignVCenter),
        column(QStringLiteral("[时间]"), QStringLiteral("时间"), 90, report::FieldKind::Date,
               Qt::AlignCenter),
        note,
    });
    // Columns are read back by position (0 is type, 1 is amount). Reordering the list above would
    // move the total row's cells.
    const double width = table.width();
    const double typeWidth = table.columns().at(0).width;
    const double amountWidth = table.columns().at(1).width;

    report::ReportDefinition definition;
    definition.caption = QStringLiteral("财务分析报表");
    definition.orientation = QPageLayout::Portrait;

    definition.title.items = titleItems(label(Tcwfxf::kTitle), width);
    table.addHeadings(definition.title, kHeadingsTop, kHeadingHeight);
    definition.title.height = kHeadingsTop + kHeadingHeight;

    table.addDetail(definition.detail, 0, rowHeight);
    definition.detail.height = rowHeight;

    // The sum sits exactly under the amount column: x is the type width (170) and the width is the
    // amount width (90). The blank cell then covers the time and note columns, width − 170 − 90.
    report::Item listedSum = cell(label(Tcwfxf::kListedSum), QRectF(typeWidth, 0, amountWidth, kHeadingHeight),
                                  false, Qt::AlignRight | Qt::AlignVCenter);
    listedSum.kind = report::FieldKind::Number;
    definition.summary.items = {
        cell(fixed(QStringLiteral("合      计（元）")), QRectF(0, 0, typeWidth, kHeadingHeight), true),
        listedSum,
        cell(fixed(QString()),
             QRectF(typeWidth + amountWidth, 0, width - typeWidth - amountWidth, kHeadingHeight)),
    };
    definition.summary.items += pageLine(kHeadingHeight + 8);
    // The band holds the total row, an 8-unit gap, and then the page line's row.
    definition.summary.height = kHeadingHeight + 8 + kRowHeight;
    return definition;
}

} // namespace

Tcwfxf::Tcwfxf() : FundsReport(layout())
{
    setTitle(QStringLiteral("资金明细汇总报表"));
}

void Tcwfxf::setTitle(const QString& title)
{
    setLabel(kTitle, title);
}

void Tcwfxf::setListedSum(double sum)
{
    // The figure goes through formatAmount, the same formatting the tests build their expected
    // amounts with, for example 50.25.
    setLabel(kListedSum, formatAmount(sum));
}

} // namespace cropdesk::finance
