#pragma once

#include "report/report.h"

#include <QString>

namespace cropdesk::sales {

// The customer list "客户信息列表": one block per customer of the customer grid as filtered, with
// its running number. Bound to db::numbered() of the grid's rows; made anew for each print.
class Tkhxxlbf : public report::Report
{
public:
    static const QString kRange;     // the range text after "报表范围："
    static const QString kPrintDate; // the day the list is printed

    Tkhxxlbf();

    void setRange(const QString& range);

protected:
    void prepare() override;
};

} // namespace cropdesk::sales
