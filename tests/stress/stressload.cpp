/*
 * Generates and verifies the stress load. runWorker has a Worker perform random stock receipts and
 * issues, payouts, incomes, wage settlements and sales on the shared database, writing one
 * tab-separated ActionRecord line per action; fromLine reads those lines back. checkRun, after a
 * concurrent run, and checkConsistency, after killed writers, compare the records with the tables
 * and fill a Report of named checks with counts and a few examples. prepare() must run first on
 * the account set: the opening income, the wage change and the product lots it lays in are what
 * the balance and product checks rely on. Each action's tag, "w<worker>-<index>", is stored in a
 * note or handler column, and that is how the checks find the rows an action left.
 */
#include "stressload.h"

#include "core/clock.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "personnel/personnel.h"
#include "sales/sales.h"
#include "stock/materialsissue.h"
#include "stock/materialsstock.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <cmath>
#include <numeric>

namespace cropdesk::stress {

namespace {

// Payouts and incomes of the run are booked under these types. checkBalance looks for kPayoutType
// when testing the balance.
const QString kIncomeType = QStringLiteral("压力测试收入");
const QString kPayoutType = QStringLiteral("压力测试支出");
// Tags the opening income. It does not begin with 'w', so checkTagsOnce ignores it.
const QString kOpeningTag = QStringLiteral("opening");
// The lots prepare() lays in of each product: a small first one that sells out under the
// crowd, then enough for a long run.
const QList<int> kProductLots{50, 3000, 3000};
// At most this many failing descriptions are kept per check; further violations are only counted.
constexpr int kExamples = 5;

using Kind = ActionRecord::Kind;
using Status = ActionRecord::Status;

// These names are written into each line and matched by fromLine and the report tables, so every
// kind needs its own name.
const QList<std::pair<Kind, QString>>& kindNames()
{
    static const QList<std::pair<Kind, QString>> names{{Kind::Receipt, QStringLiteral("receipt")},
                                                       {Kind::Issue, QStringLiteral("issue")},
                                                       {Kind::Payout, QStringLiteral("payout")},
                                                       {Kind::Income, QStringLiteral("income")},
                                                       {Kind::Wage, QStringLiteral("wage")},
                                                       {Kind::Sale, QStringLiteral("sale")}};
    return names;
}

// One line per field: tabs and line breaks never occur in what the services return.
QString clean(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

class Worker
{
public:
    // Every service shares the one connection the worker was given; the worker holds it by
    // reference, so the connection must outlive it.
    Worker(db::Connection& connection, int worker, quint32 seed, Mix mix)
        : m_connection(connection), m_worker(worker), m_random(seed), m_mix(mix), m_stock(connection),
          m_issue(connection), m_ledger(connection), m_personnel(connection, QStringLiteral("1")),
          m_sales(connection)
    {
    }

    // Builds the tag, draws 0 to 99 and picks a kind. With Mix::Writes the split is 35 receipts,
    // 30 issues, 15 payouts and 20 sales out of 100. Otherwise it is 25, 25, 16 payouts, 10
    // incomes, 9 wages and 15 sales. A db::Error becomes a Failed record carrying its message; any
    // other exception propagates.
    ActionRecord act(int index)
    {
        ActionRecord record;
        record.tag = QStringLiteral("w%1-%2").arg(m_worker).arg(index);
        const int roll = m_random.bounded(100);
        if (m_mix == Mix::Writes)
            record.kind = roll < 35   ? Kind::Receipt
                          : roll < 65 ? Kind::Issue
                          : roll < 80 ? Kind::Payout
                                      : Kind::Sale;
        else
            record.kind = roll < 25   ? Kind::Receipt
                          : roll < 50 ? Kind::Issue
                          : roll < 66 ? Kind::Payout
                          : roll < 76 ? Kind::Income
                          : roll < 85 ? Kind::Wage
                                      : Kind::Sale;
        try {
            switch (record.kind) {
            case Kind::Receipt:
                receive(record);
                break;
            case Kind::Issue:
                issue(record);
                break;
            case Kind::Payout:
                payOut(record);
                break;
            case Kind::Income:
                takeIn(record);
                break;
            case Kind::Wage:
                payWages(record);
                break;
            case Kind::Sale:
                sell(record);
                break;
            }
        } catch (const db::Error& error) {
            record.status = Status::Failed;
            record.reason = error.message();
        }
        return record;
    }

private:
    QString pickItem() { return itemNames().at(m_random.bounded(int(itemNames().size()))); }

    void receive(ActionRecord& record)
    {
        record.item = pickItem();
        // Quantity is 1 to 20 and the price text "0.10" to "0.99". The cents are of quantity times
        // price, e.g. 7 at 0.35 gives 2.45.
        const int quantity = 1 + m_random.bounded(20);
        const QString price = QStringLiteral("0.%1").arg(10 + m_random.bounded(90));
        stock::InboundLine line;
        line.supplier = QStringLiteral("压力测试供应商");
        line.type = itemType();
        line.name = record.item;
        line.unit = QStringLiteral("袋");
        line.priceText = price;
        line.quantityText = QString::number(quantity);
        line.receivedOn = core::Clock::today();
        line.expiresOn = core::Clock::today().addYears(1);
        line.handledBy = QStringLiteral("压力测试");
        line.note = record.tag;
        const stock::ReceiveResult result = m_stock.receive(line);
        // A reason is kept only for a refusal.
        record.status = result.received() ? Status::Accepted : Status::Refused;
        record.reason = result.received() ? QString() : result.message;
        record.quantity = quantity;
        record.cents = db::toCents(quantity * price.toDouble());
        record.number = result.receiptNumber;
    }

    void issue(ActionRecord& record)
    {
        record.item = pickItem();
        // Workers crowd onto the oldest lots of an item, as users pick the first rows shown.
        qint64 lot = 0;
        double held = 0;
        {
            // Reads the item's lots in row-key order. The loop stops at the drawn index 0 to 2, or
            // at the last lot when there are fewer. With no lot at all, lot stays 0 and held 0.
            db::Query lots(m_connection,
                           QStringLiteral("SELECT ") + db::Dialect::rowKey() +
                               QStringLiteral(", 商品数量 FROM sprk WHERE 商品名称 = ? ORDER BY ") +
                               db::Dialect::rowKey());
            lots.bind(record.item).exec();
            const int pick = m_random.bounded(3);
            for (int i = 0; lots.next(); ++i) {
                lot = lots.value(0).toLongLong();
                held = lots.value(1).toDouble();
                if (i == pick)
                    break;
            }
        }
        // Mostly what the lot held a moment ago or less, sometimes more.
        const int quantity = 1 + m_random.bounded(std::max(1, int(std::lround(held)) + 3));
        const stock::IssueDetails details{stock::MaterialsIssue::kNewIssue, QStringLiteral("压力测试"),
                                          core::Clock::today(), record.tag};
        const stock::IssueResult result = m_issue.issue(lot, double(quantity), details);
        record.status = result.issued() ? Status::Accepted : Status::Refused;
        record.reason = result.outcome.refusal;
        record.quantity = quantity;
        record.number = result.issueNumber;
        // checkRun counts these to explain receipts whose lot is no longer stored.
        record.lotRemoved = result.lotRemoved;
    }

    void payOut(ActionRecord& record)
    {
        // Near the balance seen a moment ago: other workers spend it too, so some of these
        // must be refused.
        const qint64 balance = std::max<qint64>(m_ledger.totals().balanceCents, 100);
        const qint64 cents = std::max<qint64>(1, balance * (40 + m_random.bounded(75)) / 100);
        const db::Outcome outcome =
            m_ledger.bookExpenditure(QString::number(db::fromCents(cents), 'f', 2), kPayoutType, record.tag);
        record.status = outcome.accepted() ? Status::Accepted : Status::Refused;
        record.reason = outcome.refusal;
        record.cents = cents;
    }

    void takeIn(ActionRecord& record)
    {
        // Whole units from 50 to 449, i.e. 5000 to 44900 cents in steps of 100.
        const qint64 cents = 100 * (50 + m_random.bounded(400));
        const db::Outcome outcome =
            m_ledger.bookIncome(QString::number(db::fromCents(cents), 'f', 2), kIncomeType, record.tag);
        record.status = outcome.accepted() ? Status::Accepted : Status::Refused;
        record.reason = outcome.refusal;
        record.cents = cents;
    }

    void payWages(ActionRecord& record)
    {
        // Every worker settles the wages of a month of its choosing; only one may succeed.
        const QDateTime before = core::Clock::now();
        const int month = 1 + m_random.bounded(12);
        core::Clock::setFixed(QDateTime(QDate(before.date().year(), month, 15), before.time()));
        db::Outcome outcome;
        try {
            outcome = m_personnel.pay();
        } catch (...) {
            core::Clock::setFixed(before);
            throw;
        }
        core::Clock::setFixed(before);
        record.status = outcome.accepted() ? Status::Accepted : Status::Refused;
        record.reason = outcome.refusal;
        // The month is kept as the record's number so checkRun can spot a month settled twice.
        record.number = QString::number(month);
    }

    void sell(ActionRecord& record)
    {
        // Workers crowd onto the first lots of a product; the seller's name is the action's tag.
        record.item = productNames().at(m_random.bounded(int(productNames().size())));
        qint64 lot = 0;
        double held = 0;
        {
            db::Query lots(m_connection,
                           QStringLiteral("SELECT ") + db::Dialect::rowKey() +
                               QStringLiteral(", 数量 FROM cprk WHERE 名称 = ? ORDER BY ") + db::Dialect::rowKey());
            lots.bind(record.item).exec();
            const int pick = m_random.bounded(2);
            for (int i = 0; lots.next(); ++i) {
                lot = lots.value(0).toLongLong();
                held = lots.value(1).toDouble();
                if (i == pick)
                    break;
            }
        }
        // Mostly what the lot held a moment ago or less, sometimes more.
        const int quantity = 1 + m_random.bounded(std::max(1, std::min(20, int(std::lround(held)) + 3)));
        // The price text runs from 1.00 to 9.99, with the cents zero-padded, e.g. "3.07".
        const QString price = QStringLiteral("%1.%2").arg(1 + m_random.bounded(9)).arg(m_random.bounded(100), 2, 10,
                                                                                        QLatin1Char('0'));
        const qint64 amount = db::toCents(quantity * price.toDouble());
        sales::SaleEntry entry;
        entry.slipNumber = sales::Sales::kNewSlip;
        entry.lot = lot;
        entry.unit = QStringLiteral("株");
        entry.priceText = price;
        entry.quantityText = QString::number(quantity);
        entry.soldOn = core::Clock::today();
        entry.handledBy = record.tag;
        // Draws 0 and 1 give Settled, 2 gives Open, 3 gives Partial. Paid is the whole amount,
        // nothing, or 1 cent to the amount respectively.
        const int settle = m_random.bounded(4);
        entry.settlement = settle < 2 ? sales::Settlement::Settled
                           : settle == 2 ? sales::Settlement::Open
                                         : sales::Settlement::Partial;
        qint64 paid = entry.settlement == sales::Settlement::Settled ? amount : 0;
        if (entry.settlement == sales::Settlement::Partial) {
            paid = 1 + m_random.bounded(std::max<qint64>(1, amount));
            entry.paidText = QString::number(db::fromCents(paid), 'f', 2);
        }
        const sales::SaleResult result = m_sales.sell(entry);
        record.status = result.sold() ? Status::Accepted : Status::Refused;
        record.reason = result.outcome.refusal;
        record.quantity = quantity;
        // The record keeps what was paid, not the sale amount, since the checks compare it with
        // the sales income booked.
        record.cents = paid;
        record.number = result.slipNumber;
        record.lotRemoved = result.lotRemoved;
    }

    db::Connection& m_connection;
    int m_worker;
    QRandomGenerator m_random;
    Mix m_mix;
    stock::MaterialsStock m_stock;
    stock::MaterialsIssue m_issue;
    finance::FundsLedger m_ledger;
    personnel::Personnel m_personnel;
    sales::Sales m_sales;
};

// Appends a check with zero counts and returns the new element, for the caller to pass to
// expect().
Check& addCheck(Report& report, const QString& name)
{
    report.checks.push_back({name, 0, 0, {}});
    return report.checks.back();
}

// Every call counts as one check; only a failure adds a violation and, among the first kExamples,
// its description.
void expect(Check& check, bool holds, const QString& what)
{
    ++check.checked;
    if (holds)
        return;
    ++check.violations;
    if (check.examples.size() < kExamples)
        check.examples << what;
}

// How often each note occurs in a table's rows of note column `column`.
QHash<QString, int> noteCounts(const db::Connection& connection, const QString& table, const QString& column)
{
    // Table and column are joined into the SQL text, so only fixed names are passed. The result
    // maps each distinct text to its row count.
    QHash<QString, int> counts;
    db::Query rows(connection, QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table);
    rows.exec();
    while (rows.next())
        ++counts[db::readText(rows.value(0))];
    return counts;
}

double sumOf(const db::Connection& connection, const QString& sql, const QVariantList& params)
{
    return db::scalar(connection, sql, params).toDouble();
}

// Quantities are summed as doubles, so equality allows a difference below 1e-6.
bool same(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// Stock held per item equals what its total says was received minus what was issued, and no lot
// or total is negative.
void checkStock(const db::Connection& connection, Report& report)
{
    // Both checks are registered before the loop, so they appear in the report even when nothing
    // fails.
    Check& stock = addCheck(report, QStringLiteral("stock = received - issued, per item"));
    Check& negative = addCheck(report, QStringLiteral("no negative lot or total"));
    for (const QString& item : itemNames()) {
        const QVariantList key{item};
        const double received =
            sumOf(connection, QStringLiteral("SELECT sum(商品数量) FROM spzrk WHERE 商品名称 = ?"), key);
        const double issued =
            sumOf(connection, QStringLiteral("SELECT sum(数量) FROM spck WHERE 商品名称 = ?"), key);
        const double held =
            sumOf(connection, QStringLiteral("SELECT sum(商品数量) FROM sprk WHERE 商品名称 = ?"), key);
        expect(stock, same(received - issued, held),
               QStringLiteral("%1: received %2, issued %3, held %4")
                   .arg(item)
                   .arg(received)
                   .arg(issued)
                   .arg(held));
    }
    // A lot in sprk at exactly zero counts as a violation, while a total in spzrk at zero does
    // not; only a negative total does.
    const qint64 below =
        db::scalar(connection, QStringLiteral("SELECT count(*) FROM sprk WHERE 商品数量 <= 0")).toLongLong() +
        db::scalar(connection, QStringLiteral("SELECT count(*) FROM spzrk WHERE 商品数量 < 0")).toLongLong();
    expect(negative, below == 0, QStringLiteral("%1 lots or totals at or below zero").arg(below));
}

// The receipts' money: the totals' amounts equal the purchase bookings.
void checkPurchases(const db::Connection& connection, Report& report)
{
    // The purchase bookings' sum is negated before comparing, so the check expects purchases
    // booked as negative amounts equal to the receipt totals.
    Check& check = addCheck(report, QStringLiteral("receipt totals = purchase bookings"));
    const qint64 totals =
        db::toCents(sumOf(connection, QStringLiteral("SELECT sum(商品金额) FROM spzrk"), {}));
    const qint64 booked =
        -db::toCents(sumOf(connection, QStringLiteral("SELECT sum(金额) FROM zj WHERE 类型 = ?"),
                           QVariantList{QString(QStringLiteral("购买") + itemType())}));
    expect(check, totals == booked,
           QStringLiteral("totals %1 cents, booked %2 cents").arg(totals).arg(booked));
}

// What the products hold equals what prepare() laid in minus what was sold, no lot is at or below
// zero, the sales' income booked is what they were paid, and no sales slip number is used twice.
void checkProducts(const db::Connection& connection, Report& report)
{
    Check& stock = addCheck(report, QStringLiteral("products held = laid in - sold, per product"));
    Check& negative = addCheck(report, QStringLiteral("no product lot at or below zero"));
    Check& income = addCheck(report, QStringLiteral("sales income booked = sales paid"));
    Check& numbers = addCheck(report, QStringLiteral("no sales slip number twice"));
    // Each product must hold 6050 minus what xs sold of it.
    for (const QString& product : productNames()) {
        const QVariantList key{product};
        const double sold = sumOf(connection, QStringLiteral("SELECT sum(数量) FROM xs WHERE 商品名称 = ?"), key);
        const double held = sumOf(connection, QStringLiteral("SELECT sum(数量) FROM cprk WHERE 名称 = ?"), key);
        expect(stock, same(std::accumulate(kProductLots.cbegin(), kProductLots.cend(), 0) - sold, held),
               QStringLiteral("%1: sold %2, held %3").arg(product).arg(sold).arg(held));
    }
    const qint64 below =
        db::scalar(connection, QStringLiteral("SELECT count(*) FROM cprk WHERE 数量 <= 0")).toLongLong();
    expect(negative, below == 0, QStringLiteral("%1 product lots at or below zero").arg(below));
    // Paid is the amount minus the open amount, taken per line in cents before summing, so
    // rounding follows each line.
    qint64 paid = 0;
    db::Query lines(connection, QStringLiteral("SELECT 金额, 未结金额 FROM xs"));
    lines.exec();
    while (lines.next())
        paid += db::toCents(lines.value(0).toDouble()) - db::toCents(lines.value(1).toDouble());
    const qint64 booked = db::toCents(sumOf(connection, QStringLiteral("SELECT sum(金额) FROM zj WHERE 类型 = ?"),
                                            QVariantList{sales::Sales::kIncomeType}));
    expect(income, booked == paid, QStringLiteral("booked %1 cents, paid %2 cents").arg(booked).arg(paid));
    // Each sale gets its own slip, so the line count must equal the number of distinct slip
    // numbers.
    const qint64 rows = db::scalar(connection, QStringLiteral("SELECT count(*) FROM xs")).toLongLong();
    const qint64 slips =
        db::scalar(connection, QStringLiteral("SELECT count(DISTINCT 出库单号) FROM xs")).toLongLong();
    expect(numbers, rows == slips, QStringLiteral("%1 sales lines under %2 numbers").arg(rows).arg(slips));
}

// No note tag stored twice in a table.
void checkTagsOnce(const db::Connection& connection, Report& report)
{
    Check& check = addCheck(report, QStringLiteral("no action stored twice"));
    // A sale keeps its tag in the handler column, the other tables in the note column.
    const QList<std::pair<QString, QString>> tables{{QStringLiteral("sprk"), QStringLiteral("备注")},
                                                    {QStringLiteral("spck"), QStringLiteral("备注")},
                                                    {QStringLiteral("zj"), QStringLiteral("备注")},
                                                    {QStringLiteral("xs"), QStringLiteral("经办人")}};
    for (const auto& [table, column] : tables) {
        const QHash<QString, int> counts = noteCounts(connection, table, column);
        // Only worker tags, which start with 'w', are checked, so the opening income and prepared
        // rows are ignored.
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.key().startsWith(QLatin1Char('w')))
                expect(check, it.value() == 1,
                       QStringLiteral("%1 holds %2 %3 times").arg(table, it.key()).arg(it.value()));
    }
}

// Replays the balance-tested bookings; on SQLite row keys follow the commits, since its write
// transactions never overlap, so the order is exact. On PostgreSQL keys are drawn at insert,
// not commit, so only the sum is checked there: payouts and wages never spent more than the
// incomes brought, purchases aside (they are booked without a balance test).
void checkBalance(const db::Connection& connection, Report& report)
{
    Check& check = addCheck(report, QStringLiteral("no payout beyond the balance"));
    // Only SQLite gets the step-by-step test; on other backends the balance is checked only at the
    // end.
    const bool exactOrder = connection.location().backend == db::Backend::Sqlite;
    db::Query rows(connection,
                   QStringLiteral("SELECT 类型, 金额, 备注 FROM zj ORDER BY ") + db::Dialect::rowKey());
    rows.exec();
    qint64 balance = 0;
    qint64 tested = 0;
    const QString purchase = QStringLiteral("购买") + itemType();
    while (rows.next()) {
        const QString type = db::readText(rows.value(0));
        const qint64 cents = db::toCents(rows.value(1).toDouble());
        const bool balanceTested = type == kPayoutType || type == personnel::Personnel::kWageType;
        // On SQLite, each payout or wage must not take the running balance below zero at its
        // place; incomes and other bookings only add to it.
        if (exactOrder && balanceTested)
            expect(check, balance + cents >= 0,
                   QStringLiteral("%1 paid %2 cents from a balance of %3")
                       .arg(db::readText(rows.value(2)))
                       .arg(-cents)
                       .arg(balance));
        balance += cents;
        // Purchases are left out of the final sum; everything else, including the opening income,
        // must come to zero or more.
        if (type != purchase)
            tested += cents;
    }
    expect(check, tested >= 0, QStringLiteral("payouts exceed incomes by %1 cents").arg(-tested));
}

} // namespace

QStringList itemNames()
{
    static const QStringList names{QStringLiteral("尿素"), QStringLiteral("复合肥"), QStringLiteral("地膜")};
    return names;
}

QString itemType()
{
    // The second entry of the stock types is the one every receipt uses and every purchase booking
    // is named after.
    return stock::MaterialsStock::types().at(1);
}

QStringList productNames()
{
    static const QStringList names{QStringLiteral("月季"), QStringLiteral("红枫"), QStringLiteral("茶花")};
    return names;
}

// Returns an empty string for a kind not in kindNames().
QString kindName(ActionRecord::Kind kind)
{
    for (const auto& [k, name] : kindNames())
        if (k == kind)
            return name;
    return {};
}

// Writes nine tab-separated fields in the order fromLine reads them. The quantity is printed with
// up to 15 significant digits, and lotRemoved as "1" or "0".
QString ActionRecord::toLine() const
{
    const QString state = status == Status::Accepted  ? QStringLiteral("ok")
                          : status == Status::Refused ? QStringLiteral("refused")
                                                      : QStringLiteral("failed");
    return QStringList{kindName(kind),         tag,    state,
                       clean(reason),          item,   QString::number(quantity, 'g', 15),
                       QString::number(cents), number, lotRemoved ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QLatin1Char('\t'));
}

// Rejects a line without exactly nine fields or with an unknown kind name. Any status text other
// than "ok" or "refused" reads as Failed, and a number field that does not parse becomes 0.
std::optional<ActionRecord> ActionRecord::fromLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 9)
        return std::nullopt;
    ActionRecord record;
    bool known = false;
    for (const auto& [k, name] : kindNames())
        if (name == fields.at(0)) {
            record.kind = k;
            known = true;
        }
    if (!known)
        return std::nullopt;
    record.tag = fields.at(1);
    record.status = fields.at(2) == QLatin1String("ok")        ? Status::Accepted
                    : fields.at(2) == QLatin1String("refused") ? Status::Refused
                                                               : Status::Failed;
    record.reason = fields.at(3);
    record.item = fields.at(4);
    record.quantity = fields.at(5).toDouble();
    record.cents = fields.at(6).toLongLong();
    record.number = fields.at(7);
    record.lotRemoved = fields.at(8) == QLatin1String("1");
    return record;
}

// Sums the violations of every check; the accepted and refusal tallies do not count.
qint64 Report::violations() const
{
    qint64 total = 0;
    for (const Check& check : checks)
        total += check.violations;
    return total;
}

// Names are left-aligned in 44 columns and numbers right-aligned, so rows line up under the
// header. The accepted and refused sections appear only when they have entries.
QString Report::table() const
{
    QString text;
    text += QStringLiteral("%1 %2 %3\n")
                .arg(QStringLiteral("invariant"), -44)
                .arg(QStringLiteral("checked"), 9)
                .arg(QStringLiteral("violations"), 11);
    for (const Check& check : checks) {
        text +=
            QStringLiteral("%1 %2 %3\n").arg(check.name, -44).arg(check.checked, 9).arg(check.violations, 11);
        for (const QString& example : check.examples)
            text += QStringLiteral("    ! ") + example + QLatin1Char('\n');
    }
    if (!accepted.isEmpty()) {
        text +=
            QStringLiteral("\n%1 %2\n").arg(QStringLiteral("accepted"), -44).arg(QStringLiteral("count"), 9);
        for (auto it = accepted.cbegin(); it != accepted.cend(); ++it)
            text += QStringLiteral("%1 %2\n").arg(it.key(), -44).arg(it.value(), 9);
    }
    if (!refusals.isEmpty()) {
        text += QStringLiteral("\n%1 %2\n")
                    .arg(QStringLiteral("refused (action: reason)"), -44)
                    .arg(QStringLiteral("count"), 9);
        for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
            text += QStringLiteral("%1 %2\n").arg(it.key(), -44).arg(it.value(), 9);
    }
    return text;
}

void prepare(db::Connection& connection)
{
    // Books an opening income of 20000 under the run's income type, so payouts and wages have a
    // balance to draw on.
    finance::FundsLedger(connection).bookIncome(QStringLiteral("20000"), kIncomeType, kOpeningTag);
    personnel::Personnel staff(connection, QStringLiteral("1"));
    // Takes the wage row with the lowest row key, sets its first component to 900 and the others
    // to 0, and keeps its name (empty when no record is found). A refusal is thrown as an
    // InputError, so a set that cannot be prepared stops the run.
    const qint64 key = db::scalar(connection, QStringLiteral("SELECT min(") + db::Dialect::rowKey() +
                                                  QStringLiteral(") FROM gzxx"))
                           .toLongLong();
    const std::optional<personnel::WageRecord> wage = staff.wageAt(key);
    QStringList components(personnel::kWageComponents, QStringLiteral("0"));
    components[0] = QStringLiteral("900");
    const db::Outcome changed = staff.changeWage(key, wage ? wage->name : QString(), components);
    if (!changed.accepted())
        throw db::InputError(changed.refusal);
    // Inserts the three kProductLots lots for each of the three products, nine in all, each
    // numbered with a running suffix 1 to 9 on a fixed prefix.
    int number = 0;
    for (const QString& product : productNames())
        for (const int quantity : kProductLots)
            db::execute(connection,
                        QStringLiteral("INSERT INTO cprk (入库单号, 产品类型, 名称, 数量, 单位, 入库时间) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                        {QStringLiteral("CPRK2026010100%1").arg(++number), QStringLiteral("花卉"), product,
                         quantity, QStringLiteral("株"), db::dateTimeValue(core::Clock::now())});
}

void runWorker(db::Connection& connection, int worker, int actions, quint32 seed, Mix mix, FILE* out)
{
    // The seed alone decides the worker's actions, while the worker number only names the tags.
    Worker load(connection, worker, seed, mix);
    for (int i = 0; i < actions; ++i) {
        const QByteArray line = load.act(i).toLine().toUtf8();
        std::fprintf(out, "%s\n", line.constData());
        // Each line is flushed as soon as it is written, so a reader sees every finished action
        // even if the process is killed later.
        std::fflush(out);
    }
}

// Checks a finished concurrent run: the action lines against the rows each tag left, document
// numbers, wage months, table counts and item totals, and then the shared invariants.
Report checkRun(const db::Connection& connection, const QList<ActionRecord>& records, int expectedActions)
{
    Report report;
    Check& complete = addCheck(report, QStringLiteral("every action reported"));
    expect(complete, records.size() == expectedActions,
           QStringLiteral("%1 of %2 actions reported").arg(records.size()).arg(expectedActions));

    // The per-tag counts are read once, before the loop, and looked up by tag for each record.
    const QHash<QString, int> lots = noteCounts(connection, QStringLiteral("sprk"), QStringLiteral("备注"));
    const QHash<QString, int> issues = noteCounts(connection, QStringLiteral("spck"), QStringLiteral("备注"));
    const QHash<QString, int> bookings = noteCounts(connection, QStringLiteral("zj"), QStringLiteral("备注"));
    const QHash<QString, int> sold = noteCounts(connection, QStringLiteral("xs"), QStringLiteral("经办人"));

    Check& once = addCheck(report, QStringLiteral("accepted action stored exactly once"));
    Check& none = addCheck(report, QStringLiteral("refused or failed action left nothing"));
    Check& numbers = addCheck(report, QStringLiteral("no document number twice"));
    Check& wages = addCheck(report, QStringLiteral("one wage settlement per month"));
    Check& totals = addCheck(report, QStringLiteral("item totals = sum of accepted receipts"));
    QSet<QString> issueNumbers, months, slipNumbers;
    qint64 salesPaid = 0;
    QHash<QString, double> receivedByItem;
    QHash<QString, qint64> receivedCents;
    qint64 receiptsAccepted = 0, lotsStored = 0, lotsUsedUp = 0;
    for (const ActionRecord& record : records) {
        const bool accepted = record.status == Status::Accepted;
        // Accepted actions are counted per kind; others per kind and reason, with "error " marking
        // exceptions.
        if (accepted)
            ++report.accepted[kindName(record.kind)];
        else
            ++report.refusals[kindName(record.kind) + QStringLiteral(": ") +
                              (record.status == Status::Failed ? QStringLiteral("error ") : QString()) +
                              record.reason];
        switch (record.kind) {
        case Kind::Receipt: {
            // An accepted receipt may show no stored lot, because an issue can use the lot up and
            // remove it; it must never show more than one. A refused or failed receipt must show
            // none.
            const int stored = lots.value(record.tag);
            if (accepted) {
                ++receiptsAccepted;
                lotsStored += stored;
                receivedByItem[record.item] += record.quantity;
                receivedCents[record.item] += record.cents;
                expect(once, stored <= 1, record.tag + QStringLiteral(" has %1 lots").arg(stored));
            } else {
                expect(none, stored == 0, record.tag + QStringLiteral(" refused but stored"));
            }
            break;
        }
        case Kind::Issue:
            if (accepted) {
                lotsUsedUp += record.lotRemoved ? 1 : 0;
                expect(numbers, !issueNumbers.contains(record.number),
                       QStringLiteral("issue number ") + record.number);
                issueNumbers.insert(record.number);
            }
            // One call serves both outcomes: an accepted issue must appear once, anything else
            // zero times.
            expect(accepted ? once : none, issues.value(record.tag) == (accepted ? 1 : 0),
                   record.tag + QStringLiteral(" stored %1 times").arg(issues.value(record.tag)));
            break;
        case Kind::Payout:
        case Kind::Income:
            expect(accepted ? once : none, bookings.value(record.tag) == (accepted ? 1 : 0),
                   record.tag + QStringLiteral(" booked %1 times").arg(bookings.value(record.tag)));
            break;
        case Kind::Wage:
            if (accepted) {
                expect(wages, !months.contains(record.number),
                       QStringLiteral("month %1 paid twice").arg(record.number));
                months.insert(record.number);
            }
            break;
        case Kind::Sale:
            if (accepted) {
                expect(numbers, !slipNumbers.contains(record.number),
                       QStringLiteral("sales slip number ") + record.number);
                slipNumbers.insert(record.number);
                // The accepted sales' payments are summed to compare with the sales income booked.
                salesPaid += record.cents;
            }
            expect(accepted ? once : none, sold.value(record.tag) == (accepted ? 1 : 0),
                   record.tag + QStringLiteral(" sold %1 times").arg(sold.value(record.tag)));
            break;
        }
    }
    const qint64 salesBooked =
        db::toCents(sumOf(connection, QStringLiteral("SELECT sum(金额) FROM zj WHERE 类型 = ?"),
                          QVariantList{sales::Sales::kIncomeType}));
    expect(once, salesBooked == salesPaid,
           QStringLiteral("sales income booked %1 cents, accepted sales paid %2").arg(salesBooked).arg(salesPaid));
    const qint64 xsRows = db::scalar(connection, QStringLiteral("SELECT count(*) FROM xs")).toLongLong();
    // Each accepted sale leaves exactly one line, so the line count must equal the distinct
    // accepted slip numbers.
    expect(once, xsRows == slipNumbers.size(),
           QStringLiteral("%1 sales lines, %2 accepted").arg(xsRows).arg(slipNumbers.size()));
    // A receipt's lot is gone only when an issue used it up.
    expect(once, receiptsAccepted - lotsStored == lotsUsedUp,
           QStringLiteral("%1 receipts accepted, %2 lots stored, %3 used up")
               .arg(receiptsAccepted)
               .arg(lotsStored)
               .arg(lotsUsedUp));
    // Every stored lot must come from this run's receipts, so sprk is expected to hold no lot from
    // before the run.
    const qint64 sprkRows = db::scalar(connection, QStringLiteral("SELECT count(*) FROM sprk")).toLongLong();
    expect(once, sprkRows == lotsStored,
           QStringLiteral("%1 lots, %2 from this run").arg(sprkRows).arg(lotsStored));
    const qint64 spckRows = db::scalar(connection, QStringLiteral("SELECT count(*) FROM spck")).toLongLong();
    // Every accepted issue leaves one line in spck and nothing else does.
    expect(once, spckRows == issueNumbers.size(),
           QStringLiteral("%1 issue lines, %2 accepted").arg(spckRows).arg(issueNumbers.size()));
    const qint64 spckNumbers =
        db::scalar(connection, QStringLiteral("SELECT count(DISTINCT 出库单号) FROM spck")).toLongLong();
    expect(numbers, spckNumbers == spckRows,
           QStringLiteral("%1 issue lines under %2 numbers").arg(spckRows).arg(spckNumbers));
    // Receipt numbers continue the highest one stored, so a number whose lot was used up and
    // deleted comes round again; two stored lots of different receipts never share one.
    const qint64 shared =
        db::scalar(connection, QStringLiteral("SELECT count(*) FROM (SELECT 入库单号 FROM sprk "
                                              "GROUP BY 入库单号 HAVING count(*) > 1) AS shared"))
            .toLongLong();
    expect(numbers, shared == 0, QStringLiteral("%1 receipt numbers held by several lots").arg(shared));
    const qint64 wageRows = db::scalar(connection, QStringLiteral("SELECT count(*) FROM zj WHERE 类型 = ?"),
                                       {personnel::Personnel::kWageType})
                                .toLongLong();
    // The wage bookings must match the accepted months one for one.
    expect(wages, wageRows == months.size(),
           QStringLiteral("%1 wage bookings, %2 accepted").arg(wageRows).arg(months.size()));

    // Per item, the totals in spzrk must equal the accepted receipts in both quantity and cents.
    for (const QString& item : itemNames()) {
        const double quantity =
            sumOf(connection, QStringLiteral("SELECT sum(商品数量) FROM spzrk WHERE 商品名称 = ?"), {item});
        const qint64 cents = db::toCents(
            sumOf(connection, QStringLiteral("SELECT sum(商品金额) FROM spzrk WHERE 商品名称 = ?"), {item}));
        expect(totals, same(quantity, receivedByItem.value(item)) && cents == receivedCents.value(item),
               QStringLiteral("%1: total %2 / %3 cents, receipts %4 / %5 cents")
                   .arg(item)
                   .arg(quantity)
                   .arg(cents)
                   .arg(receivedByItem.value(item))
                   .arg(receivedCents.value(item)));
    }
    // The shared invariants run last and append their checks after the record-based ones.
    checkStock(connection, report);
    checkProducts(connection, report);
    checkPurchases(connection, report);
    checkBalance(connection, report);
    return report;
}

// Checks the data after killed writers, where the records are only those reported before the kill.
// The database structure is tested on SQLite alone, then the shared invariants, and finally
// whether every reported action survived.
Report checkConsistency(const db::Connection& connection, const QList<ActionRecord>& reported)
{
    Report report;
    if (connection.location().backend == db::Backend::Sqlite) {
        Check& integrity = addCheck(report, QStringLiteral("PRAGMA integrity_check"));
        const QString result = db::readText(db::scalar(connection, QStringLiteral("PRAGMA integrity_check")));
        expect(integrity, result == QLatin1String("ok"), result);
    }
    checkStock(connection, report);
    checkProducts(connection, report);
    checkPurchases(connection, report);
    checkTagsOnce(connection, report);
    checkBalance(connection, report);

    Check& durable = addCheck(report, QStringLiteral("reported action stored"));
    const QHash<QString, int> issues = noteCounts(connection, QStringLiteral("spck"), QStringLiteral("备注"));
    const QHash<QString, int> bookings = noteCounts(connection, QStringLiteral("zj"), QStringLiteral("备注"));
    const QHash<QString, int> sold = noteCounts(connection, QStringLiteral("xs"), QStringLiteral("经办人"));
    // Each reported accepted issue, sale, payout or income must be stored exactly once. Receipts
    // and wages are not checked here.
    for (const ActionRecord& record : reported) {
        if (record.status != Status::Accepted)
            continue;
        if (record.kind == Kind::Issue)
            expect(durable, issues.value(record.tag) == 1, record.tag + QStringLiteral(" lost"));
        else if (record.kind == Kind::Sale)
            expect(durable, sold.value(record.tag) == 1, record.tag + QStringLiteral(" lost"));
        else if (record.kind == Kind::Payout || record.kind == Kind::Income)
            expect(durable, bookings.value(record.tag) == 1, record.tag + QStringLiteral(" lost"));
    }
    return report;
}

} // namespace cropdesk::stress
