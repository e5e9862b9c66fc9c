/*
 * Keeps a cash ledger in table zj, where income is stored positive and expenditure negative, each
 * amount rounded to the cent. Form bookings go through bookIncome() and bookExpenditure() into
 * book(), which checks the texts and, for an expenditure, takes the balance lock and calls
 * covers() before inserting. post() is the entry for other code; it throws InputError instead of
 * refusing. Reading goes through totalsWhere() and sumsByType(), which both sum whole cents;
 * detail() and summary() combine them with an optional date range into labels, a grid query and
 * chart slices.
 */
#include "finance/fundsledger.h"

#include "core/clock.h"
#include "db/chineseforms.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace cropdesk::finance {

namespace {

const QString kTable = QStringLiteral("zj");
const QString kColumns = QStringLiteral("类型, 金额, 时间, 备注");
// A row with an amount of 0 matches neither filter, so it is in no income or expenditure sum.
const QString kIncomeOnly = QStringLiteral("金额 > 0");
const QString kExpenditureOnly = QStringLiteral("金额 < 0");

QString incompleteMessage()
{
    return QStringLiteral("请填写全部信息！");
}

const QString kAmountField = QStringLiteral("金额");

QString joined(const QStringList& conditions)
{
    // With no conditions nothing is added, so callers can append GROUP BY straight after.
    return conditions.isEmpty() ? QString()
                                : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

std::optional<qint64> optionalCents(const QVariant& value)
{
    // A NULL sum means no matching rows, so that side stays absent and its label shows empty
    // rather than 0.
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// Type names as a Chinese reader orders them: by pinyin, the way a Chinese server collation
// sorts, and the same on both backends whatever their own collation.
void sortByTypeDescending(QList<TypeSum>& sums)
{
    QCollator pinyin(QLocale(QLocale::Chinese, QLocale::China));
    // Types the collator ranks equal are still put in a strict order by the raw string comparison,
    // and `order > 0` puts the greater type first.
    std::stable_sort(sums.begin(), sums.end(), [&pinyin](const TypeSum& a, const TypeSum& b) {
        const int order = pinyin.compare(a.type, b.type);
        return order != 0 ? order > 0 : a.type > b.type;
    });
}

// Both ends included: a booking dated `to` counts whatever time of day it carries.
struct RangeFilter
{
    QStringList conditions;
    QVariantList params;
};

RangeFilter rangeFilter(Period period, const QDate& from, const QDate& to)
{
    if (period == Period::All)
        return {};
    // The upper bound is the day after `to`, and it is excluded. When `from` and `to` are the same
    // day, a booking made at 23:59 that day still counts.
    return {{QStringLiteral("时间 >= ?"), QStringLiteral("时间 < ?")},
            {db::dateValue(from), db::dateValue(to.addDays(1))}};
}

QString shortDate(const QDate& date)
{
    return db::shortDate(date, db::chineseLocale(QLocale()));
}

QString rangeHead(Period period, const QDate& from, const QDate& to, const QString& whole)
{
    if (period == Period::All)
        return QStringLiteral("时间范围：") + whole;
    return QStringLiteral("时间范围：") + shortDate(from) + QStringLiteral("至") + shortDate(to);
}

} // namespace

double Totals::balance() const
{
    return db::fromCents(balanceCents);
}

QString formatAmount(double value)
{
    return db::formatNumber(value);
}

QString formatAmount(const std::optional<double>& value)
{
    return value ? formatAmount(*value) : QString();
}

std::optional<double> parseAmount(const QString& text)
{
    return db::parseNumber(text);
}

QString figuresLabel(const Totals& totals)
{
    return QStringLiteral("收入：") + formatAmount(totals.income) + QStringLiteral("   支出：") +
           formatAmount(totals.expenditure);
}

BalanceLabel balanceLabel(double balance)
{
    // A balance of exactly 0 takes the second branch: "目前超支0元", in red.
    if (balance > 0)
        return {QStringLiteral("目前结余") + formatAmount(balance) + QStringLiteral("元"), false};
    return {QStringLiteral("目前超支") + formatAmount(-balance) + QStringLiteral("元"), true};
}

bool isRedRow(double amount)
{
    // Ties go to even, so −0.5 stays black like −0.3.
    return std::nearbyint(amount) < 0;
}

QString chartHint()
{
    return QStringLiteral("请在\"资金明细\"选择收或支情况，否则系统无法显示比例图！");
}

// The lock key is the table's name, so every expenditure takes the same key.
QString FundsLedger::balanceLockKey()
{
    return kTable;
}

QString FundsLedger::overBalanceMessage()
{
    return QStringLiteral("超出结余资金，无法出账！");
}

bool FundsLedger::covers(double amount) const
{
    // An amount at or beyond the limit, or NaN (the comparison fails), is never covered. An
    // expenditure equal to the whole balance leaves 0 cents and is covered.
    if (!(std::abs(amount) < db::kNumberLimit))
        return false;
    return totals().balanceCents - db::toCents(amount) >= 0;
}

FundsLedger::FundsLedger(db::Connection& connection) : m_connection(connection) {}

db::Outcome FundsLedger::bookIncome(const QString& amount, const QString& source, const QString& note)
{
    return book(amount, source, QStringLiteral("来源"), note, false);
}

db::Outcome FundsLedger::bookExpenditure(const QString& amount, const QString& use, const QString& note)
{
    return book(amount, use, QStringLiteral("用途"), note, true);
}

// `typeField` ("来源" or "用途") names the type in the width-check message.
db::Outcome FundsLedger::book(const QString& amountText, const QString& typeText, const QString& typeField,
                              const QString& noteText, bool expenditure)
{
    const QString amountTrimmed = amountText.trimmed();
    const QString type = typeText.trimmed();
    const QString note = noteText.trimmed();
    // The amount and the type are required; the note may be empty.
    if (amountTrimmed.isEmpty() || type.isEmpty())
        return db::Outcome::refused(incompleteMessage());
    const db::TypedNumber typed = db::readNumber(kAmountField, amountTrimmed);
    if (!typed.ok())
        return db::Outcome::refused(typed.refusal);
    // Kept to the cent; 999999999999.995 would round up to the limit itself.
    const double amount = db::roundToCents(typed.value);
    // The test is written negated so that a NaN is refused as well.
    if (!(amount < db::kNumberLimit))
        return db::Outcome::refused(db::numberTooLargeMessage(kAmountField, amountTrimmed));
    try {
        schema::checkWidth(kTable, QStringLiteral("类型"), type, typeField);
        schema::checkWidth(kTable, QStringLiteral("备注"), note, QStringLiteral("备注"));
    } catch (const db::InputError& error) {
        return db::Outcome::refused(error.message());
    }

    db::Transaction transaction(m_connection);
    if (expenditure) {
        // The lock is taken before covers() reads the balance, inside the same transaction as the
        // insert.
        m_connection.dialect().lockKeyInTransaction(m_connection, balanceLockKey());
        if (!covers(amount)) {
            // Committing the empty scope keeps a caller's enclosing transaction usable.
            transaction.commit();
            return db::Outcome::refused(overBalanceMessage());
        }
    }
    // The sign is applied here, so expenditures are stored negative. The date is always today's.
    insert(type, expenditure ? -amount : amount, core::Clock::today(), note);
    transaction.commit();
    return {};
}

// Unlike book(), this checks no balance and takes no lock, the caller chooses the amount's sign,
// and any bad input throws InputError.
void FundsLedger::post(const QString& type, double amount, const QDate& date, const QString& note)
{
    const QString typeTrimmed = type.trimmed();
    const QString noteTrimmed = note.trimmed();
    schema::checkWidth(kTable, QStringLiteral("类型"), typeTrimmed);
    schema::checkWidth(kTable, QStringLiteral("备注"), noteTrimmed);
    if (!date.isValid())
        throw db::InputError(QStringLiteral("资金记账日期无效，无法入账！"));
    if (!std::isfinite(amount))
        throw db::InputError(QStringLiteral("资金记账金额无效，无法入账！"));
    // The magnitude is checked on the rounded value, which is the value insert() will store.
    db::checkMagnitude(kAmountField, db::roundToCents(amount));

    db::Transaction transaction(m_connection);
    insert(typeTrimmed, amount, date, noteTrimmed);
    transaction.commit();
}

void FundsLedger::insert(const QString& type, double amount, const QDate& date, const QString& note)
{
    // Stored as shown, to the cent: the balance sums whole cents, so every row must be one.
    db::execute(m_connection,
                QStringLiteral("INSERT INTO zj (") + kColumns + QStringLiteral(") VALUES (?, ?, ?, ?)"),
                {type, db::roundToCents(amount), db::dateValue(date), note});
}

db::Outcome FundsLedger::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    // The check runs inside the transaction; a refusal returns before the DELETE and without a
    // commit.
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("zj"), row))
        return db::Outcome::refused(*refusal);
    db::execute(m_connection, QStringLiteral("DELETE FROM zj WHERE ") + db::Dialect::rowKey() + QStringLiteral(" = ?"),
                {row.key});
    transaction.commit();
    return db::Outcome::finished();
}

Totals FundsLedger::totals() const
{
    return totalsWhere({}, {});
}

Totals FundsLedger::totalsWhere(const QString& where, const QVariantList& params) const
{
    // CASE without ELSE yields NULL for rows of the other sign, so each sum covers one sign only.
    const QString cents = db::centsOf(QStringLiteral("金额"));
    db::Query query(m_connection, QStringLiteral("SELECT ") +
                                      db::sumOfCents(QStringLiteral("CASE WHEN 金额 > 0 THEN ") + cents +
                                                     QStringLiteral(" END")) +
                                      QStringLiteral(", ") +
                                      db::sumOfCents(QStringLiteral("CASE WHEN 金额 < 0 THEN ") + cents +
                                                     QStringLiteral(" END")) +
                                      QStringLiteral(" FROM zj") + where);
    query.bindAll(params).exec();
    Totals totals;
    if (query.next()) {
        const std::optional<qint64> income = optionalCents(query.value(0));
        const std::optional<qint64> negative = optionalCents(query.value(1));
        if (income)
            totals.income = db::fromCents(*income);
        if (negative)
            totals.expenditure = db::fromCents(-*negative);
        // The balance stays in whole cents. Income of 100.00 (10000 cents) and expenditure of
        // −30.50 (−3050) give 6950 cents; the expenditure total is stored positive, as 30.5.
        totals.balanceCents = income.value_or(0) + negative.value_or(0);
    }
    return totals;
}

QList<TypeSum> FundsLedger::sumsByType(const QString& where, const QVariantList& params) const
{
    db::Query query(m_connection, QStringLiteral("SELECT 类型, ") +
                                      db::sumOfCents(db::centsOf(QStringLiteral("金额"))) +
                                      QStringLiteral(" FROM zj") + where + QStringLiteral(" GROUP BY 类型"));
    query.bindAll(params).exec();
    QList<TypeSum> sums;
    // Each type keeps its sign, so expenditure types come out negative.
    while (query.next())
        sums.append({db::readText(query.value(0)), db::fromCents(query.value(1).toLongLong())});
    return sums;
}

db::Selection FundsLedger::allBookings() const
{
    // The row key is aliased as rowkey so that the sort order can name it; by default the newest
    // row comes first.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKey() + QStringLiteral(" AS rowkey, ") + kColumns +
                QStringLiteral(" FROM zj"),
            {},
            QStringLiteral("rowkey DESC")};
}

DetailView FundsLedger::detail(Period period, Direction direction, const QDate& from, const QDate& to) const
{
    const RangeFilter range = rangeFilter(period, from, to);
    QStringList conditions = range.conditions;
    if (direction == Direction::Income)
        conditions << kIncomeOnly;
    else if (direction == Direction::Expenditure)
        conditions << kExpenditureOnly;

    DetailView view;
    view.rows = allBookings();
    view.rows.sql += joined(conditions);
    view.rows.params = range.params;
    // Same-day bookings keep the order they were made in.
    view.rows.orderBy = QStringLiteral("时间 DESC, rowkey DESC");

    // The totals use only the date range, not the direction, so both income and expenditure are
    // always totalled over the whole range.
    view.totals = totalsWhere(joined(range.conditions), range.params);
    const QString in = formatAmount(view.totals.income);
    const QString out = formatAmount(view.totals.expenditure);
    const double inValue = view.totals.income.value_or(0);
    const double outValue = view.totals.expenditure.value_or(0);

    const QString head = rangeHead(period, from, to, QStringLiteral("所有明细"));
    switch (direction) {
    case Direction::All:
        view.figures = figuresLabel(view.totals);
        view.rangeLine = head + QStringLiteral("   收支类型：全部   共计：收入 ") + in +
                         QStringLiteral("元人民币  支出 ") + out + QStringLiteral("元人民币");
        view.chartTitle = chartHint();
        view.listedSum = view.totals.balance();
        break;
    case Direction::Income:
        view.figures = in;
        view.rangeLine =
            head + QStringLiteral("   收支类型：收入   共计： ") + in + QStringLiteral("元人民币");
        view.chartTitle = QStringLiteral("收入分析");
        view.listedSum = inValue;
        break;
    case Direction::Expenditure:
        view.figures = out;
        view.rangeLine =
            head + QStringLiteral("   收支类型：支出   共计： ") + out + QStringLiteral("元人民币");
        view.chartTitle = QStringLiteral("支出分析");
        // For expenditure the listed sum is negative, matching the sign of the listed rows.
        view.listedSum = -outValue;
        break;
    }

    if (direction != Direction::All) {
        // The slices use the same conditions as the grid rows. Types are sorted by plain string
        // comparison, and abs() makes expenditure slices positive.
        auto sums = sumsByType(joined(conditions), range.params);
        // Sorted here rather than in SQL: the backends collate Chinese differently.
        std::sort(sums.begin(), sums.end(),
                  [](const TypeSum& a, const TypeSum& b) { return a.type < b.type; });
        for (const TypeSum& sum : std::as_const(sums))
            view.slices.append({sum.type, std::abs(sum.amount)});
    }
    return view;
}

SummaryView FundsLedger::summary(Period period, const QDate& from, const QDate& to) const
{
    const RangeFilter range = rangeFilter(period, from, to);
    const auto byTypeDescending = [&](const QString& sign) {
        // The sign condition is added after the range conditions, and range.params still match
        // their placeholders.
        auto sums = sumsByType(joined(range.conditions + QStringList{sign}), range.params);
        sortByTypeDescending(sums);
        return sums;
    };

    SummaryView view;
    view.rangeLine = rangeHead(period, from, to, QStringLiteral("所有汇总"));
    view.income = byTypeDescending(kIncomeOnly);
    view.expenditure = byTypeDescending(kExpenditureOnly);
    const Totals totals = totalsWhere(joined(range.conditions), range.params);
    view.incomeTotal = totals.income.value_or(0);
    // totals.expenditure is positive, so this total comes out negative: 30.5 becomes −30.5.
    view.expenditureTotal = -totals.expenditure.value_or(0);
    view.incomeFigure = formatAmount(view.incomeTotal) + QStringLiteral("元");
    view.expenditureFigure = formatAmount(view.expenditureTotal) + QStringLiteral("元");
    view.netFigure = formatAmount(totals.balance()) + QStringLiteral("元");
    return view;
}

} // namespace cropdesk::finance
