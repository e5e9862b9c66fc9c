#include "report/reportfont.h"

namespace cropdesk::report {

QFont toQFont(const ReportFont& font)
{
    QFont result;
    result.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
    result.setStyleHint(font.family == ReportFont::Family::Serif ? QFont::Serif : QFont::SansSerif);
    result.setPixelSize(font.pixelSize);
    result.setBold(font.bold);
    result.setUnderline(font.underline);
    // Layout measures once and paints on devices of any resolution: no hinting keeps the
    // widths the same on all of them.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

} // namespace cropdesk::report
