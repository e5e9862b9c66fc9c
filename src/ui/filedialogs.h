#pragma once

#include <QString>

class QModelIndex;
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

// What the dialogs show in a cell of their file list: a type as "文件夹" or "PDF 文件", a time
// changed as 2026-12-13 23:20, whatever the system's language; other cells as `shown`.
QString fileColumnText(const QModelIndex& index, const QString& shown);

} // namespace cropdesk::ui
