/*
 * Fits a text into a given width in a report font, either by wrapping it or, for ShrinkThenWrap,
 * by first lowering the pixel size. fit() is the entry point: it gets the font's cached Entry
 * through entry(), measures whole texts through advance(), which remembers widths per font, and
 * falls back to wrap() for the line breaks. Entries live in an unordered_map, whose elements keep
 * their address, so the pointer to the last entry used stays valid while further fonts are added.
 */
#include "report/textfit.h"

#include "report/reportfont.h"

#include <QTextLayout>

namespace cropdesk::report {

TextFitter::Entry& TextFitter::entry(const ReportFont& font)
{
    // The key packs pixel size, weight and family: the size is shifted left by two, bit 1 marks
    // bold and bit 0 marks serif. Size 12, bold, not serif gives 12<<2|2 = 50. No other font
    // property changes the key.
    const int key = font.pixelSize << 2 | (font.bold ? 2 : 0) | (font.family == ReportFont::Family::Serif ? 1 : 0);
    // Runs of calls with the same font skip the hash look-up. The starting value -1 equals no key
    // built from a non-negative size.
    if (key == m_lastKey)
        return *m_last;
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        const QFont qfont = toQFont(font);
        found = m_entries.emplace(key, Entry{qfont, QFontMetricsF(qfont), {}}).first;
    }
    m_lastKey = key;
    m_last = &found->second;
    return *m_last;
}

double TextFitter::advance(Entry& entry, const QString& text)
{
    // Enough for the distinct values of a long report; beyond it texts are measured each time.
    constexpr qsizetype kMaxRemembered = 50000;
    const auto known = entry.advances.constFind(text);
    if (known != entry.advances.cend())
        return known.value();
    const double width = entry.metrics.horizontalAdvance(text);
    // Past the cap, new texts are still measured correctly; they are just not stored, and widths
    // already stored stay.
    if (entry.advances.size() < kMaxRemembered)
        entry.advances.insert(text, width);
    return width;
}

FittedText TextFitter::fit(const QString& text, const ReportFont& font, double width, Overflow overflow)
{
    // The text unchanged, in the given font, on one line: this is the result for empty text and
    // for a single paragraph that already fits.
    FittedText fitted{text, font, 1};
    if (text.isEmpty())
        return fitted;
    const bool shrinks = overflow == Overflow::ShrinkThenWrap;
    const bool oneParagraph = !text.contains(QLatin1Char('\n'));
    if (oneParagraph) {
        const double full = advance(entry(font), text);
        if (full <= width)
            return fitted;
        if (shrinks) {
            // Without hinting widths grow in proportion to the size: the size that fits is
            // found at once and only checked, not searched for.
            ReportFont smaller = font;
            // The first size tried is the proportional estimate. For example, size 20, width 150
            // and full width 200 give int(20*150/200) = 15, so the loop tries 15, 14 and so on
            // down to kMinimumPixelSize until one fits.
            for (int size = std::min(font.pixelSize - 1, int(font.pixelSize * width / full));
                 size >= kMinimumPixelSize; --size) {
                smaller.pixelSize = size;
                if (advance(entry(smaller), text) <= width) {
                    fitted.font = smaller;
                    return fitted;
                }
            }
        }
    }
    // This point is reached by texts with several paragraphs and by texts still too wide at the
    // smallest size. A shrinking text then wraps at kMinimumPixelSize, or at its own size if that
    // is already smaller, even when it has several paragraphs.
    if (shrinks)
        fitted.font.pixelSize = std::min(font.pixelSize, kMinimumPixelSize);

    const Entry& wrapping = entry(fitted.font);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines += wrap(paragraph, wrapping, width, shrinks);
    fitted.text = lines.join(QLatin1Char('\n'));
    fitted.lineCount = int(lines.size());
    return fitted;
}

QStringList TextFitter::wrap(const QString& paragraph, const Entry& entry, double width, bool anywhere) const
{
    // An empty paragraph, or one that fits, stays a single line without running a layout. The
    // width is measured directly here, not through the advance cache.
    if (paragraph.isEmpty() || entry.metrics.horizontalAdvance(paragraph) <= width)
        return {paragraph};
    QTextLayout layout(paragraph, entry.font);
    QTextOption option;
    // A number has no words: its digits fill each line.
    option.setWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Each line is given the full width and QTextLayout chooses where it breaks. Blanks left at
    // the end of a line are dropped from the stored line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString text = paragraph.mid(line.textStart(), line.textLength());
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        lines << text;
    }
    layout.endLayout();
    return lines;
}

} // namespace cropdesk::report
