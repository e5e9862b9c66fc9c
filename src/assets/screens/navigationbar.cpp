/*
 * Builds a row of four buttons that move a DataGrid's current row: each button turns the grid's
 * current row into a target row and hands it to the grid's standOnRow, with a stretch after them
 * so they sit at the left.
 */
#include "assets/screens/navigationbar.h"

#include "ui/controls.h"
#include "ui/datagrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <climits>

namespace cropdesk::assets {

QWidget* makeNavigationBar(ui::DataGrid* grid, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // The target function is captured by value into the click handler, so it outlives this call;
    // bar and layout are only used while the buttons are made.
    const auto add = [&](const QString& text, auto target) {
        QPushButton* button = ui::makeButton(text, bar);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, grid,
                         [grid, target] { grid->standOnRow(target(grid->currentRow())); });
    };
    add(QStringLiteral("第一条"), [](int) { return 0; });
    add(QStringLiteral("上一条"), [](int row) { return row > 0 ? row - 1 : 0; });
    // No upper bound is applied here; as with 最后一条, a row past the end is left to the grid's
    // standOnRow.
    add(QStringLiteral("下一条"), [](int row) { return row + 1; });
    // Standing beyond the end reads the remaining pages and stands on the last row.
    add(QStringLiteral("最后一条"), [](int) { return INT_MAX; });
    layout->addStretch(1);
    return bar;
}

} // namespace cropdesk::assets
