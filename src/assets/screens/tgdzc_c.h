#pragma once

#include "assets/fixedassets.h"
#include "ui/datascreen.h"

class QLineEdit;

namespace cropdesk::ui {
class DataGrid;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::assets {

// "固定资产查询": finds the assets whose chosen field matches a value; their text cells are
// edited in place, each change stored at once.
class Tgdzc_c : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tgdzc_c(ui::AppContext& context, QWidget* parent = nullptr);

    // Shows the window, modal.
    void open();
    // The handler of "查询" (and of Enter in the value field).
    void runQuery();

private:
    void fieldChosen();
    bool writeCell(int row, const QString& column, const QString& value);

    FixedAssets m_assets;
    ui::PickList* m_field = nullptr;
    ui::PickList* m_comparison = nullptr;
    QLineEdit* m_value = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    ui::DataGrid* m_grid = nullptr;
};

} // namespace cropdesk::assets
