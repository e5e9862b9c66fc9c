#pragma once

#include "report/page.h"

#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace cropdesk::report {

// Paints one laid-out page with `painter` in layout units.
void paintPage(QPainter& painter, const Page& page);

// Paints pages `fromPage` to `toPage` (1-based; 0 for the first or last page) onto a printer, a
// PDF writer or a preview, one device page each, using the device's own page layout. Returns
// false when the device cannot be painted on.
bool paintReport(const LaidOutReport& report, QPagedPaintDevice& device, int fromPage = 0, int toPage = 0);

// The page layout a report is meant for: A4 in its orientation, no device margins (the report
// keeps its own).
QPageLayout pageLayoutFor(const LaidOutReport& report);

// Writes the whole report to a PDF file; false when the file cannot be written.
bool writePdf(const LaidOutReport& report, const QString& fileName);

} // namespace cropdesk::report
