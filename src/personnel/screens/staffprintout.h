#pragma once

#include "report/report.h"

#include <QString>

namespace cropdesk::personnel {

// What the two personnel printouts share: the range line's two labels and the print date.
class StaffPrintout : public report::Report
{
public:
    static const QString kTypeRange;       // "类型：" + type, or "所有人员类型的"
    static const QString kDepartmentRange; // "部门：" + department, or "所有部门人员"
    static const QString kPrintDate;

    // The chosen type and department of the screen; empty means all.
    void setRange(const QString& type, const QString& department);

protected:
    using report::Report::Report;
    void prepare() override;
};

namespace printparts {

report::Item text(double x, double y, double width, const QString& fixed, int pixelSize = 13,
                  bool bold = false);
report::Item field(double x, double y, double width, const QString& name,
                   report::FieldKind kind = report::FieldKind::Text);
report::Item label(double x, double y, double width, const QString& name);
// A horizontal rule across `width` at `y`.
report::Item rule(double y, double width);
// Title, the range line and the print date; `title` large, bold and underlined.
report::BandDefinition titleBand(const QString& title, double width, bool withRule);

} // namespace printparts

} // namespace cropdesk::personnel
