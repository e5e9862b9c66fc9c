#pragma once

#include "report/report.h"

#include <QDate>
#include <QString>

class QWidget;

namespace cropdesk::report {
class ReportPreview;
}

namespace cropdesk::stock {

// What the stock and sales documents share: the free labels their screens fill and the preview.
// A screen binds the document to its query, fills the labels and calls preview(), every time.
class StockDocument : public report::Report
{
public:
    // Names of the free labels.
    static const QString kMaker;     // "制单人：" and the user, on slips
    static const QString kTabulator; // the user alone, after "制表：" on listings
    static const QString kPeriod;    // the sales report's period
    static const QString kPrintDate; // the day the report is made, filled on each layout

    // The slips' maker label: "制单人：" + user.
    void setMaker(const QString& user);
    // The listings' 制表 name.
    void setTabulator(const QString& user);

    // Lays out the bound rows and opens the preview maximised and on top; nullptr when the
    // user stopped a long layout.
    report::ReportPreview* preview(QWidget* parent = nullptr);

protected:
    using report::Report::Report;
    void prepare() override;
};

} // namespace cropdesk::stock
