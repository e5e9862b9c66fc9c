#pragma once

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

// Building blocks of the two layouts, so they share one look.
namespace cropdesk::finance::reportparts {

inline constexpr double kRowHeight = 20;
inline constexpr double kHeadingHeight = 24;
// Where the table headings start under the title, the date and the range line.
inline constexpr double kHeadingsTop = 98;

report::Item text(const report::Content& content, const QRectF& rect,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
report::Item cell(const report::Content& content, const QRectF& rect, bool bold = false,
                  Qt::Alignment alignment = Qt::AlignCenter);
report::Content fixed(const QString& text);
report::Content label(const QString& name, const QString& prefix = {});

// The large title (a fixed text or a label), "报表生成时间：" with the date and the range line.
QList<report::Item> titleItems(const report::Content& title, double width);
// "共 N 页" and "第 n 页" on one line at `top`.
QList<report::Item> pageLine(double top);

} // namespace cropdesk::finance::reportparts
