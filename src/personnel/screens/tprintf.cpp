/*
 * Lays out the personnel file list handed to StaffPrintout: each detail band holds the running
 * number at the left, two rows of four bracketed captions over fields named by the caption text,
 * and a closing rule.
 */
#include "personnel/screens/tprintf.h"

namespace cropdesk::personnel {

namespace {
report::ReportDefinition layout()
{
    using namespace printparts;
    report::ReportDefinition definition;
    definition.caption = QStringLiteral("人事信息档案");
    const double width = definition.contentRect().width();
    definition.title = titleBand(QStringLiteral("人事档案信息"), width, true);

    report::BandDefinition& detail = definition.detail;
    detail.items << text(0, 4, 60, QStringLiteral("编号"))
                 << field(0, 26, 60, QStringLiteral("编号"), report::FieldKind::Number);
    // The four columns share what is left to the right of the 70-wide number column; e.g. a width
    // of 700 gives 157.5 each, starting at x 70, 227.5, 385 and 542.5.
    const double column = (width - 70) / 4;
    const QStringList first = {QStringLiteral("姓名"), QStringLiteral("所属类型"), QStringLiteral("所属部门"),
                               QStringLiteral("性别")};
    const QStringList second = {QStringLiteral("出生年月"), QStringLiteral("职务"), QStringLiteral("职称"),
                                QStringLiteral("学历")};
    for (int i = 0; i < 4; ++i) {
        const double x = 70 + i * column;
        detail.items << text(x, 4, column, QLatin1Char('[') + first.at(i) + QLatin1Char(']'))
                     << field(x, 26, column, first.at(i))
                     << text(x, 50, column, QLatin1Char('[') + second.at(i) + QLatin1Char(']'))
                     << field(x, 72, column, second.at(i));
    }
    detail.items << rule(98, width);
    detail.height = 104;
    return definition;
}
} // namespace

TprintF::TprintF() : StaffPrintout(layout()) {}

} // namespace cropdesk::personnel
