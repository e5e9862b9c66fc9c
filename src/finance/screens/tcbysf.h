#pragma once

#include "finance/costs.h"
#include "ui/datascreen.h"

namespace cropdesk::ui {
class DataGrid;
class NumberField;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::finance {

// "种植成本预算设置": one labour and one material budget per planted plot or single plant.
class Tcbysf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tcbysf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handler of "确定设置".
    void setBudget();

protected:
    void refresh() override;

private:
    QString currentPlot() const;
    void showBudget();

    Costs m_costs;
    ui::SqlPageModel* m_model = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::NumberField* m_labour = nullptr;
    ui::NumberField* m_material = nullptr;
};

} // namespace cropdesk::finance
