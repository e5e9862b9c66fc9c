#pragma once

#include "sales/customers.h"
#include "ui/datascreen.h"

class QLineEdit;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::sales {

// "客户单位类型、客户类型管理": the two lists the customer register classifies by, each with add
// and delete.
class Tdwkhlxgl : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tdwkhlxgl(ui::AppContext& context, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    // One group: its list, field and grid.
    struct Editor
    {
        TypeList* list = nullptr;
        QLineEdit* field = nullptr;
        ui::DataGrid* grid = nullptr;
        ui::SqlPageModel* model = nullptr;
    };
    QWidget* makeEditor(Editor& editor, TypeList& list, const QString& title, const QString& caption);
    void add(Editor& editor);
    void remove(Editor& editor);
    void reload(Editor& editor);

    Customers m_customers;
    Editor m_companyTypes;
    Editor m_customerTypes;
};

} // namespace cropdesk::sales
