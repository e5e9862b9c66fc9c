#pragma once

#include "personnel/tempworkers.h"
#include "ui/datascreen.h"

class QLineEdit;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::personnel {

// "临工信息": the register of temporary workers, their numbers and the unique names.
class Tlgxxf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tlgxxf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handlers of the three buttons.
    void add();
    void remove();
    void query();

protected:
    void refresh() override;

private:
    void showRows(const db::Selection& selection);

    TempWorkers m_workers;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_sex = nullptr;
    QLineEdit* m_age = nullptr;
    QLineEdit* m_idNumber = nullptr;
    QLineEdit* m_queryName = nullptr;
    QLineEdit* m_queryNumber = nullptr;
};

} // namespace cropdesk::personnel
