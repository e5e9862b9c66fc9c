#pragma once

#include "finance/fundsledger.h"
#include "ui/datascreen.h"

#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace cropdesk::ui {
class DataGrid;
class NumberField;
class BackgroundRead;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::finance {

class FundsPie;
class Tcwfxf;
class Tzjhzbbf;

// The funds window "资金分析": books income and expenditure by hand, deletes bookings, lists a
// period and kind of bookings with their totals and pie chart, shows the balance and prints the
// detail and summary reports (which it creates once and keeps).
class Tcwf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tcwf(ui::AppContext& context, QWidget* parent = nullptr);
    ~Tcwf() override;

    // The land register and the temporary-worker wages book through these: they fill the income
    // (or expenditure) row's amount, type and note and run "入账" (or "出账") with its checks and
    // messages. True when the booking was stored; the window refreshes if it is shown.
    bool bookIncome(const QString& amount, const QString& source, const QString& note);
    bool bookExpenditure(const QString& amount, const QString& use, const QString& note);

    Tcwfxf& detailReport() const { return *m_detailReport; }
    Tzjhzbbf& summaryReport() const { return *m_summaryReport; }

protected:
    void refresh() override;

private:
    QWidget* buildDetailHalf();
    QWidget* buildBookingRows();

    // "查看明细" and "查看汇总".
    DetailView showDetail();
    SummaryView showSummary();
    bool book(bool expenditure);
    void deleteBooking();
    void printDetail();
    void printSummary();
    void showFigures(const QString& figures);
    void showBalance(const Totals& totals);
    Period period() const;
    Direction direction() const;

    FundsLedger m_ledger;
    std::unique_ptr<Tcwfxf> m_detailReport;
    std::unique_ptr<Tzjhzbbf> m_summaryReport;

    ui::PickList* m_period = nullptr;    // ComboBox3
    ui::PickList* m_direction = nullptr; // ComboBox4
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    ui::SqlPageModel* m_model = nullptr;
    ui::DataGrid* m_grid = nullptr;
    QLabel* m_figures = nullptr;
    QLabel* m_balance = nullptr;
    ui::NumberField* m_incomeAmount = nullptr;
    ui::PickList* m_source = nullptr;
    QLineEdit* m_incomeNote = nullptr;
    ui::NumberField* m_expenditureAmount = nullptr;
    ui::PickList* m_use = nullptr;
    QLineEdit* m_expenditureNote = nullptr;
    FundsPie* m_pie = nullptr;
    ui::BackgroundRead* m_totalsRead = nullptr;
    // Counts the views shown; ledger totals asked for by an older view leave the figures alone.
    quint64 m_view = 0;
};

} // namespace cropdesk::finance
