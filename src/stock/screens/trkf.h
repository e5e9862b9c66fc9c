#pragma once

#include "stock/documents/tspkcbbf.h"
#include "stock/documents/tsprkdf.h"
#include "stock/materialsstock.h"
#include "stock/suppliers.h"
#include "ui/datascreen.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace cropdesk::ui {
class BackgroundRead;
class DataGrid;
class NumberField;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::stock {

// "生产资料入库": receives production materials line by line into sprk, keeps the items' inbound
// totals, books the purchases, and prints receipt slips and the stock report.
class Trkf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Trkf(ui::AppContext& context, QWidget* parent = nullptr);

    // The receipt number "打印入库单" prints: the one of the details row chosen last. It outlives
    // closing the window.
    const QString& selectedReceipt() const { return m_selectedReceipt; }

    // The handlers of the pick lists, buttons and grids.
    void supplierEntered();
    void receiptEntered();
    void typeChanged();
    void receive();
    void removeLine();
    void query();
    void printReceipt();
    void printStock();
    // A details row chosen by mouse or keyboard: its receipt number is the one printed.
    void detailChosen(int row);
    void tabChanged(int index);
    void totalsEntered();

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEntry();
    QWidget* makeTabs();
    QWidget* makeQueryGroup();

    InboundLine typedLine() const;
    void clearItemFields();
    // Shows the lines of `filter` and their summary in the status line.
    void showLines(const InboundQuery& filter, int row = 0);
    void showTotals(const QString& type);

    MaterialsStock m_stock;
    Suppliers m_suppliers;
    Tsprkdf m_slip;
    Tspkcbbf m_stockReport;
    InboundQuery m_shown; // the filter the details grid shows
    QString m_selectedReceipt;

    ui::PickList* m_receipt = nullptr;
    ui::PickList* m_supplier = nullptr;
    ui::PickList* m_type = nullptr;
    QLineEdit* m_name = nullptr;
    QDateEdit* m_expires = nullptr;
    QLineEdit* m_spec = nullptr;
    QLineEdit* m_unit = nullptr;
    ui::NumberField* m_price = nullptr;
    ui::NumberField* m_quantity = nullptr;
    QLineEdit* m_receivedOn = nullptr;
    QLineEdit* m_handledBy = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QPushButton* m_receive = nullptr;
    QPushButton* m_remove = nullptr;
    QTabWidget* m_tabs = nullptr;
    ui::DataGrid* m_details = nullptr;
    ui::SqlPageModel* m_lines = nullptr;
    ui::DataGrid* m_totalsGrid = nullptr;
    ui::SqlPageModel* m_totals = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_byType = nullptr;
    QCheckBox* m_byDate = nullptr;
    QLabel* m_status = nullptr;
    ui::BackgroundRead* m_statusRead = nullptr;
};

} // namespace cropdesk::stock
