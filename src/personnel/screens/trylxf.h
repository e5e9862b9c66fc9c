#pragma once

#include "personnel/stafftypes.h"
#include "ui/datascreen.h"

class QLineEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::personnel {

// "职工类型设置": the list of staff types with add and delete.
class Trylxf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Trylxf(ui::AppContext& context, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    void add();
    void remove();
    void reload();

    StaffTypes m_types;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_type = nullptr;
};

} // namespace cropdesk::personnel
