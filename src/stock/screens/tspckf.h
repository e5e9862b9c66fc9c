#pragma once

#include "stock/documents/tspckdf.h"
#include "stock/documents/tspkcbbf.h"
#include "stock/materialsissue.h"
#include "stock/materialsstock.h"
#include "ui/datascreen.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace cropdesk::ui {
class BackgroundRead;
class DataGrid;
class DateTextField;
class NumberField;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::stock {

// "生产资料出库及库存": the stock lots of production materials, issuing from a lot, damage and loss,
// the issue and damage records, lots near the end of their shelf life, and the issue slip and
// stock report.
class Tspckf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tspckf(ui::AppContext& context, QWidget* parent = nullptr);

    // The issue number "打印出库单" prints: the one of the issue row chosen last. It outlives
    // closing the window.
    const QString& selectedIssue() const { return m_selectedIssue; }

    // The handlers of the buttons, grids and pick lists.
    void issue();
    void registerDamage();
    void removeIssueLine();
    void queryStock();
    void queryIssues();
    void queryExpiring();
    void printIssue();
    void printStock();
    // A row chosen by mouse or keyboard: a lot fills the fields it is issued or damaged from, an
    // issue line gives the number "打印出库单" prints.
    void lotChosen(int row);
    void issueChosen(int row);
    void quantityLeft();
    // The focus entered the grid tab `index`: the entry area and the buttons follow it.
    void tabEntered(int index);

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeStockQuery();
    QWidget* makeIssueQuery();
    QWidget* makeGrids();
    QWidget* makeEntry();

    void showLots(const db::Selection& selection);
    void showIssues(const db::Selection& selection);
    void showDamages();
    void forgetLot();
    // Takes the remembered lot again as the stock grid now shows it, after this window changed it.
    void retakeLot();
    // Reads the issue grid again by the issue query, leaving the tabs as they are.
    void readIssues();
    void clearDamageFields();
    IssueQuery typedIssueQuery() const;

    MaterialsIssue m_issue;
    MaterialsStock m_stock;
    Tspckdf m_slip;
    Tspkcbbf m_stockReport;
    QString m_selectedIssue;
    db::PickedRow m_lot;       // the lot chosen last, as the fields show it
    double m_lotQuantity = 0;  // its quantity when it was chosen, for the warning on leaving 商品数量

    ui::PickList* m_stockType = nullptr;
    ui::PickList* m_stockName = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    ui::PickList* m_issuedName = nullptr;
    QCheckBox* m_byName = nullptr;
    QCheckBox* m_byDate = nullptr;
    QTabWidget* m_grids = nullptr;
    ui::DataGrid* m_lotGrid = nullptr;
    ui::SqlPageModel* m_lots = nullptr;
    ui::DataGrid* m_issueGrid = nullptr;
    ui::SqlPageModel* m_issues = nullptr;
    ui::DataGrid* m_damageGrid = nullptr;
    ui::SqlPageModel* m_damages = nullptr;
    QTabWidget* m_entry = nullptr;
    ui::PickList* m_issueNumber = nullptr;
    QLineEdit* m_type = nullptr;
    QLineEdit* m_name = nullptr;
    ui::NumberField* m_quantity = nullptr;
    QLineEdit* m_unit = nullptr;
    ui::DateTextField* m_issuedOn = nullptr;
    QLineEdit* m_handledBy = nullptr;
    QLineEdit* m_note = nullptr;
    QLineEdit* m_damageReceipt = nullptr;
    QLineEdit* m_damageName = nullptr;
    QLineEdit* m_damageQuantity = nullptr;
    QLineEdit* m_damageDescription = nullptr;
    QLabel* m_status = nullptr;
    ui::BackgroundRead* m_statusRead = nullptr;
    QPushButton* m_issueButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_printButton = nullptr;
};

} // namespace cropdesk::stock
