#pragma once

#include "report/reportdefinition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <unordered_map>

namespace cropdesk::report {

// What a text that is too wide for its line gives up first. Nothing is ever cut off.
enum class Overflow
{
    Wrap,           // texts wrap onto further lines (Latin words at a blank, Chinese anywhere)
    ShrinkThenWrap, // numbers shrink down to kMinimumPixelSize and wrap only when still too wide
};

// The smallest size a number shrinks to: 9 pixels, about 7 pt.
inline constexpr int kMinimumPixelSize = 9;

// A text fitted to a width: its lines joined by '\n' and the font that prints them.
struct FittedText
{
    QString text;
    ReportFont font;
    int lineCount = 1;
};

// Fits texts to widths in report fonts, keeping the font and its metrics per font.
class TextFitter
{
public:
    FittedText fit(const QString& text, const ReportFont& font, double width, Overflow overflow);

    // Height of one line of `font`.
    double lineSpacing(const ReportFont& font) { return entry(font).metrics.lineSpacing(); }

private:
    struct Entry
    {
        QFont font;
        QFontMetricsF metrics;
        // Widths of the texts measured so far: a report repeats its units, types, dates and
        // names many times over.
        QHash<QString, double> advances;
    };
    Entry& entry(const ReportFont& font);
    static double advance(Entry& entry, const QString& text);
    QStringList wrap(const QString& text, const Entry& entry, double width, bool anywhere) const;

    // Keyed by what changes the widths: family, size and weight. Entries keep their address.
    std::unordered_map<int, Entry> m_entries;
    int m_lastKey = -1;
    Entry* m_last = nullptr;
};

} // namespace cropdesk::report
