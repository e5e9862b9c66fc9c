#pragma once

class QWidget;

namespace cropdesk::ui {
class DataGrid;
}

namespace cropdesk::assets {

// The four buttons "第一条", "上一条", "下一条", "最后一条" that move a grid's current row.
QWidget* makeNavigationBar(ui::DataGrid* grid, QWidget* parent);

} // namespace cropdesk::assets
