/*
 * Lays out the wage sheet handed to StaffPrintout: a name line, three lines of pay components
 * beside "应发工资", two lines of deductions beside "扣款", and a line with the gross, deducted and net
 * figures, each group closed by a rule. y moves down the band as items are placed, and the band
 * height comes from where it ends.
 */
#include "personnel/screens/tprintg.h"

namespace cropdesk::personnel {

namespace {

// The caption printed and the field it reads; they differ only among the deductions, e.g. "医疗保险"
// reads "医疗保险扣款".
struct Pair
{
    const char* caption;
    const char* column;
};

report::ReportDefinition layout()
{
    using namespace printparts;
    report::ReportDefinition definition;
    definition.caption = QStringLiteral("工资表打印");
    const double width = definition.contentRect().width();
    definition.title = titleBand(QStringLiteral("工    资    表"), width, false);

    report::BandDefinition& detail = definition.detail;
    double y = 4;
    detail.items << text(0, y, 50, QStringLiteral("姓名:"), 13, true)
                 << field(50, y, 200, QStringLiteral("姓名"));
    y += 26;
    detail.items << rule(y, width);
    y += 4;

    const double groupWidth = 80;
    // E.g. a width of 700 gives cells of 206.67 past the 80-wide group caption, each a 90-wide
    // caption and a 116.67-wide field; a line of two pairs leaves the third cell empty.
    const double cell = (width - groupWidth) / 3;
    const auto lineOf = [&](const QList<Pair>& pairs) {
        for (int i = 0; i < pairs.size(); ++i) {
            const double x = groupWidth + i * cell;
            detail.items << text(x, y, 90, QString::fromUtf8(pairs.at(i).caption))
                         << field(x + 90, y, cell - 90, QString::fromUtf8(pairs.at(i).column),
                                  report::FieldKind::Number);
        }
        y += 24;
    };
    detail.items << text(0, y, groupWidth, QStringLiteral("应发工资"), 13, true);
    lineOf({{"基础工资", "基础工资"}, {"岗位工资", "岗位工资"}, {"加班工资", "加班工资"}});
    lineOf({{"住房补贴", "住房补贴"}, {"效益工资", "效益工资"}, {"地区补贴", "地区补贴"}});
    lineOf({{"工龄工资", "工龄工资"}, {"其他1", "其他1"}, {"其他2", "其他2"}});
    detail.items << rule(y, width);
    y += 4;
    detail.items << text(0, y, groupWidth, QStringLiteral("扣款"), 13, true);
    lineOf({{"医疗保险", "医疗保险扣款"}, {"住房公积金", "住房公积金扣款"}});
    lineOf({{"养老保险", "养老保险扣款"}, {"其他扣款", "其他扣款"}});
    detail.items << rule(y, width);
    y += 4;

    const double third = width / 3;
    detail.items << text(0, y, 110, QStringLiteral("应发工资合计:"))
                 << field(110, y, third - 110, QStringLiteral("应发工资"), report::FieldKind::Number)
                 << text(third, y, 80, QStringLiteral("扣发工资:"))
                 << field(third + 80, y, third - 80, QStringLiteral("应扣工资"), report::FieldKind::Number)
                 << text(2 * third, y, 110, QStringLiteral("实际应发工资："));
    report::Item net =
        field(2 * third + 110, y, third - 110, QStringLiteral("实发工资"), report::FieldKind::Number);
    net.content.suffix = QStringLiteral("元人民币");
    detail.items << net;
    y += 26;
    detail.items << rule(y, width);
    // Traced: y goes 4, 30, 34, three lines to 106, 110, two lines to 158, 162, then 188, so the
    // band is 196 high.
    detail.height = y + 8;
    return definition;
}

} // namespace

Tprintg::Tprintg() : StaffPrintout(layout()) {}

} // namespace cropdesk::personnel
