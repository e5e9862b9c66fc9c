/*
 * Turns the backup service's progress reports into a modal QProgressDialog. The dialog appears
 * only once a run has lasted showAfterMs, is labelled by stage, and lets events run on every
 * report so it repaints while the run holds the thread.
 */
#include "accountsets/screens/progresswindow.h"

#include <QCoreApplication>

namespace cropdesk::accountsets {

namespace {

// Steps finer than a thousandth of the whole are not shown.
constexpr int kProgressSteps = 1000;
// Quick runs finish before any progress window appears.
int showAfterMs = 300;

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent, const QString& title) : m_dialog(parent)
{
    m_dialog.setWindowTitle(title);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // No cancel button, and no automatic reset or close when the maximum is reached, so the window
    // stays up until it is destroyed. The dialog's own delay is zeroed because m_clock does the
    // timing.
    m_dialog.setCancelButton(nullptr);
    m_dialog.setMinimumDuration(0);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setMinimumWidth(360);
    m_clock.start();
}

void ProgressWindow::setShowAfter(int milliseconds)
{
    showAfterMs = milliseconds;
}

void ProgressWindow::operator()(Stage stage, qint64 done, qint64 total)
{
    if (!m_dialog.isVisible()) {
        // Until the window shows, early reports are dropped whole, processEvents included.
        if (m_clock.elapsed() < showAfterMs)
            return;
        m_dialog.show();
    }
    QString text;
    switch (stage) {
    case Stage::Writing:
        text = total > 0 ? QStringLiteral("正在备份帐套数据：%1 / %2 行").arg(done).arg(total)
                         : QStringLiteral("正在备份帐套数据：已写入 %1 MB").arg(done / (1024 * 1024));
        break;
    case Stage::Checking:
        text = QStringLiteral("正在检查备份文件……");
        break;
    case Stage::Restoring:
        text = QStringLiteral("正在恢复帐套数据：%1 / %2 行").arg(done).arg(total);
        break;
    case Stage::Upgrading:
        text = QStringLiteral("正在升级帐套数据：%1 / %2 步").arg(done).arg(total);
        break;
    }
    m_dialog.setLabelText(text);
    if (total > 0) {
        m_dialog.setRange(0, kProgressSteps);
        // The count is scaled to 1000 steps in qint64: 250 of 1,000,000 rows gives 0, and 500,000
        // gives 500. A total of zero gives a busy indicator instead.
        m_dialog.setValue(int(done * kProgressSteps / total));
    } else {
        m_dialog.setRange(0, 0);
    }
    QCoreApplication::processEvents();
}

} // namespace cropdesk::accountsets
