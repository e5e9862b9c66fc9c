#pragma once

#include "db/pickedrow.h"
#include "db/selection.h"

#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

// Reads `selection` into the grid's first page and stands the grid on `row` (clamped, reading
// further pages only as far as that row), or on no row when `row` is empty, as the register
// windows leave their grids after a store.
void showRows(ui::DataGrid* grid, ui::SqlPageModel* model, const db::Connection& connection,
              const db::Selection& selection, std::optional<int> row);
// The hidden row key of the grid's current row, or nothing when it stands on none.
std::optional<qint64> currentKey(const ui::DataGrid* grid, const ui::SqlPageModel* model);
// The grid's current row as shown, for an action on it, but only when the user chose that row (a
// click or the arrow keys select it); the row a grid stands on when it merely received the focus
// does not count.
std::optional<db::PickedRow> chosenRow(const ui::DataGrid* grid);

} // namespace cropdesk::land
