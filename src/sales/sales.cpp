/*
 * Implements the Sales actions on product lots (cprk), sales lines (xs), damage records (psdj) and
 * the funds ledger, plus the queries behind the grids, status lines and pick lists. Each writing
 * action first checks and parses all of its input. It then opens one db::Transaction and confirms
 * through db::pickedRefusal that the picked row still reads as the window showed it. Quantities
 * and open amounts change by UPDATEs whose WHERE clause re-checks the limit on the row as it
 * stands. Every refusal inside the transaction returns before commit, which comes after all of
 * that action's writes. Read methods return db::Selection values holding SQL text, parameters and
 * an ordering, and the anonymous helpers build the conditions that a grid and its status line
 * share.
 */
#include "sales/sales.h"

#include "db/chineseforms.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/selection.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "schema/tables.h"
#include "stock/documentnumbers.h"
#include "stock/productstock.h"

#include <cmath>
#include <optional>

namespace cropdesk::sales {

using stock::DamageLine;
using stock::DamageResult;

// sell treats a slip number equal to this text, or an empty one, as a request for a freshly drawn
// number.
const QString Sales::kNewSlip = QStringLiteral("新的出库单");
// sell indexes this list with the Settlement value, so its order must follow the enum (Settled 0,
// Open 1, Partial 2); the chosen item ends the ledger note.
const QStringList Sales::kSettlementItems = {QStringLiteral("已结算，直接入账"),
                                             QStringLiteral("未结算，暂不入账"),
                                             QStringLiteral("部分结算，部分入账")};
// The three states are stored in 结款情况; pay moves a line from open or partial to partial or
// settled.
const QString Sales::kSettledState = QStringLiteral("已结算，并入账");
const QString Sales::kOpenState = QStringLiteral("未结算，未入账");
const QString Sales::kPartialState = QStringLiteral("部分结算，部分入账");
const QString Sales::kIncomeType = QStringLiteral("产品销售额");
const QString Sales::kMissingSale = QStringLiteral("请选择库存的产品或输入产品信息！");
const QString Sales::kMoreThanStock = QStringLiteral("输入的数量大于库存的数量，请重新输入！");
const QString Sales::kLotGone = QStringLiteral("此库存产品已经售出或已被删除，请重新选择库存产品！");
const QString Sales::kPaymentTooLarge = QStringLiteral("输入金额大于余款！");
const QString Sales::kMissingPayment = QStringLiteral("请输入大于零的结款金额！");
const QString Sales::kFullyPaid = QStringLiteral("已经全额结款！");
const QString Sales::kNoSaleLine = QStringLiteral("请选择一条销售记录！");
const QString Sales::kAlreadyProcessed =
    QStringLiteral("此产品已经是深加工过的产品，请选择初级产品进行此操作！");
const QString Sales::kProcessQuestion = QStringLiteral("确定要进行初级产品出库并深加工后入库的操作吗？");
const QString Sales::kProcessReminder = QStringLiteral("新的产品有新的信息，别忘记修改哦！");
const QString Sales::kConfirmTitle = QStringLiteral("你确定？");
const QString Sales::kNoRecord = QStringLiteral("已经没有记录了！");
const QString Sales::kRemoveTitle = QStringLiteral("确定删除吗？");
const QString Sales::kRemoveQuestion = QStringLiteral(
    "确实要删除，请记住此删除信息。删除销售记录，要重新手动产品入库，以便与实际产品库存相符！\r\r"
    "别忘记手动删除相关财务入账哦！");
const QString Sales::kNoSlipNumber = QStringLiteral("请选择出库单号！");

namespace {

// Rests at or below this count as nothing: lots may hold decimals with float noise.
constexpr double kNothing = 1e-9;
// Open amounts are money: a rest below half a cent is settled.
constexpr double kHalfCent = 0.005;

// Each field is trimmed and used only when text remains, so an empty query adds no condition and
// selects every lot.
db::Where lotCondition(const LotQuery& query)
{
    db::Where condition;
    if (!query.name.trimmed().isEmpty())
        condition.add(QStringLiteral("名称 = ?"), {query.name.trimmed()});
    if (!query.plot.trimmed().isEmpty())
        condition.add(QStringLiteral("土地 = ?"), {query.plot.trimmed()});
    return condition;
}

// With both flags off, or byName set with an empty name and byDate off, the condition is empty and
// every sales line matches.
db::Where salesCondition(const SalesQuery& query)
{
    db::Where condition;
    if (query.byDate)
        condition.addDays(QStringLiteral("日期"), query.from, query.to);
    if (query.byName && !query.name.trimmed().isEmpty())
        condition.add(QStringLiteral("商品名称 = ?"), {query.name.trimmed()});
    return condition;
}

void checkSale(const QString& column, const QString& value, const QString& caption)
{
    schema::checkWidth(QStringLiteral("xs"), column, value, caption);
}

// A whole number as typed; throws InputError naming the field otherwise.
double requireWhole(const QString& field, const QString& text)
{
    const double value = db::requireNumber(field, text);
    // "12" passes; "2.5" floors to 2, differs, and throws; "3.0" passes as 3.
    if (value != std::floor(value))
        throw db::InputError(QStringLiteral("“%1”中的“%2”不是整数，请重新输入！").arg(field, text));
    return value;
}

// Groups the trimmed values and orders each group by its smallest row key, so a name appears once,
// at the place where it was first stored.
QStringList firstSeen(const db::Connection& connection, const QString& column, const QString& table)
{
    return db::distinctTexts(connection, QStringLiteral("SELECT trim(") + column + QStringLiteral(") FROM ") +
                                             table + QStringLiteral(" GROUP BY trim(") + column +
                                             QStringLiteral(") ORDER BY min(") + db::Dialect::rowKey() +
                                             QLatin1Char(')'));
}

// Only the outcome is set; slip number, amounts and lotRemoved keep their defaults.
SaleResult saleRefused(const QString& message)
{
    SaleResult result;
    result.outcome = db::Outcome::refused(message);
    return result;
}

// An invalid planting time gives an empty string, so the MECARD note ends with an empty 种植时间.
QString plantedText(const QDateTime& plantedAt)
{
    return plantedAt.isValid() ? plantedAt.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// Product, planting unit and origin go in as given; only grade, spec and planting time are trimmed
// here.
QString mecardText(const QString& product, const QString& plantingUnit, const QString& origin,
                   const QString& grade, const QString& spec, const QString& plantedAt)
{
    return QStringLiteral("MECARD:N:") + product + QStringLiteral(";ORG:") + plantingUnit +
           QStringLiteral(";ADR:") + origin + QStringLiteral(";NOTE:等级:") + grade.trimmed() +
           QStringLiteral(",规格:") + spec.trimmed() + QStringLiteral(",种植时间:") + plantedAt.trimmed() +
           QLatin1Char(';');
}

Sales::Sales(db::Connection& connection) : m_connection(connection) {}

SaleResult Sales::sell(const SaleEntry& entry)
{
    const QString picked = entry.slipNumber.trimmed();
    // A slip number that is neither empty nor 新的出库单 reuses that slip, adding a further line under
    // it.
    const bool newSlip = picked.isEmpty() || picked == kNewSlip;
    const QString unit = entry.unit.trimmed();
    const QString handledBy = entry.handledBy.trimmed();
    const QString customer = entry.customer.trimmed();
    const QString priceText = entry.priceText.trimmed();
    const QString quantityText = entry.quantityText.trimmed();
    // Refused before any parsing, so an empty price or quantity gives kMissingSale rather than an
    // InputError.
    if (!entry.lot.isValid() || priceText.isEmpty() || quantityText.isEmpty())
        return saleRefused(kMissingSale);

    // Every number first: nothing is written unless all of them hold.
    const double quantity = requireWhole(QStringLiteral("产品数量"), quantityText);
    const double price = db::requireNumber(QStringLiteral("产品单价"), priceText);
    // Zero and negative quantities are refused with the same message as a missing entry.
    if (!(quantity > 0))
        return saleRefused(kMissingSale);
    // Amount and payment are kept in cents, so open = amount - paid below is a cent value too.
    const double amount = db::roundToCents(quantity * price);
    db::checkMagnitude(QStringLiteral("金额"), amount);
    double paid = 0;
    // Settled books the whole amount now, Open books nothing, and Partial books the typed payment,
    // which may equal the amount but never exceed it.
    switch (entry.settlement) {
    case Settlement::Settled:
        paid = amount;
        break;
    case Settlement::Open:
        break;
    case Settlement::Partial: {
        if (entry.paidText.trimmed().isEmpty())
            return saleRefused(kMissingPayment);
        paid = db::roundToCents(db::requireNumber(QStringLiteral("结款金额"), entry.paidText.trimmed()));
        if (!(paid > 0))
            return saleRefused(kMissingPayment);
        if (paid > amount)
            return saleRefused(kPaymentTooLarge);
        break;
    }
    }
    // Example: amount 100.00, partial payment 40.00, open 60.00.
    const double open = db::roundToCents(amount - paid);
    if (!entry.soldOn.isValid())
        throw db::InputError(QStringLiteral("“销售日期”不是有效的日期，请修改后再销售！"));
    // Only a reused number is width-checked; a new number is drawn later from DocumentNumbers.
    if (!newSlip)
        checkSale(QStringLiteral("出库单号"), picked, QStringLiteral("出库单"));
    checkSale(QStringLiteral("客户名称"), customer, QStringLiteral("购买人"));
    checkSale(QStringLiteral("单位"), unit, QStringLiteral("产品单位"));
    checkSale(QStringLiteral("经办人"), handledBy, QStringLiteral("经办人"));

    // Everything from here to commit is one unit; each early return below leaves the lot, line and
    // ledger unwritten.
    db::Transaction transaction(m_connection);
    // Refuses when the lot row no longer reads as the window showed it, with kLotGone as the
    // message.
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("cprk"), entry.lot, kLotGone))
        return saleRefused(*refusal);
    // The lot is read again inside the transaction; product, spec, grade and origin come from this
    // row, not from the window.
    const std::optional<stock::ProductLot> lot = stock::ProductStock(m_connection).lot(entry.lot.key);
    if (!lot)
        return saleRefused(kLotGone);
    // A processed lot is sold under its processed name.
    const QString product = lot->processedName.isEmpty() ? lot->name : lot->processedName;
    checkSale(QStringLiteral("商品名称"), product, QStringLiteral("产品名称"));
    checkSale(QStringLiteral("规格"), lot->spec, QStringLiteral("产品规格"));
    checkSale(QStringLiteral("等级"), lot->grade, QStringLiteral("产品等级"));
    checkSale(QStringLiteral("种植单位"), lot->plantingUnit, QStringLiteral("种植单位"));
    checkSale(QStringLiteral("产地"), lot->origin, QStringLiteral("产地"));
    // Empty when no customer of that name is on file; the line is still stored.
    const QString type = customerType(customer);
    const int item = static_cast<int>(entry.settlement);
    const QString note =
        lot->plantingUnit + lot->plot + QStringLiteral("地的产品：") + lot->name +
        (lot->processedName.isEmpty() ? QString() : QStringLiteral("深加工产品：") + lot->processedName) +
        QStringLiteral("；") + kSettlementItems.at(item);
    // The note is written only into the ledger, so its width against zj.备注 matters only when money
    // is booked.
    if (paid > 0)
        schema::checkWidth(QStringLiteral("zj"), QStringLiteral("备注"), note, QStringLiteral("备注"));

    // The number is drawn inside the transaction, after every input check has passed.
    const QString number =
        newSlip ? stock::DocumentNumbers(m_connection).next(stock::DocumentKind::Sale) : picked;
    // The guard is evaluated on the row as it stands when this transaction holds it, so a second
    // workstation that sold a moment earlier is seen, never overwritten.
    double remaining = 0;
    {
        db::Query take(m_connection, QStringLiteral("UPDATE cprk SET 数量 = 数量 - ?") + db::Dialect::whereRowKey() +
                                         QStringLiteral(" AND 数量 >= ? RETURNING 数量"));
        // The guard takes up to 1e-9 of float noise. Example: a lot of 10 selling 10 passes (10 >=
        // 9.999…) and returns 0; a lot of 8 selling 10 matches no row.
        take.bindAll({quantity, entry.lot.key, quantity - kNothing}).exec();
        // No row means either too little stock or no lot at all; a second lookup tells the two
        // apart for the message.
        if (!take.next()) {
            const bool exists =
                !db::scalar(m_connection, QStringLiteral("SELECT 1 FROM cprk") + db::Dialect::whereRowKey(), {entry.lot.key})
                     .isNull();
            return saleRefused(exists ? kMoreThanStock : kLotGone);
        }
        remaining = take.value(0).toDouble();
        // Drains any further returned rows; with the row key in the condition at most one is
        // expected.
        while (take.next()) {
        }
    }
    // A rest of 1e-9 or less counts as sold out: the lot row is deleted and the result reports 0
    // left.
    const bool soldOut = remaining <= kNothing;
    if (soldOut)
        db::execute(m_connection, QStringLiteral("DELETE FROM cprk") + db::Dialect::whereRowKey(), {entry.lot.key});
    // Income is dated with the sale date, not the day of entry.
    if (paid > 0)
        finance::FundsLedger(m_connection).post(kIncomeType, paid, entry.soldOn, note);
    const QString state = entry.settlement == Settlement::Settled ? kSettledState
                          : entry.settlement == Settlement::Open  ? kOpenState
                                                                  : kPartialState;
    // The quantity is stored as an integer, which requireWhole made exact; planting time and
    // origin are copied from the lot.
    db::execute(
        m_connection,
        QStringLiteral(
            "INSERT INTO xs (出库单号, 客户名称, 商品名称, 数量, 单位, 单价, 金额, 规格, 等级, 经办人, "
            "日期, 客户类型, 结款情况, 未结金额, 种植单位, 产地, 种植时间) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, customer, product, static_cast<qint64>(quantity), unit, price, amount, lot->spec, lot->grade,
         handledBy, db::dateValue(entry.soldOn), type, state, open, lot->plantingUnit, lot->origin,
         db::dateTimeValue(lot->plantedAt)});
    // Stock, ledger entry and sales line become visible together or not at all.
    transaction.commit();
    SaleResult result{db::Outcome::finished(), number, amount, open, soldOut ? 0.0 : remaining, soldOut};
    return result;
}

PaymentResult Sales::pay(const db::PickedRow& sale, const QString& amountText, const QDate& today)
{
    // Picked line, empty text, a non-number and non-positive amounts are refused before the
    // transaction opens.
    if (!sale.isValid())
        return {db::Outcome::refused(kNoSaleLine), 0};
    if (amountText.trimmed().isEmpty())
        return {db::Outcome::refused(kMissingPayment), 0};
    const double payment =
        db::roundToCents(db::requireNumber(QStringLiteral("结款金额"), amountText.trimmed()));
    if (!(payment > 0))
        return {db::Outcome::refused(kMissingPayment), 0};
    if (!today.isValid())
        throw db::InputError(QStringLiteral("结款日期无效，无法入账！"));

    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("xs"), sale, kNoSaleLine))
        return {db::Outcome::refused(*refusal), 0};
    // Only while the open amount still covers the payment: the same money is never taken twice.
    db::Query settle(m_connection,
                     QStringLiteral("UPDATE xs SET 未结金额 = CASE WHEN COALESCE(未结金额, 0) - ? < ? THEN 0 "
                                    "ELSE COALESCE(未结金额, 0) - ? END, "
                                    "结款情况 = CASE WHEN COALESCE(未结金额, 0) - ? < ? THEN ? ELSE ? END") +
                         db::Dialect::whereRowKey() +
                         QStringLiteral(" AND COALESCE(未结金额, 0) >= ? AND COALESCE(未结金额, 0) >= ? "
                                        "RETURNING 客户名称, 日期, 商品名称, 未结金额"));
    // Parameters follow the placeholders: payment, half cent, payment, payment, half cent, the two
    // states, row key, then the guards payment - 0.005 and 0.005. Example: open 50.00, pay 50.00
    // gives 0 and settled; pay 20.00 gives 30.00 and partial; open 0.00 fails the second guard.
    settle
        .bindAll({payment, kHalfCent, payment, payment, kHalfCent, kSettledState, kPartialState, sale.key,
                  payment - kHalfCent, kHalfCent})
        .exec();
    // The line is read again to choose the message: gone, already paid (below half a cent), or too
    // large, with the current open amount returned.
    if (!settle.next()) {
        const OpenAmount line = openAmount(sale.key);
        if (!line.exists)
            return {db::Outcome::refused(kNoSaleLine), 0};
        return {db::Outcome::refused(line.open < kHalfCent ? kFullyPaid : kPaymentTooLarge), line.open};
    }
    // The ledger note is built from the customer, date and product of the updated row.
    const QString note = db::readText(settle.value(0)) + db::shortDate(db::readDate(settle.value(1))) +
                         QStringLiteral("购买商品：") + db::readText(settle.value(2)) +
                         QStringLiteral("的余款");
    // RETURNING reports the open amount after this payment.
    const double open = settle.value(3).toDouble();
    while (settle.next()) {
    }
    // The payment is booked on `today`, not on the sale date.
    finance::FundsLedger(m_connection).post(kIncomeType, payment, today, note);
    transaction.commit();
    return {db::Outcome::finished(), open};
}

OpenAmount Sales::openAmount(qint64 saleKey) const
{
    // COALESCE turns a NULL open amount into 0, so a NULL result can only mean the row is missing.
    const QVariant open =
        db::scalar(m_connection, QStringLiteral("SELECT COALESCE(未结金额, 0) FROM xs") + db::Dialect::whereRowKey(), {saleKey});
    return {!open.isNull(), open.toDouble()};
}

db::Outcome Sales::removeLine(const db::PickedRow& line)
{
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("xs"), line, kNoRecord))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection, QStringLiteral("DELETE FROM xs") + db::Dialect::whereRowKey());
    erase.bind(line.key).exec();
    // A line deleted between the check and this statement gives zero rows and is refused.
    if (erase.rowsAffected() < 1)
        return db::Outcome::refused(kNoRecord);
    transaction.commit();
    return db::Outcome::finished();
}

DamageResult Sales::damage(const db::PickedRow& picked, const DamageLine& line, const QDateTime& at)
{
    using Status = DamageResult::Status;
    const QString quantityText = line.quantityText.trimmed();
    const QString description = line.description.trimmed();
    const QString registeredBy = line.registeredBy.trimmed();
    // Checks run in order: a picked lot, both texts present, a whole positive number, then column
    // widths.
    if (!picked.isValid())
        return {Status::NoLot, stock::MaterialsIssue::kNoLot, false};
    if (quantityText.isEmpty() || description.isEmpty())
        return {Status::MissingInput, stock::MaterialsIssue::kMissingDamage, false};
    const double damaged = requireWhole(QStringLiteral("破损数量"), quantityText);
    if (!(damaged > 0))
        return {Status::MissingInput, stock::MaterialsIssue::kMissingDamage, false};
    schema::checkWidth(QStringLiteral("psdj"), QStringLiteral("经办人"), registeredBy,
                       QStringLiteral("经办人"));
    schema::checkWidth(QStringLiteral("psdj"), QStringLiteral("情况说明"), description,
                       QStringLiteral("情况说明"));

    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("cprk"), picked, stock::MaterialsIssue::kNoLot))
        return {Status::NoLot, *refusal, false};
    const std::optional<stock::ProductLot> lot = stock::ProductStock(m_connection).lot(picked.key);
    if (!lot)
        return {Status::NoLot, stock::MaterialsIssue::kNoLot, false};
    // Example with a lot of 5: damaging 5 is whole, 6 is too large, 3 reduces the lot to 2.
    const bool whole = std::abs(lot->quantity - damaged) <= kNothing;
    if (!whole && damaged > lot->quantity)
        return {Status::TooLarge, stock::MaterialsIssue::kDamageTooLarge, false};
    // Nothing is written; the caller repeats the call with wholeConfirmed set to go on.
    if (whole && !line.wholeConfirmed)
        return {Status::ConfirmWhole, stock::MaterialsIssue::kConfirmWholeDamage, false};

    // Whole numbers only reach here, so no decimals are shown.
    const QString count = QString::number(damaged, 'f', 0);
    QString text = description;
    if (whole) {
        // The loss is cost price times quantity, e.g. 5 × 3.20 gives "16.00".
        text += QStringLiteral("<全部破损,损失") + QString::number(lot->costPrice * lot->quantity, 'f', 2) +
                QLatin1Char('>');
        // Checked again because the appended loss made the text longer.
        schema::checkWidth(QStringLiteral("psdj"), QStringLiteral("情况说明"), text,
                           QStringLiteral("情况说明"));
        db::Query erase(m_connection,
                        QStringLiteral("DELETE FROM cprk") + db::Dialect::whereRowKey() + QStringLiteral(" AND 数量 = ?"));
        // The delete also requires the quantity read above, so a lot changed meanwhile matches no
        // row and is refused.
        erase.bindAll({picked.key, lot->quantity}).exec();
        if (erase.rowsAffected() < 1)
            return {Status::TooLarge, stock::MaterialsIssue::kDamageTooLarge, false};
    } else {
        const QString lotNote = QStringLiteral("最近有") + count + lot->unit + QStringLiteral("被破损出库");
        schema::checkWidth(QStringLiteral("cprk"), QStringLiteral("备注"), lotNote, QStringLiteral("备注"));
        // The rest carries the value of the lost units; the lot loses exactly what was damaged.
        db::Query reduce(
            m_connection,
            QStringLiteral("UPDATE cprk SET 数量 = 数量 - ?, 成本价 = COALESCE(成本价, 0) * 数量 / "
                           "(数量 - ?), 备注 = ?") +
                db::Dialect::whereRowKey() + QStringLiteral(" AND 数量 - ? > ?"));
        // SET expressions all see the old 数量. Example: 10 units at 3.00, 2 damaged: 3.00 × 10 / 8
        // = 3.75, and the 8 left still carry 30.00. The guard 数量 - 2 > 1e-9 keeps the divisor
        // above zero.
        reduce.bindAll({damaged, damaged, lotNote, picked.key, damaged, kNothing}).exec();
        if (reduce.rowsAffected() < 1)
            return {Status::TooLarge, stock::MaterialsIssue::kDamageTooLarge, false};
    }
    // The psdj row copies the lot's receipt data and records the damaged quantity and the final
    // text.
    db::execute(m_connection,
                QStringLiteral(
                    "INSERT INTO psdj (入库单号, 产品类型, 名称, 数量, 单位, 等级, 规格, 土地, 入库时间, "
                    "种植时间, 登记时间, 经办人, 情况说明) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {lot->receiptNumber, lot->productType, lot->name, damaged, lot->unit, lot->grade, lot->spec,
                 lot->plot, db::dateValue(lot->receivedOn), db::dateTimeValue(lot->plantedAt),
                 db::dateTimeValue(at), registeredBy, text});
    transaction.commit();
    // The whole flag tells the caller that the lot row is gone.
    return {Status::Registered, {}, whole};
}

QString Sales::processingRefusal(qint64 lotKey) const
{
    // COALESCE makes a missing type an empty string, so NULL here only means no such lot.
    const QVariant type = db::scalar(
        m_connection, QStringLiteral("SELECT COALESCE(产品类型, '') FROM cprk") + db::Dialect::whereRowKey(), {lotKey});
    if (type.isNull())
        return stock::MaterialsIssue::kNoLot;
    if (db::readText(type) == stock::ProductStock::kProcessed)
        return kAlreadyProcessed;
    return {};
}

QString Sales::customerType(const QString& customer) const
{
    // Among customers of the same trimmed name, the one stored first decides.
    return db::readText(db::scalar(m_connection,
                                   QStringLiteral("SELECT 客户类型 FROM kh WHERE 姓名 = ? ORDER BY ") +
                                       db::Dialect::rowKey() + QStringLiteral(" LIMIT 1"),
                                   {customer.trimmed()}));
}

QString Sales::qrText(qint64 saleKey) const
{
    db::Query query(m_connection,
                    QStringLiteral("SELECT 商品名称, 种植单位, 产地, 等级, 规格, 种植时间 FROM xs") +
                        db::Dialect::whereRowKey());
    query.bind(saleKey).exec();
    // An unknown row key gives an empty string, so no QR code is made.
    if (!query.next())
        return {};
    return mecardText(db::readText(query.value(0)), db::readText(query.value(1)),
                      db::readText(query.value(2)), db::readText(query.value(3)),
                      db::readText(query.value(4)), plantedText(db::readDateTime(query.value(5))));
}

db::Selection Sales::lots(const LotQuery& query) const
{
    const db::Where condition = lotCondition(query);
    // All cprk columns under the condition, ordered by the row key alias.
    return {schema::selectAll(QStringLiteral("cprk")) + condition.where, condition.params,
            db::Dialect::rowKeyAlias()};
}

QString Sales::lotStatus(const LotQuery& query) const
{
    const db::Where condition = lotCondition(query);
    // Counts with the same condition as lots(), so the status matches the grid.
    const qint64 count =
        db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM cprk") + condition.where,
                   condition.params)
            .toLongLong();
    return QStringLiteral("共") + QString::number(count) + QStringLiteral("条记录");
}

db::Selection Sales::expiring(const QDate& today) const
{
    // The upper bound is exclusive: from 30 days before today through 30 days after.
    return {schema::selectAll(QStringLiteral("cprk")) +
                QStringLiteral(" WHERE 保质期至 >= ? AND 保质期至 < ?"),
            {db::dateValue(today.addDays(-30)), db::dateValue(today.addDays(31))},
            db::Dialect::rowKeyAlias()};
}

db::Selection Sales::lines(const SalesQuery& query) const
{
    const db::Where condition = salesCondition(query);
    return {schema::selectAll(QStringLiteral("xs")) + condition.where, condition.params,
            db::Dialect::rowKeyAlias()};
}

QString Sales::salesStatus(const SalesQuery& query) const
{
    const db::Where condition = salesCondition(query);
    // An aggregate always yields one row, and COALESCE gives a sum of 0 when no line matches.
    db::Query sums(m_connection,
                   QStringLiteral("SELECT count(*), COALESCE(sum(金额), 0) FROM xs") + condition.where);
    sums.bindAll(condition.params).exec();
    sums.next();
    return QStringLiteral("共") + QString::number(sums.value(0).toLongLong()) + QStringLiteral("条记录") +
           QStringLiteral("  金额合计：") + db::formatNumber(db::roundToCents(sums.value(1).toDouble())) +
           QStringLiteral("元");
}

db::Selection Sales::damages() const
{
    return {schema::selectAll(QStringLiteral("psdj")), {}, db::Dialect::rowKeyAlias()};
}

db::Selection Sales::slip(const QString& number) const
{
    // The number is trimmed and compared exactly.
    return {schema::selectAll(QStringLiteral("xs")) + QStringLiteral(" WHERE 出库单号 = ?"),
            {number.trimmed()},
            db::Dialect::rowKeyAlias()};
}

db::Selection Sales::report(const QDate& from, const QDate& to) const
{
    // Adding a day to `to` with an exclusive bound takes in the whole last day; ties on the date
    // keep row key order.
    return {schema::selectAll(QStringLiteral("xs")) + QStringLiteral(" WHERE 日期 >= ? AND 日期 < ?"),
            {db::dateValue(from), db::dateValue(to.addDays(1))},
            QStringLiteral("日期 DESC, ") + db::Dialect::rowKeyAlias()};
}

QStringList Sales::lotNames() const
{
    // Each pick list uses firstSeen, so entries differing only in outer spaces appear once.
    return firstSeen(m_connection, QStringLiteral("名称"), QStringLiteral("cprk"));
}

QStringList Sales::lotPlots() const
{
    return firstSeen(m_connection, QStringLiteral("土地"), QStringLiteral("cprk"));
}

QStringList Sales::soldNames() const
{
    return firstSeen(m_connection, QStringLiteral("商品名称"), QStringLiteral("xs"));
}

QStringList Sales::slipNumbers() const
{
    return firstSeen(m_connection, QStringLiteral("出库单号"), QStringLiteral("xs"));
}

QStringList Sales::customerNames() const
{
    return firstSeen(m_connection, QStringLiteral("姓名"), QStringLiteral("kh"));
}

} // namespace cropdesk::sales
