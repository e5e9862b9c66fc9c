/*
 * Glue between a data grid and its page model: showRows loads a selection and optionally stands on
 * a row, currentKey reads the current row's key, chosenRow returns the picked row.
 */
#include "land/screens/gridpages.h"

#include "ui/datagrid.h"
#include "ui/sqlpagemodel.h"

#include <QItemSelectionModel>

namespace cropdesk::land {

void showRows(ui::DataGrid* grid, ui::SqlPageModel* model, const db::Connection& connection,
              const db::Selection& selection, std::optional<int> row)
{
    model->setSelection(connection, selection);
    if (!row)
        return;
    grid->standOnRow(*row);
}

std::optional<qint64> currentKey(const ui::DataGrid* grid, const ui::SqlPageModel* model)
{
    const int row = grid->currentRow();
    // A negative row means no current row; a row past rowCount() has no key to read, so both give
    // nullopt.
    if (row < 0 || row >= model->rowCount())
        return std::nullopt;
    return model->rowKey(row).toLongLong();
}

std::optional<db::PickedRow> chosenRow(const ui::DataGrid* grid)
{
    const QModelIndex current = grid->currentIndex();
    // A current index alone is not enough: the row must also be selected, so a cursor resting on
    // an unselected row picks nothing.
    if (!current.isValid() || !grid->selectionModel()->isRowSelected(current.row(), current.parent()))
        return std::nullopt;
    return grid->pickedRow();
}

} // namespace cropdesk::land
