#pragma once

#include "stock/purchaserequests.h"
#include "ui/datascreen.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace cropdesk::ui {
class DataGrid;
class NumberField;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::stock {

// "生产资料采购申请": files requests to buy production materials and moves them through their
// states; deciding on them needs the production-data permission.
class Tcgsqf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tcgsqf(ui::AppContext& context, QWidget* parent = nullptr);

    // The handlers of the buttons and filters.
    void file();
    void cancel();
    void setState(const QString& state);
    void departmentFilterChanged();
    void datesChanged();

protected:
    void refresh() override;

private:
    QWidget* makeFilters();
    QWidget* makeEntry();
    QWidget* makeDecisions();
    void show(const db::Selection& selection);
    void updateCancel();

    PurchaseRequests m_requests;
    ui::PickList* m_filter = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_rows = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_spec = nullptr;
    ui::NumberField* m_quantity = nullptr;
    QLineEdit* m_unit = nullptr;
    ui::PickList* m_department = nullptr;
    ui::PickList* m_applicant = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QPushButton*> m_decisions;
};

} // namespace cropdesk::stock
