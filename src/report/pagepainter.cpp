/*
 * Turns a laid-out report into painted pages. paintReport picks the page range, maps layout units
 * (96 per inch) to device pixels and hands each page to paintPage, which draws the frames first
 * and then the texts over them. writePdf sets up a PDF writer with the layout from pageLayoutFor
 * and paints through paintReport.
 */
#include "report/pagepainter.h"

#include "report/reportfont.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace cropdesk::report {

void paintPage(QPainter& painter, const Page& page)
{
    painter.setPen(QPen(Qt::black, 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(page.frames.constData(), int(page.frames.size()));

    // Font and pen are switched only when a text's font differs from the last one set, so a run of
    // texts in one font costs one setFont; `current` points into page.texts, which does not change
    // during the loop.
    const ReportFont* current = nullptr;
    for (const PageText& text : page.texts) {
        if (text.text.isEmpty())
            continue;
        if (!current || !(*current == text.font)) {
            painter.setFont(toQFont(text.font));
            painter.setPen(text.font.color);
            current = &text.font;
        }
        painter.drawText(text.rect, int(text.alignment), text.text);
    }
}

bool paintReport(const LaidOutReport& report, QPagedPaintDevice& device, int fromPage, int toPage)
{
    // 1-based page numbers become 0-based indices, and 0 means from the first or to the last page.
    // A toPage past the end is clamped: toPage 9 on a 5-page report stops at index 4. With no
    // pages, last is -1 and nothing is painted.
    const qsizetype first = fromPage > 0 ? fromPage - 1 : 0;
    const qsizetype last =
        toPage > 0 ? std::min<qsizetype>(toPage, report.pages.size()) - 1 : report.pages.size() - 1;

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Layout positions are on the whole sheet; the painter starts at the device's printable area.
    const int dpi = device.logicalDpiX();
    // The sheet position of the printable area's corner; translating by its negative puts layout
    // positions on the whole sheet. At 600 dpi the scale is 6.25, so 96 layout units become 600
    // device pixels.
    const QPointF origin = device.pageLayout().paintRectPixels(dpi).topLeft();
    const double scale = dpi / kUnitsPerInch;
    for (qsizetype index = first; index <= last; ++index) {
        // begin() already opened the first page, so a new one is started only before each later
        // page.
        if (index > first)
            device.newPage();
        // save and restore give every page an untransformed painter, so the translation and scale
        // are not applied twice.
        painter.save();
        painter.translate(-origin);
        painter.scale(scale, scale);
        paintPage(painter, report.pages.at(index));
        painter.restore();
    }
    return painter.end();
}

QPageLayout pageLayoutFor(const LaidOutReport& report)
{
    return QPageLayout(QPageSize(QPageSize::A4), report.orientation, QMarginsF(0, 0, 0, 0));
}

bool writePdf(const LaidOutReport& report, const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setTitle(report.caption);
    writer.setCreator(QStringLiteral("cropdesk"));
    writer.setResolution(600);
    writer.setPageLayout(pageLayoutFor(report));
    return paintReport(report, writer);
}

} // namespace cropdesk::report
