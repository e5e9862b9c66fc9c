#pragma once

#include "db/outcome.h"
#include "db/selection.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::finance {

// A remainder against a budget: "还余x元" in black, or "超支x元" in red when it is negative.
struct BudgetStatus
{
    QString text;
    bool red = false;
};
BudgetStatus budgetStatus(double remainder);

// Everything the planting-cost window shows for one plot or for all planted land, as texts ready
// for its fields; the report prints the same view. Nothing here is stored.
struct CostView
{
    bool allLand = false;
    QString identifier; // the chosen plot or plant; "全部土地" for all planted land

    QString area;       // 土地面积; "土地总面积：" + the sum for all land
    QString areaFigure; // the area alone, as the report prints it
    QString landType;
    QString rent;
    QString landNote; // 土地说明
    QString productType;
    QString productName;
    QString plantingSpec;     // 种植时规格
    QString plantingQuantity; // quantity and unit
    QString plantingDate;
    QString harvestDate;
    QString growthPeriod; // days from planting to harvest, both counted, + "天"
    QString currentYield; // standing plus harvested quantity, with the unit

    // The two grids: 工作, 工资 and 物资名称, 价值.
    db::Selection labour;
    db::Selection materials;

    QString labourTotal;
    QString materialTotal;
    QString labourBudget;   // as stored; empty when there is none
    QString materialBudget; // as stored; empty when there is none
    BudgetStatus labourStatus;
    BudgetStatus materialStatus;
    QString costPerMu;   // "0.00" form; empty without an area
    QString budgetPerMu; // "0.00" form, or "0"
    std::optional<BudgetStatus> perMuStatus;
    QString productCost;     // "0.00" form; empty without a yield
    QString productCostUnit; // "元/" + unit, empty with productCost
    QString statusText;
};

// Planting cost against its budget: labour (temporary workers' piece and time wages), materials
// (the planting's seed or seedling cost and the materials used in work records) and rent of a
// plot since its current planting, or of all planted land; and the budgets behind them (ys).
class Costs
{
public:
    static const QString kAllLand;       // "全部土地"
    static const QString kUnrelatedPlot; // "（与土地无关）": wages and work that are no plot's cost

    explicit Costs(db::Connection& connection);

    // Every planted identifier, in the order first planted.
    QStringList plantedPlots() const;
    // The first of plantedPlots(), read alone.
    QString firstPlantedPlot() const;
    // The budget window's grid: one row per planted identifier, in order.
    db::Selection budgetPlots() const;

    CostView plot(const QString& identifier) const;
    CostView allLand() const;

    // A plot's budget as stored, empty texts where there is none.
    struct Budget
    {
        QString labour;
        QString material;
    };
    Budget budget(const QString& identifier) const;
    // "确定设置": stores both budgets of `identifier` (empty counts as 0), adding its row or
    // changing the one it has. Refuses a text that is not a number.
    db::Outcome setBudget(const QString& identifier, const QString& labour, const QString& material);

private:
    double sumOf(const db::Selection& selection, const QString& column) const;

    db::Connection& m_connection;
};

} // namespace cropdesk::finance
