#pragma once

#include "land/landallocation.h"
#include "ui/datascreen.h"

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

// "指定责任人": names the staff member responsible for a plot or single plant.
class Ttdfpf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Ttdfpf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handlers of the buttons.
    void allocate();
    void remove();

protected:
    void refresh() override;

private:
    ui::DataGrid* makeGrid(const QString& caption, ui::SqlPageModel* model, const QStringList& titles);

    LandAllocation m_allocation;
    ui::SqlPageModel* m_plots = nullptr;
    ui::SqlPageModel* m_staff = nullptr;
    ui::SqlPageModel* m_allocations = nullptr;
    ui::DataGrid* m_plotGrid = nullptr;
    ui::DataGrid* m_staffGrid = nullptr;
    ui::DataGrid* m_allocationGrid = nullptr;
};

} // namespace cropdesk::land
