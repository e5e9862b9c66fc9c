#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::finance {

// "查看范围": the whole ledger, or the days from one date to another (both included).
enum class Period
{
    All,
    Range
};
// "查看类型": every booking, incomes only, or expenditures only.
enum class Direction
{
    All,
    Income,
    Expenditure
};

// Income and expenditure sums of the ledger or of a range, summed in whole cents. Empty when no
// row counts: the figures label then shows nothing, while the balance counts it as 0.
struct Totals
{
    std::optional<double> income;      // sum of the positive amounts
    std::optional<double> expenditure; // sum of the negative amounts, as a positive number
    qint64 balanceCents = 0;           // income − expenditure, exact
    double balance() const;
};

// One slice of the pie chart: the type and the magnitude of its sum.
struct ChartSlice
{
    QString type;
    double value = 0;
};

// A per-type sum for the summary report, signed as stored (expenditure negative).
struct TypeSum
{
    QString type;
    double amount = 0;
};

// Everything "查看明细" shows: the grid rows, the figures label, the detail report's range line,
// the chart title and its slices.
struct DetailView
{
    // Columns: rowkey (the hidden row key, for deleting), 类型, 金额, 时间, 备注; newest first.
    db::Selection rows;
    Totals totals;
    QString figures;
    QString rangeLine;
    QString chartTitle;
    QList<ChartSlice> slices; // empty unless one direction is chosen
    double listedSum = 0;     // sum of 金额 over the rows, for the report's total row
};

// Everything the summary report prints.
struct SummaryView
{
    QString rangeLine;
    QList<TypeSum> income;      // by type, 类型 descending in pinyin order
    QList<TypeSum> expenditure; // by type, 类型 descending in pinyin order, negative amounts
    double incomeTotal = 0;
    double expenditureTotal = 0; // negative
    QString incomeFigure;        // incomeTotal + "元"
    QString expenditureFigure;   // expenditureTotal + "元"
    QString netFigure;           // (incomeTotal + expenditureTotal) + "元"
};

struct BalanceLabel
{
    QString text;
    bool red = false;
};

// The one way the ledger writes a number: plain decimals, at most 15 significant digits (which
// hides the float noise of sums such as 0.1 + 0.2), no exponent, no group separators.
QString formatAmount(double value);
// An empty sum writes as nothing.
QString formatAmount(const std::optional<double>& value);

// A typed amount: digits with at most one decimal point, at most 20 characters, below 10^12.
// "", ".", "1..2", "-5", "1e3" and "1000000000000" are not amounts.
std::optional<double> parseAmount(const QString& text);

// "收入：" + income + "   支出：" + expenditure, empty sums left blank.
QString figuresLabel(const Totals& totals);
// "目前结余…元" in black while there is money left, otherwise "目前超支…元" in red.
BalanceLabel balanceLabel(double balance);
// Whether a grid row is drawn in red: its amount rounded to a whole number is negative.
bool isRedRow(double amount);
// The chart title while no direction is chosen.
QString chartHint();

// The funds ledger (table zj): bookings, deletions, totals and the views of the funds window.
// Every screen that books money goes through it.
class FundsLedger
{
public:
    explicit FundsLedger(db::Connection& connection);

    // The lock every balance-tested payment holds from reading the balance to booking, so two
    // workstations paying out at once cannot both pass the test.
    static QString balanceLockKey();
    // Whether the balance pays `amount` out (an expenditure equal to the balance does), and the
    // refusal when it does not. Balance and amount are compared in whole cents, so a payout that
    // would leave the ledger a cent short is refused at any magnitude. Callers that pay out hold
    // balanceLockKey() while they ask.
    bool covers(double amount) const;
    static QString overBalanceMessage();

    // "入账" and "出账" with the texts as typed, dated today; the amount is kept to the cent.
    // Refusals (missing amount or type, an amount that is not a number or out of range, a text
    // longer than its column or holding an unstorable character, and for an expenditure more
    // than the balance) come back as the outcome's refusal and store nothing. Each runs in one
    // transaction; database failures throw db::DbError.
    db::Outcome bookIncome(const QString& amount, const QString& source, const QString& note);
    db::Outcome bookExpenditure(const QString& amount, const QString& use, const QString& note);

    // A booking another screen makes as part of its own action: signed amount (negative for an
    // expenditure), rounded to the cent, no balance test. Joins the caller's open
    // db::Transaction. A type or note that cannot be stored, a date that is not valid or an
    // amount not below db::kNumberLimit throws db::InputError, so the caller's whole action is
    // undone.
    void post(const QString& type, double amount, const QDate& date, const QString& note);

    // Deletes the picked booking; refused when it changed since it was picked or is gone.
    db::Outcome remove(const db::PickedRow& row);

    Totals totals() const;

    // The grid after a refresh: every booking, the last one made first.
    db::Selection allBookings() const;
    // "查看明细". `from` and `to` count only for Period::Range.
    DetailView detail(Period period, Direction direction, const QDate& from, const QDate& to) const;
    // "查看汇总".
    SummaryView summary(Period period, const QDate& from, const QDate& to) const;

private:
    db::Outcome book(const QString& amountText, const QString& type, const QString& typeField,
                     const QString& note, bool expenditure);
    void insert(const QString& type, double amount, const QDate& date, const QString& note);
    Totals totalsWhere(const QString& condition, const QVariantList& params) const;
    QList<TypeSum> sumsByType(const QString& condition, const QVariantList& params) const;

    db::Connection& m_connection;
};

} // namespace cropdesk::finance
