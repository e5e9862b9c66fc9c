#pragma once

#include "report/report.h"

namespace cropdesk::personnel {

struct WageSheet;

// What the two wage sheets share: the title, the total line, the moment of settling and the
// rows of a settlement, held in memory since the settled rows are no longer unsettled.
class WageSheetReport : public report::Report
{
public:
    static const QString kTitle;     // e.g. "2026年06月15日临工计件工资表"
    static const QString kTotalLine; // "合计金额：" + total + "元"
    static const QString kMadeAt;    // the moment of settling

    void show(const WageSheet& sheet);

protected:
    using report::Report::Report;
};

// The piece-wage sheet: one line per worker and work type, with a signature column.
class Tjjgzpf : public WageSheetReport
{
public:
    Tjjgzpf();
};

// The time-wage sheet: one line per worker and price per hour, with a signature column.
class Tjsgzpf : public WageSheetReport
{
public:
    Tjsgzpf();
};

} // namespace cropdesk::personnel
