#pragma once

#include "finance/screens/fundsreport.h"

namespace cropdesk::finance {

// The detail report of the funds window (A4 portrait, window caption "财务分析报表"): the
// bookings the grid lists, in a ruled table, with their total.
class Tcwfxf : public FundsReport
{
public:
    static const QString kTitle;     // the large title, set by "明细报表"
    static const QString kListedSum; // the total row's figure

    Tcwfxf();

    void setTitle(const QString& title);
    // The sum of 金额 over the listed bookings, from the ledger's aggregate.
    void setListedSum(double sum);
};

} // namespace cropdesk::finance
