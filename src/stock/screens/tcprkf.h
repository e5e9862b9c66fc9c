#pragma once

#include "stock/documents/tcpkcbbf.h"
#include "stock/documents/tcprkdf.h"
#include "stock/productstock.h"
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
class DateTextField;
class NumberField;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::stock {

// "产品入库(产品采收/出圃)": receives the harvest of a surveyed planting, or a primary lot after
// deep processing, as a product lot; keeps the products' received totals and prints the receipt
// slip and the product stock report.
class Tcprkf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tcprkf(ui::AppContext& context, QWidget* parent = nullptr);

    // The main window's "产品入库（采收/出圃）": today's 入库日期, 产品类型 "初级产品", 深加工后名称
    // cleared and disabled; then the window shows.
    void openForHarvest();
    // The sales screen's deep processing of the primary lot with that row key: the window shows
    // the lot's values under 产品类型 "深加工产品" with 深加工后名称 to fill in. The lot stays in
    // stock until "入库" receives the processed product; false (nothing shown) when it is gone.
    bool openForProcessing(qint64 lotKey);

    // The handlers of the buttons, grids and pick lists.
    void receive();
    void removeLot();
    void query();
    void printReceipt();
    void printStock();
    // A row chosen by mouse or keyboard: a planting row fills the fields it is received from, a
    // lot row picks its receipt number.
    void plantingChosen(int row);
    void lotChosen(int row);
    void receiptEntered();
    void tabChanged(int index);

protected:
    void refresh() override;

private:
    QWidget* makeQueryGroup();
    QWidget* makeTabs();
    QWidget* makeEntry();

    bool processing() const;
    void setMode(const QString& type);
    void setSourceLabels(const QString& plantedAt, const QString& unit, const QString& origin);
    void showLots(const ProductQuery& filter, int row = 0);
    void showPlantings();
    void showTotals();

    ProductStock m_stock;
    Tcprkdf m_slip;
    Tcpkcbbf m_stockReport;
    ProductQuery m_shown;      // the filter the lot grid shows
    db::PickedRow m_planting;  // the planting row chosen last, as the fields show it
    db::PickedRow m_sourceLot; // the primary lot being processed, as the fields show it

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_byType = nullptr;
    QCheckBox* m_byDate = nullptr;
    QTabWidget* m_tabs = nullptr;
    ui::DataGrid* m_plantingGrid = nullptr;
    ui::SqlPageModel* m_plantings = nullptr;
    ui::DataGrid* m_lotGrid = nullptr;
    ui::SqlPageModel* m_lots = nullptr;
    ui::DataGrid* m_totalsGrid = nullptr;
    ui::SqlPageModel* m_totals = nullptr;
    ui::PickList* m_number = nullptr;
    QLineEdit* m_unit = nullptr; // 种植单位
    QLineEdit* m_plot = nullptr; // 收获土地
    QLineEdit* m_name = nullptr; // 产品名称
    QLineEdit* m_type = nullptr; // 产品类型
    QLineEdit* m_processedName = nullptr;
    QDateEdit* m_expires = nullptr;
    QLineEdit* m_spec = nullptr;
    QLineEdit* m_grade = nullptr;
    QLineEdit* m_productUnit = nullptr;
    ui::NumberField* m_quantity = nullptr;
    ui::DateTextField* m_receivedOn = nullptr;
    QLineEdit* m_handledBy = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_plantedAtLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    QLabel* m_originLabel = nullptr;
    QPushButton* m_receive = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_status = nullptr;
    ui::BackgroundRead* m_statusRead = nullptr;
};

} // namespace cropdesk::stock
