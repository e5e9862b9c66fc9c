/*
 * Builds the printed customer list's layout once for each report object. The title band holds a
 * bold heading, the print date, a rule and the range text. The detail band holds the running
 * number on the left and fifteen captioned values in a four-by-four grid. setRange fills the range
 * label and prepare stamps today's date; kRange and kPrintDate name the labels that tie these
 * setters to the items placed here.
 */
#include "sales/screens/tkhxxlbf.h"

#include "core/clock.h"
#include "report/fieldformat.h"
#include "report/parts.h"

namespace cropdesk::sales {

const QString Tkhxxlbf::kRange = QStringLiteral("range");
const QString Tkhxxlbf::kPrintDate = QStringLiteral("printDate");

namespace {

// Every caption and value is one line of this height.
constexpr double kLine = report::parts::kLineHeight;

report::Item caption(double x, double y, double width, const QString& text)
{
    return report::parts::text(report::parts::fixed(text), QRectF(x, y, width, kLine));
}

report::Item value(double x, double y, double width, const QString& field, report::FieldKind kind)
{
    report::Item item = report::parts::text(report::parts::rowField(field), QRectF(x, y, width, kLine));
    item.kind = kind;
    return item;
}

// A framed item of zero height runs as a line across the given width.
report::Item rule(double y, double width)
{
    report::Item item;
    item.rect = QRectF(0, y, width, 0);
    item.framed = true;
    return item;
}

report::ReportDefinition layout()
{
    report::ReportDefinition definition;
    definition.caption = QStringLiteral("客户信息列表");
    // Every x position below derives from this content width.
    const double width = definition.contentRect().width();

    report::BandDefinition& title = definition.title;
    report::Item heading = caption(0, 0, width, QStringLiteral("客户信息列表"));
    heading.rect.setHeight(40);
    heading.font.pixelSize = 26;
    heading.font.bold = true;
    heading.font.underline = true;
    heading.alignment = Qt::AlignCenter;
    // Sits right-aligned just below the 40-high heading.
    report::Item date =
        report::parts::text(report::parts::label(Tkhxxlbf::kPrintDate), QRectF(width - 160, 44, 160, kLine),
                            Qt::AlignRight | Qt::AlignVCenter);
    // Both filter texts together run to some 60 characters; a longer range wraps and the band grows.
    title.items << heading << date << rule(68, width) << caption(0, 74, 80, QStringLiteral("报表范围："))
                << report::parts::text(report::parts::label(Tkhxxlbf::kRange),
                                       QRectF(80, 74, width - 80, kLine));
    // Leaves room below the range line that starts at 74.
    title.height = 100;

    // Four values a row; long ones (address, wishes) wrap and push the rows below down.
    struct Slot
    {
        const char* caption;
        const char* field;
    };
    // The last row has three values; its null slot is skipped.
    const Slot places[4][4] = {
        {{"[姓名]", "姓名"}, {"[性别]", "性别"}, {"[年龄]", "年龄"}, {"[职务]", "职务"}},
        {{"[单位名称]", "单位"}, {"[单位类型]", "单位类型"}, {"[客户类型]", "客户类型"}, {"[QQ]", "QQ"}},
        {{"[联系地址]", "地址"}, {"[电子邮件]", "电子邮件"}, {"[爱好]", "爱好"}, {"[手机]", "手机"}},
        {{"[固定电话]", "电话"}, {"[邮编]", "邮编"}, {"[求购信息]", "求购信息"}, {nullptr, nullptr}},
    };
    report::BandDefinition& detail = definition.detail;
    detail.items << caption(0, 4, 60, QStringLiteral("编号"))
                 << value(0, 4 + kLine, 60, QStringLiteral("编号"), report::FieldKind::Number);
    const double left = 70;
    // For a content width of 710, each column is (710 - 70) / 4 = 160 wide.
    const double column = (width - left) / 4;
    for (int row = 0; row < 4; ++row) {
        // Each row takes a caption line and a value line, each with 2 spare, so row 1 starts at 4
        // + 2 * (kLine + 2).
        const double y = 4 + row * 2 * (kLine + 2);
        for (int i = 0; i < 4; ++i) {
            const Slot& slot = places[row][i];
            if (!slot.caption)
                continue;
            // The wishes take the last two columns.
            const double span = QLatin1String(slot.field) == QLatin1String("求购信息") ? 2 * column : column;
            detail.items << caption(left + i * column, y, span, QString::fromUtf8(slot.caption))
                         << value(left + i * column, y + kLine, span, QString::fromUtf8(slot.field),
                                  report::FieldKind::Text);
        }
    }
    // Just below the fourth row; the rule sits 2 lower and the band ends 4 past the rule.
    const double bottom = 4 + 4 * 2 * (kLine + 2);
    detail.items << rule(bottom + 2, width);
    detail.height = bottom + 6;
    return definition;
}

} // namespace

Tkhxxlbf::Tkhxxlbf() : report::Report(layout()) {}

void Tkhxxlbf::setRange(const QString& range)
{
    setLabel(kRange, range);
}

void Tkhxxlbf::prepare()
{
    // The date is taken when prepare runs, not when the report is built.
    setLabel(kPrintDate, report::formatDate(core::Clock::today()));
}

} // namespace cropdesk::sales
