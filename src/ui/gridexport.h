#pragma once

#include "export/tableexport.h"

#include <QString>
#include <functional>

class QWidget;

namespace cropdesk::ui {

class DataGrid;
class Messages;

// Asks where an export goes (a save-file dialog); empty when the user cancels.
using ExportPathPicker =
    std::function<QString(QWidget* parent, exporting::Format format, const QString& suggestedName)>;

// Replaces the save-file dialog (tests); an empty picker restores it.
void setExportPathPicker(ExportPathPicker picker);
// Where export failures and the closing note are shown; the main window passes the program's.
void setExportMessages(Messages* messages);

// Writes the grid's rows to `path`: for a SqlPageModel every row of its current query in the
// shown order, re-read from the database; for another model the rows it holds. Visible columns
// only, under their titles. A progress window lets a long export be cancelled.
exporting::Result exportGrid(DataGrid& grid, exporting::Format format, const QString& path);

// The menu command: asks for the file, exports, and reports the outcome.
void exportGridInteractively(DataGrid& grid, exporting::Format format);

} // namespace cropdesk::ui
