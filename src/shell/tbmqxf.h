#pragma once

#include "ui/datascreen.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::shell {

// "单位(子公司)、部门及权限设置": units, departments and their six permission flags.
class Tbmqxf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tbmqxf(ui::AppContext& context, QWidget* parent = nullptr);

    void add();
    void remove();
    // Writes the flags of the current row.
    void save();
    // The user's choice of a row: it becomes current and "保存" is enabled.
    void rowClicked(int row);

protected:
    void refresh() override;

private:
    // The check boxes follow whichever row is current, however it became current.
    void showFlags(int row);
    void reload();

    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_department = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_address = nullptr;
    QList<QCheckBox*> m_flags;
    QPushButton* m_save = nullptr;
    // True while refresh() puts the first row current: that is not yet the user's choice.
    bool m_placingRow = false;
};

} // namespace cropdesk::shell
