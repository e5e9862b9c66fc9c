#pragma once

#include "assets/fixedassets.h"
#include "ui/datascreen.h"

#include <optional>

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::assets {

class Tgdzc_c;
class Tgdzc_r;

// "固定资产": the list of every fixed asset. Its current row is the asset the record form shows;
// it opens the record form (in its three modes) and the query window, both modal.
class Tgdzc_m : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tgdzc_m(ui::AppContext& context, QWidget* parent = nullptr);

    void setWindows(Tgdzc_r* recordForm, Tgdzc_c* query);

    FixedAssets& assets() { return m_assets; }
    ui::DataGrid* grid() const { return m_grid; }
    ui::SqlPageModel* model() const { return m_model; }
    // Reads the list again and stands on `row` (clamped to the rows there are), or on no row.
    void reload(std::optional<int> row);

protected:
    void refresh() override;

private:
    FixedAssets m_assets;
    Tgdzc_r* m_recordForm = nullptr;
    Tgdzc_c* m_query = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    ui::DataGrid* m_grid = nullptr;
};

} // namespace cropdesk::assets
