#pragma once

#include "personnel/screens/staffprintout.h"

namespace cropdesk::personnel {

// The wage sheet "工资表打印": one block per wage record with its components and figures.
// Bound to Personnel::numbered() of the rows the screen shows.
class Tprintg : public StaffPrintout
{
public:
    Tprintg();
};

} // namespace cropdesk::personnel
