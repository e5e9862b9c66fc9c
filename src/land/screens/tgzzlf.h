#pragma once

#include "land/worktypes.h"
#include "ui/datascreen.h"

class QLineEdit;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

// "工作种类": the kinds of field work that work records and temporary workers' wages name.
class Tgzzlf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tgzzlf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handlers of the buttons.
    void add();
    void remove();

protected:
    void refresh() override;

private:
    void reload(int row);

    WorkTypes m_workTypes;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_name = nullptr;
};

} // namespace cropdesk::land
