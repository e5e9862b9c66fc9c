#pragma once

#include "sales/sales.h"
#include "sales/screens/qrsymbol.h"
#include "stock/documents/tcpkcbbf.h"
#include "stock/documents/txsbbf.h"
#include "stock/documents/txsdf.h"
#include "stock/productstock.h"
#include "ui/datascreen.h"

#include <QImage>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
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

namespace cropdesk::sales {

// "产品出库（销售）": product lots in stock, selling from a lot to a customer, later payments of
// open amounts, damage and loss, the hand-over of a primary lot to deep processing, the QR code
// of a sold product, and the sales slip, stock report and sales report.
class Tcpkcf : public ui::DataScreen
{
    Q_OBJECT

public:
    // A phone reads the code from the screen when each module is a few whole pixels: the
    // picture is drawn at this many pixels per module and shown unscaled.
    static constexpr int kQrModulePixels = 4;
    // The on-screen picture of a version-10 symbol with its quiet zone, in pixels.
    static constexpr int kQrSide = (17 + 4 * QrSymbol::kVersion + 2 * QrSymbol::kQuietZone) * kQrModulePixels;
    static constexpr double kQrPrintMm = 50; // the printed square, in millimetres
    static constexpr double kQrMarginMm = 10;

    explicit Tcpkcf(ui::AppContext& context, QWidget* parent = nullptr);

    // Opens product inbound for deep processing of the lot with that row key; false when it
    // did not open. Product inbound receives the processed product and takes the lot out of
    // stock in that same transaction.
    void setProcessingOpener(std::function<bool(qint64 lotKey)> opener)
    {
        m_openProcessing = std::move(opener);
    }
    // Asks for the printer of "打印已售产品二维码"; false when the user cancelled. Tests print to PDF.
    void setPrinterPicker(std::function<bool(QPrinter&)> picker) { m_pickPrinter = std::move(picker); }

    // The QR picture of the sales line clicked last.
    const QImage& qrPicture() const { return m_qrPicture; }
    const QString& qrText() const { return m_qrText; }

    // The handlers of the buttons, grids and pick lists.
    void sell();
    void collect();
    void removeLine();
    void registerDamage();
    void handOver();
    void queryStock();
    void querySales();
    void queryExpiring();
    void printQrCode();
    void printSlip();
    void printStock();
    void printSales();
    // The user chose a row of the lot or the sales grid (a click, the arrow keys or Enter).
    void lotChosen(int row);
    void saleChosen(int row);
    // After the window's own change to the chosen lot: the lot as the grid now shows it.
    void takeLotAgain();
    void amountLeft(bool quantity);
    void settlementChanged(int index);
    void tabChanged(int index);

protected:
    void refresh() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStatus(const QString& text);
    void readStatus(std::function<QString(db::Connection&)> read);
    QWidget* makeStockQuery();
    QWidget* makeSalesQuery();
    QWidget* makeGrids();
    QWidget* makeEntry();
    QWidget* makeSalePage();
    QWidget* makePaymentPage();
    QWidget* makeDamagePage();

    void showLots(const db::Selection& selection);
    void showSales();
    void showDamages();
    void clearSaleFields();
    void showOpenAmount(bool open, double amount);
    SalesQuery typedSalesQuery() const;

    Sales m_sales;
    stock::ProductStock m_stock;
    stock::Txsdf m_slip;
    stock::Txsbbf m_salesReport;
    stock::Tcpkcbbf m_stockReport;
    std::function<bool(qint64)> m_openProcessing;
    std::function<bool(QPrinter&)> m_pickPrinter;
    std::optional<db::PickedRow> m_lot; // the lot chosen last, as the grid showed it
    double m_lotQuantity = 0;
    std::optional<db::PickedRow> m_sale; // the sales line chosen last
    QString m_qrText;
    QImage m_qrPicture;

    ui::PickList* m_stockName = nullptr;
    ui::PickList* m_stockPlot = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    ui::PickList* m_soldName = nullptr;
    QCheckBox* m_byName = nullptr;
    QCheckBox* m_byDate = nullptr;
    QTabWidget* m_grids = nullptr;
    ui::DataGrid* m_lotGrid = nullptr;
    ui::SqlPageModel* m_lots = nullptr;
    ui::DataGrid* m_saleGrid = nullptr;
    ui::SqlPageModel* m_salesModel = nullptr;
    ui::DataGrid* m_damageGrid = nullptr;
    ui::SqlPageModel* m_damages = nullptr;
    QTabWidget* m_entry = nullptr;
    QWidget* m_salePage = nullptr;
    QWidget* m_paymentPage = nullptr;
    QWidget* m_damagePage = nullptr;
    ui::PickList* m_slipNumber = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_spec = nullptr;
    QLineEdit* m_grade = nullptr;
    QLineEdit* m_unit = nullptr;
    ui::NumberField* m_price = nullptr;
    ui::NumberField* m_quantity = nullptr;
    ui::DateTextField* m_soldOn = nullptr;
    QLineEdit* m_handledBy = nullptr;
    ui::PickList* m_customer = nullptr;
    QComboBox* m_settlement = nullptr;
    QLabel* m_paidCaption = nullptr;
    ui::NumberField* m_paid = nullptr;
    ui::NumberField* m_payment = nullptr;
    QLabel* m_openNote = nullptr;
    QLabel* m_openAmount = nullptr;
    QLabel* m_openYuan = nullptr;
    QPushButton* m_collectButton = nullptr;
    QLabel* m_qrView = nullptr;
    QLineEdit* m_damaged = nullptr; // digits only: a whole number of units
    QLineEdit* m_damageNote = nullptr;
    QLabel* m_status = nullptr;
    ui::BackgroundRead* m_statusRead = nullptr;
    QPushButton* m_sellButton = nullptr;
    QPushButton* m_removeButton = nullptr;
};

} // namespace cropdesk::sales
