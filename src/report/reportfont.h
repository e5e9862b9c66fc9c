#pragma once

#include "report/reportdefinition.h"

#include <QFont>

namespace cropdesk::report {

// The installed font that prints a report font. Both families map to WenQuanYi Micro Hei: it
// carries Latin and CJK glyphs, and its PDF text extracts as the right characters (Noto CJK
// gives Kangxi radical look-alikes for some, such as 生 and 页).
QFont toQFont(const ReportFont& font);

} // namespace cropdesk::report
