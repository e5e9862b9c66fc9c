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
    void save();
    void rowClicked(int row);

protected:
    void refresh() override;

private:
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_department = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_address = nullptr;
    QList<QCheckBox*> m_flags;
    QPushButton* m_save = nullptr;
    QVariant m_clickedKey;
};

} // namespace cropdesk::shell
