#pragma once

#include "finance/costs.h"
#include "report/report.h"

class QWidget;

namespace cropdesk::report {
class ReportPreview;
}

namespace cropdesk::finance {

// The cost report "成本管理报表" (A4 portrait): the planting-cost window's figures, its labour
// and material lines, the maker and a place for the checker's signature.
class Tcbglbbf : public report::Report
{
public:
    Tcbglbbf();

    // Fills the report with what the window shows: the view's texts, and its two grids' rows
    // read from `connection` on each layout. `maker` is the user printing it.
    void setView(const CostView& view, const db::Connection& connection, const QString& maker);

    // Lays out and opens the preview maximised and on top; nullptr when the user stopped it.
    report::ReportPreview* preview(QWidget* parent = nullptr);

protected:
    void prepare() override;
};

} // namespace cropdesk::finance
