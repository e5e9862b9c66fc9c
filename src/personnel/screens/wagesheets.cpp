/*
 * Defines the printed layouts of the two temporary-worker wage sheets and fills them from a
 * settled WageSheet. layout builds a portrait report with three parts. The title band holds three
 * labels and the column headings. There is one detail row per sheet line. The summary band holds
 * column totals, four signature captions and a page line. Each subclass passes its own middle
 * columns. show sets the three labels and binds the sheet's columns and rows as table rows, which
 * the detail columns read by field name.
 */
#include "personnel/screens/wagesheets.h"

#include "personnel/tempworkers.h"
#include "report/parts.h"
#include "report/tablebuilder.h"

namespace cropdesk::personnel {

// These are label names that show fills and layout places; both must use the same keys.
const QString WageSheetReport::kTitle = QStringLiteral("title");
const QString WageSheetReport::kTotalLine = QStringLiteral("totalLine");
const QString WageSheetReport::kMadeAt = QStringLiteral("madeAt");

void WageSheetReport::show(const WageSheet& sheet)
{
    setLabel(kTitle, sheet.title);
    setLabel(kTotalLine, sheet.totalLine);
    setLabel(kMadeAt, sheet.madeAt);
    const QStringList columns = sheet.columns;
    const QList<QVariantList> rows = sheet.rows;
    // Columns and rows are copied into the lambda, so the bound table does not depend on the sheet
    // after show returns.
    bind([columns, rows] { return std::make_unique<report::TableRows>(columns, rows); });
}

namespace {

using report::parts::label;
using report::parts::text;

// Rows are tall enough to sign in.
constexpr double kRowHeight = 30;
constexpr double kHeadingHeight = 24;
constexpr double kHeadingsTop = 84;

// Every column is centred; only columns passed summed = true get a total in the summary band.
report::TableColumn column(const QString& heading, const QString& field, double width,
                           report::FieldKind kind = report::FieldKind::Number, bool summed = false)
{
    report::TableColumn made;
    made.heading = heading;
    made.field = field;
    made.width = width;
    made.kind = kind;
    made.summed = summed;
    made.alignment = Qt::AlignCenter;
    return made;
}

// 个人编号, 姓名, 性别, 年龄, the kind's own columns, 补贴, 扣款, 工资 and 本人签名.
report::ReportDefinition layout(const QString& caption, const QList<report::TableColumn>& own)
{
    // The field names match the columns settle writes into a WageSheet: 编号, 姓名, 性别, 年龄, then 工作 or
    // 小时 and 单价, then 补贴, 扣款 and 工资.
    QList<report::TableColumn> columns = {
        column(QStringLiteral("个人编号"), QStringLiteral("编号"), 70),
        column(QStringLiteral("姓名"), QStringLiteral("姓名"), 90, report::FieldKind::Text),
        column(QStringLiteral("性别"), QStringLiteral("性别"), 45, report::FieldKind::Text),
        column(QStringLiteral("年龄"), QStringLiteral("年龄"), 45),
    };
    columns += own;
    columns << column(QStringLiteral("补贴"), QStringLiteral("补贴"), 75, report::FieldKind::Number, true)
            << column(QStringLiteral("扣款"), QStringLiteral("扣款"), 75, report::FieldKind::Number, true)
            << column(QStringLiteral("工资"), QStringLiteral("工资"), 90, report::FieldKind::Number, true);
    report::ReportDefinition definition;
    definition.caption = caption;
    definition.orientation = QPageLayout::Portrait;
    const double width = definition.contentRect().width();
    double used = 0;
    for (const report::TableColumn& each : std::as_const(columns))
        used += each.width;
    // The signature column takes whatever width is left and has no field. Both sheets use 610
    // before it: 70+90+45+45+120+75+75+90 for piece wages, and the same with 60+60 in place of 120
    // for time wages.
    columns << column(QStringLiteral("本人签名"), QString(), width - used, report::FieldKind::Text);
    const report::TableBuilder table(columns);

    report::Item title = text(label(WageSheetReport::kTitle), QRectF(0, 0, width, 40), Qt::AlignCenter);
    title.font.pixelSize = 26;
    title.font.bold = true;
    title.font.underline = true;
    report::Item total = text(label(WageSheetReport::kTotalLine), QRectF(0, 52, width / 2, 24));
    total.kind = report::FieldKind::Number;
    report::Item madeAt = text(label(WageSheetReport::kMadeAt, QStringLiteral("报表生成时间：")),
                               QRectF(width / 2, 52, width / 2, 24), Qt::AlignRight | Qt::AlignVCenter);
    definition.title.items = {title, total, madeAt};
    // The headings start at 84, below the total and time line that ends at 52 + 24 = 76, and the
    // band ends with them at 108.
    table.addHeadings(definition.title, kHeadingsTop, kHeadingHeight);
    definition.title.height = kHeadingsTop + kHeadingHeight;

    table.addDetail(definition.detail, 0, kRowHeight);
    definition.detail.height = kRowHeight;

    table.addTotals(definition.summary, 0, kHeadingHeight, QStringLiteral("合计"));
    // The signature captions sit 16 below the totals row, each in a quarter of the width.
    const double signTop = kHeadingHeight + 16;
    const QStringList signatures = {QStringLiteral("上级领导签字："), QStringLiteral("领导签字："),
                                    QStringLiteral("审核："), QStringLiteral("制表：")};
    for (int i = 0; i < signatures.size(); ++i)
        definition.summary.items << text(
            report::parts::fixed(signatures.at(i)),
            QRectF(i * width / 4, signTop, width / 4, report::parts::kLineHeight));
    // The page line follows another 16 below the signatures, and the band height includes it.
    const double pageTop = signTop + report::parts::kLineHeight + 16;
    definition.summary.items += report::parts::pageLine(pageTop);
    definition.summary.height = pageTop + report::parts::kLineHeight;
    return definition;
}

} // namespace

Tjjgzpf::Tjjgzpf()
    : WageSheetReport(
          layout(QStringLiteral("临工计件工资表"),
                 {column(QStringLiteral("工种"), QStringLiteral("工作"), 120, report::FieldKind::Text)}))
{
}

Tjsgzpf::Tjsgzpf()
    : WageSheetReport(layout(QStringLiteral("临工计时工资表"),
                             {column(QStringLiteral("用时"), QStringLiteral("小时"), 60),
                              column(QStringLiteral("单价"), QStringLiteral("单价"), 60)}))
{
}

} // namespace cropdesk::personnel
