#pragma once

#include "accountsets/backup.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace cropdesk::accountsets {

// A progress window for a backup, restore or upgrade, shown once the run takes a while. Modal to
// the whole program, so that each report lets the window repaint and no other window takes input
// meanwhile. Passed by reference as the run's Progress.
class ProgressWindow
{
public:
    ProgressWindow(QWidget* parent, const QString& title);

    void operator()(Stage stage, qint64 done, qint64 total);

    // How long a run goes before the window shows; tests show it at once.
    static void setShowAfter(int milliseconds);

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

} // namespace cropdesk::accountsets
