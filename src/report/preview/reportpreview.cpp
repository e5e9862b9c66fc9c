/*
 * Shows a laid-out report in Qt's print preview dialog and adds a PDF export to it. openPreview
 * lays the report out under a progress dialog that appears only once 300 ms have passed, then
 * opens a ReportPreview that owns the pages. The dialog's paintRequested signal repaints them
 * through paintReport for the preview and for printing, and exportPdf writes them through
 * writePdf.
 */
#include "report/preview/reportpreview.h"

#include "ui/filedialogs.h"

#include "report/pagepainter.h"
#include "report/report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

namespace cropdesk::report {

ReportPreview::ReportPreview(LaidOutReport report, QWidget* parent)
    : QPrintPreviewDialog(parent), m_report(std::move(report))
{
    setWindowTitle(m_report.caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Full-page mode makes the printer's coordinates cover the whole sheet, matching the zero
    // margins of pageLayoutFor.
    printer()->setFullPage(true);
    printer()->setPageLayout(pageLayoutFor(m_report));
    printer()->setDocName(m_report.caption);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paint);

    // The export action goes on the first toolbar found among the dialog's children; with none
    // found, no export button is added.
    if (auto* toolBar = findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QAction* exportAction = toolBar->addAction(tr("导出PDF"));
        exportAction->setObjectName(QStringLiteral("exportPdf"));
        connect(exportAction, &QAction::triggered, this, &ReportPreview::exportPdf);
    }
}

void ReportPreview::paint(QPrinter* target)
{
    int from = 0;
    int to = 0;
    // Only an explicit page range is passed on; any other print range leaves 0 and 0, which
    // paintReport reads as the whole report.
    if (target->printRange() == QPrinter::PageRange) {
        from = target->fromPage();
        to = target->toPage();
    }
    paintReport(m_report, *target, from, to);
}

void ReportPreview::exportPdf()
{
    QString fileName =
        ui::askSaveFile(this, tr("导出PDF"), m_report.caption + QStringLiteral(".pdf"), tr("PDF 文件 (*.pdf)"),
                        QStringLiteral("pdf"));
    if (fileName.isEmpty())
        return;
    // The suffix is compared without case, so "Stock.PDF" keeps its name while "Stock" becomes
    // "Stock.pdf".
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    if (!writePdf(m_report, fileName))
        QMessageBox::warning(this, m_report.caption, tr("无法写入文件：%1").arg(fileName));
}

ReportPreview* openPreview(Report& report, QWidget* parent)
{
    // Short reports lay out at once; the progress window appears only for long ones.
    QProgressDialog progress(parent);
    progress.setWindowTitle(report.caption());
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A 0 to 0 range shows a busy indicator, since the number of rows is not known in advance.
    progress.setRange(0, 0);
    progress.setCancelButtonText(QObject::tr("取消"));
    QElapsedTimer clock;
    clock.start();
    // Called by the layout with the rows done so far: shows the dialog after 300 ms, processes
    // events so it repaints and a cancel click is seen, and returns false to stop the layout once
    // cancelled.
    auto onProgress = [&](int rows) {
        if (!progress.isVisible() && clock.elapsed() > 300)
            progress.show();
        progress.setLabelText(QObject::tr("正在生成报表：已排 %1 行").arg(rows));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };

    // nullopt means the user cancelled; the progress dialog is closed in either case before
    // returning.
    std::optional<LaidOutReport> pages = report.layOut(onProgress);
    progress.close();
    if (!pages)
        return nullptr;

    auto* preview = new ReportPreview(std::move(*pages), parent);
    // The preview deletes itself on close, so the returned pointer must not be used after that.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->showMaximized();
    return preview;
}

} // namespace cropdesk::report
