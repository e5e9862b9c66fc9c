#pragma once

#include "accountsets/backup.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace cropdesk::accountsets {

// A progress window for a backup, restore or upgrade, shown once the run takes a while. Modal, so
// that each report lets the window repaint and nothing else is started meanwhile. Passed by
// reference as the run's Progress.
class ProgressWindow
{
public:
    ProgressWindow(QWidget* parent, const QString& title);

    void operator()(Stage stage, qint64 done, qint64 total);

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_clock;
};

} // namespace cropdesk::accountsets
