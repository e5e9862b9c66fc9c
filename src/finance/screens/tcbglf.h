#pragma once

#include "finance/costs.h"
#include "ui/datascreen.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace cropdesk::ui {
class DataGrid;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::finance {

class Tcbglbbf;

// "实时种植成本": what a planted plot or single plant, or all planted land together, has cost so
// far in labour, materials and rent, per mu and per unit of product, against its budget; prints
// the cost report (created once and kept).
class Tcbglf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tcbglf(ui::AppContext& context, QWidget* parent = nullptr);
    ~Tcbglf() override;

    Tcbglbbf& report() const { return *m_report; }

    // The handlers of the list and the buttons.
    void showPlot(const QString& identifier);
    void showAllLand();
    void printReport();

protected:
    void refresh() override;

private:
    QWidget* buildFields();
    QWidget* buildGrids();
    QWidget* buildTotals();
    void showView(const CostView& view);

    Costs m_costs;
    std::unique_ptr<Tcbglbbf> m_report;
    CostView m_view; // what the window shows, and so what the report prints

    ui::PickList* m_plot = nullptr;
    QLabel* m_status = nullptr;
    QList<QLineEdit*> m_fields; // the twelve plot and product fields, in order
    ui::SqlPageModel* m_labourModel = nullptr;
    ui::SqlPageModel* m_materialModel = nullptr;
    ui::DataGrid* m_labourGrid = nullptr;
    ui::DataGrid* m_materialGrid = nullptr;
    QLineEdit* m_labourTotal = nullptr;
    QLineEdit* m_labourBudget = nullptr;
    QLabel* m_labourStatus = nullptr;
    QLineEdit* m_materialTotal = nullptr;
    QLineEdit* m_materialBudget = nullptr;
    QLabel* m_materialStatus = nullptr;
    QLineEdit* m_costPerMu = nullptr;
    QLineEdit* m_budgetPerMu = nullptr;
    QLabel* m_perMuStatus = nullptr;
    QLineEdit* m_productCost = nullptr;
    QLabel* m_productUnit = nullptr;
};

} // namespace cropdesk::finance
