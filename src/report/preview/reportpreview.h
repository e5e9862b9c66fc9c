#pragma once

#include "report/page.h"

#include <QPrintPreviewDialog>

class QPrinter;

namespace cropdesk::report {

class Report;

// The preview of a laid-out report, with print (the system's printer dialog), page set-up, zoom,
// page navigation and export to PDF. It keeps its own pages, so rebinding the report while the
// preview is open changes nothing in it.
class ReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(LaidOutReport report, QWidget* parent = nullptr);

    const LaidOutReport& report() const { return m_report; }

    // Asks for a file name and writes the report there as PDF.
    void exportPdf();

private:
    void paint(QPrinter* printer);

    LaidOutReport m_report;
};

// Lays out `report`, showing progress while a long listing is laid out, and opens its preview
// maximised and on top of the other windows; the preview deletes itself when closed. Returns
// nullptr when the user stopped the layout. Database failures throw db::DbError.
ReportPreview* openPreview(Report& report, QWidget* parent);

} // namespace cropdesk::report
