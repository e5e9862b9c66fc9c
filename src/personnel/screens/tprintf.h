#pragma once

#include "personnel/screens/staffprintout.h"

namespace cropdesk::personnel {

// The personnel file list "人事信息档案": one block per staff record with its running number.
// Bound to Personnel::numbered() of the rows the screen shows.
class TprintF : public StaffPrintout
{
public:
    TprintF();
};

} // namespace cropdesk::personnel
