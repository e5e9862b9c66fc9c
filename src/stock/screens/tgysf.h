#pragma once

#include "stock/suppliers.h"
#include "ui/datascreen.h"

#include <QList>

class QLineEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::stock {

// "供应商信息": the register of suppliers, one grid over gys and the nine fields of a supplier.
class Tgysf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tgysf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handlers of the grid and the buttons.
    void rowClicked();
    void add();
    void change();
    void remove();

protected:
    void refresh() override;

private:
    Supplier typed() const;
    void fill(const Supplier& supplier);
    void clearFields();
    // Re-reads the grid and stands it on `row` (clamped), as the table did after a store.
    void reload(int row);
    std::optional<qint64> currentKey() const;

    Suppliers m_suppliers;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_contact = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_fax = nullptr;
    QLineEdit* m_postcode = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_note = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_quit = nullptr;
};

} // namespace cropdesk::stock
