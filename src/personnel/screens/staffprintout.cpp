/*
 * Builds the text shared by the two staff printouts: the range line and the print date as labels,
 * plus layout helpers that place fixed texts, row fields, labels and rules. setRange and prepare
 * store label texts under the three keys, and the label items that titleBand places show them by
 * the same keys. kFieldHeight ties each row field and label to one row height.
 */
#include "personnel/screens/staffprintout.h"

#include "core/clock.h"
#include "report/fieldformat.h"
#include "report/parts.h"

namespace cropdesk::personnel {

// These keys link the texts that setRange and prepare store to the label items placed by
// titleBand. Renaming one side leaves the label blank.
const QString StaffPrintout::kTypeRange = QStringLiteral("typeRange");
const QString StaffPrintout::kDepartmentRange = QStringLiteral("departmentRange");
const QString StaffPrintout::kPrintDate = QStringLiteral("printDate");

void StaffPrintout::setRange(const QString& type, const QString& department)
{
    // Only a blank or whitespace-only value means all. A non-blank value is appended untrimmed
    // after its prefix.
    setLabel(kTypeRange,
             type.trimmed().isEmpty() ? QStringLiteral("所有人员类型的") : QStringLiteral("类型：") + type);
    setLabel(kDepartmentRange, department.trimmed().isEmpty() ? QStringLiteral("所有部门人员")
                                                              : QStringLiteral("部门：") + department);
}

void StaffPrintout::prepare()
{
    // Takes today from core::Clock, so a fixed clock also fixes the printed date.
    setLabel(kPrintDate, report::formatDate(core::Clock::today()));
}

namespace printparts {

namespace {
constexpr double kFieldHeight = 21;
}

report::Item text(double x, double y, double width, const QString& fixed, int pixelSize, bool bold)
{
    // The height is pixelSize + 8. The default 13 gives 21, the same as kFieldHeight, so fixed
    // texts line up with fields and labels on one row.
    report::Item item = report::parts::text(report::parts::fixed(fixed), QRectF(x, y, width, pixelSize + 8));
    item.font.pixelSize = pixelSize;
    item.font.bold = bold;
    return item;
}

report::Item field(double x, double y, double width, const QString& name, report::FieldKind kind)
{
    report::Item item = report::parts::text(report::parts::rowField(name), QRectF(x, y, width, kFieldHeight));
    item.kind = kind;
    return item;
}

report::Item label(double x, double y, double width, const QString& name)
{
    return report::parts::text(report::parts::label(name), QRectF(x, y, width, kFieldHeight));
}

report::Item rule(double y, double width)
{
    report::Item item;
    // A framed rectangle of zero height, so its frame draws as a horizontal line.
    item.rect = QRectF(0, y, width, 0);
    item.framed = true;
    return item;
}

report::BandDefinition titleBand(const QString& title, double width, bool withRule)
{
    report::BandDefinition band;
    report::Item heading = text(0, 0, width, title, 26, true);
    heading.font.underline = true;
    heading.alignment = Qt::AlignCenter;
    band.items << heading;
    // A type holds up to 20 characters, a department 30: the longest wrap, and the band grows.
    band.items << text(0, 48, 80, QStringLiteral("报表范围："))
               << label(80, 48, 250, StaffPrintout::kTypeRange)
               << label(330, 48, 280, StaffPrintout::kDepartmentRange);
    report::Item date = label(width - 100, 48, 100, StaffPrintout::kPrintDate);
    date.alignment = Qt::AlignRight | Qt::AlignVCenter;
    band.items << date;
    // The range row spans y 48 to 69 (48 + 21), so 76 leaves a margin. With the rule at 74 the
    // band grows to 80 so the line stays inside it.
    band.height = 76;
    if (withRule) {
        band.items << rule(74, width);
        band.height = 80;
    }
    return band;
}

} // namespace printparts

} // namespace cropdesk::personnel
