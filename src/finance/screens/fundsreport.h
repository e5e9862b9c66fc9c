#pragma once

#include "report/parts.h"
#include "report/report.h"

#include <QString>

class QWidget;

namespace cropdesk::report {
class ReportPreview;
}

namespace cropdesk::finance {

// What the two funds reports share: the print date, the range line the funds window fills, the
// page line and the preview.
class FundsReport : public report::Report
{
public:
    // Names of the free labels.
    static const QString kPrintDate; // the day the report is made, filled on each layout
    static const QString kRangeLine; // "时间范围：…", as the funds window words it

    void setRangeLine(const QString& text);

    // Lays out the bound rows and opens the preview maximised and on top; nullptr when the
    // user stopped a long layout.
    report::ReportPreview* preview(QWidget* parent = nullptr);

protected:
    using report::Report::Report;
    void prepare() override;
};

} // namespace cropdesk::finance

// Building blocks of the two layouts: the shared report parts and the funds title.
namespace cropdesk::finance::reportparts {

inline constexpr double kRowHeight = report::parts::kLineHeight;
inline constexpr double kHeadingHeight = 24;
// Where the table headings start under the title, the date and the range line.
inline constexpr double kHeadingsTop = 98;

using report::parts::cell;
using report::parts::fixed;
using report::parts::label;
using report::parts::pageLine;
using report::parts::text;

// The large title (a fixed text or a label), "报表生成时间：" with the date and the range line.
QList<report::Item> titleItems(const report::Content& title, double width);

} // namespace cropdesk::finance::reportparts
