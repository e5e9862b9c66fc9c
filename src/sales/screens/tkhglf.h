#pragma once

#include "sales/customers.h"
#include "ui/datascreen.h"

#include <QList>

class QLineEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::sales {

// "客户管理": the customer register with its filters by customer and company type, the sales made
// to the customer clicked, and the printed customer list.
class Tkhglf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tkhglf(ui::AppContext& context, QWidget* parent = nullptr);

    // The filter the customer grid shows.
    const CustomerFilter& filter() const { return m_filter; }

    // The handlers of the filter lists, the grid and the buttons.
    void filterByCustomerType();
    void filterByCompanyType();
    void jointQuery();
    void showAll();
    void rowClicked();
    void addNew();
    void save();
    void change();
    void remove();
    void cancel();
    void print();

protected:
    void refresh() override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QString Customer::*member;
        QLineEdit* field = nullptr;
        ui::PickList* list = nullptr;
    };

    QWidget* makeFilters();
    QWidget* makeEntry();
    Customer typed() const;
    void fill(const Customer& customer);
    void clearFields();
    void copyFiltersToEntry();
    void showCustomers(const CustomerFilter& filter, int row = 0);
    void setEditing(bool editing);
    // Refills a type pick list from its table; the refill itself is no filter change.
    void refillTypes(ui::PickList* list, const TypeList& types);

    Customers m_customers;
    CustomerFilter m_filter;
    bool m_filling = false;

    ui::PickList* m_customerTypeFilter = nullptr;
    ui::PickList* m_companyTypeFilter = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    ui::DataGrid* m_salesGrid = nullptr;
    ui::SqlPageModel* m_sales = nullptr;
    QList<Entry> m_entries;
    ui::PickList* m_customerType = nullptr;
    ui::PickList* m_companyType = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace cropdesk::sales
