#pragma once

#include "land/planting.h"
#include "ui/datascreen.h"

#include <functional>

class QDateEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class NumberField;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

class AmendableColumns;

// "产品种植管理": plants a plot or single plant from a seed or seedling lot, undoes a planting
// entered in error and ends or restarts a production cycle.
class Tcpzzf : public ui::DataScreen
{
    Q_OBJECT

public:
    using PlotOpener = std::function<void(const QString& plot)>;

    explicit Tcpzzf(ui::AppContext& context, QWidget* parent = nullptr);

    // How the window opens the temporary-worker wage window and the work-record window for a plot,
    // so the labour and the other materials of a planting are booked against it.
    void setPlotOpeners(PlotOpener openWages, PlotOpener openWorkRecords);

    // The handlers of the buttons.
    void plant();
    void restock();
    void merge();
    void removeCompletely();
    void restartCycle();

protected:
    void refresh() override;

private:
    QWidget* makeChoices();
    QWidget* makePlanted();
    QWidget* makeActions();
    void plotChosen();
    void showPlantings(std::optional<int> row);
    void showLots();
    // The undo of the current planting, into a new lot or into the chosen one.
    void undo(bool intoChosenLot);
    void amendCell(int row, const QString& column, const QString& text);
    void openPlot(const QString& plot);

    Planting m_planting;
    PlotOpener m_openWages;
    PlotOpener m_openWorkRecords;

    ui::DataGrid* m_plotGrid = nullptr;
    ui::SqlPageModel* m_plots = nullptr;
    ui::DataGrid* m_lotGrid = nullptr;
    ui::SqlPageModel* m_lots = nullptr;
    ui::DataGrid* m_plantedGrid = nullptr;
    ui::SqlPageModel* m_planted = nullptr;
    AmendableColumns* m_amendable = nullptr;
    std::optional<qint64> m_shownPlot; // the plot whose quantity rule the field follows
    ui::NumberField* m_quantity = nullptr;
    QDateEdit* m_harvest = nullptr;
};

} // namespace cropdesk::land
