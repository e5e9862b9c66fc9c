#pragma once

#include <QString>

class QFontMetricsF;

namespace cropdesk::report {

// `text` made to fit `width`: on one line cut to what fits, or wrapped over at most `maxLines`
// lines (joined by '\n') with the rest cut. Never wider than `width`.
QString fitText(const QString& text, const QFontMetricsF& metrics, double width, int maxLines = 1);

} // namespace cropdesk::report
