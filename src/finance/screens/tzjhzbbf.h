#pragma once

#include "finance/screens/fundsreport.h"

namespace cropdesk::finance {

struct SummaryView;

// The summary report of the funds window (A4 portrait, "资金汇总报表"): income by type, then
// expenditure by type, and the three totals.
class Tzjhzbbf : public FundsReport
{
public:
    static const QString kIncomeTotal;
    static const QString kExpenditureTotal;
    static const QString kNetTotal;

    Tzjhzbbf();

    // Takes the range line, the two lists and the totals of "查看汇总".
    void setSummary(const SummaryView& summary);
};

} // namespace cropdesk::finance
