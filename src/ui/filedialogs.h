#pragma once

#include <QString>

class QWidget;

namespace cropdesk::ui {

// The program's file dialogs: Qt's own dialog (so it speaks the program's language), modal, and
// kept above the data windows, which stay on top of everything else. Each gives the chosen path,
// or nothing when cancelled.

// Asks where to write a file; `suggested` is the full path offered, `suffix` (without the dot) is
// added to a name typed without one.
QString askSaveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                    const QString& suffix = {});
QString askOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString askFolder(QWidget* parent, const QString& caption, const QString& folder);

} // namespace cropdesk::ui
