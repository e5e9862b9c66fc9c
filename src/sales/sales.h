#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"
#include "stock/materialsissue.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::sales {

// How a sale is paid when it is made: the items of the pick list 结款情况, in this order.
enum class Settlement
{
    Settled, // "已结算，直接入账"
    Open,    // "未结算，暂不入账"
    Partial, // "部分结算，部分入账"
};

// One sale as the window's fields hold it. What the lot knows (name, specification, grade,
// planting unit, origin, planting time) is read from the lot when the sale is made.
struct SaleEntry
{
    QString slipNumber;   // the pick list 出库单: an existing number, or "新的出库单" (or empty)
    db::PickedRow lot;    // the lot sold from, as the window showed it
    QString unit;         // 产品单位
    QString priceText;    // 产品单价
    QString quantityText; // 产品数量, a whole number
    QDate soldOn;         // 销售日期
    QString handledBy;    // 经办人
    QString customer;     // 购买人
    Settlement settlement = Settlement::Settled;
    QString paidText; // 结款金额, for a partial settlement
};

struct SaleResult
{
    db::Outcome outcome;
    QString slipNumber;      // the number the line was stored under
    double amount = 0;       // 金额
    double open = 0;         // 未结金额
    double remaining = 0;    // what is left of the lot
    bool lotRemoved = false; // the lot was sold out and deleted
    bool sold() const { return outcome.accepted(); }
};

struct PaymentResult
{
    db::Outcome outcome;
    double open = 0; // the open amount left on the line
    bool paid() const { return outcome.accepted(); }
};

// What a sales line of the grid offers for a later payment.
struct OpenAmount
{
    bool exists = false;
    double open = 0;
};

// The stock query: name and plot, each ignored when empty.
struct LotQuery
{
    QString name;
    QString plot;
};

// The sales query of "销售查询统计".
struct SalesQuery
{
    bool byName = false; // "按名称": the name, unless none is chosen
    bool byDate = false; // "按销售时间": from and to, both days included
    QString name;
    QDate from;
    QDate to;
};

// Sales of product lots (cprk) to customers as sales lines (xs) with their income in the funds
// ledger, later payments of open amounts, and damage of product lots (psdj). Lots and lines are
// the rows the user picked (db::PickedRow): an action goes through only while its row reads as the
// window showed it. Quantities and open amounts change by guarded relative updates
// inside the action's transaction, so two workstations selling from one lot can never take more
// than it holds, and the same open money can never be collected twice. Every number of an action
// is checked before its first write; each action is one transaction.
class Sales
{
public:
    static const QString kNewSlip;             // "新的出库单"
    static const QStringList kSettlementItems; // the pick list 结款情况
    static const QString kSettledState;        // "已结算，并入账"
    static const QString kOpenState;           // "未结算，未入账"
    static const QString kPartialState;        // "部分结算，部分入账"
    static const QString kIncomeType;          // "产品销售额"
    static const QString kMissingSale;         // "请选择库存的产品或输入产品信息！"
    static const QString kMoreThanStock;       // "输入的数量大于库存的数量，请重新输入！"
    static const QString kLotGone;             // the lot was sold out or removed meanwhile
    static const QString kPaymentTooLarge;     // "输入金额大于余款！"
    static const QString kMissingPayment;      // no 结款金额, or not above zero
    static const QString kFullyPaid;           // "已经全额结款！"
    static const QString kNoSaleLine;          // no sales line chosen, or it is gone
    static const QString kAlreadyProcessed; // "此产品已经是深加工过的产品，请选择初级产品进行此操作！"
    static const QString kProcessQuestion; // "确定要进行初级产品出库并深加工后入库的操作吗？"
    static const QString kProcessReminder; // "新的产品有新的信息，别忘记修改哦！"
    static const QString kConfirmTitle;    // "你确定？"
    static const QString kNoRecord;        // "已经没有记录了！"
    static const QString kRemoveTitle;     // "确定删除吗？"
    static const QString kRemoveQuestion;  // the warning that neither stock nor money comes back
    static const QString kNoSlipNumber;    // "请选择出库单号！"

    explicit Sales(db::Connection& connection);

    // "销售": sells from the lot under a new or the picked slip number. The lot loses the
    // quantity (deleted when nothing is left), the line stores the settlement state and open
    // amount, and the money received is booked as income in the same transaction. A quantity
    // that is not a whole number, a price or payment that is not a number, a partial payment of
    // zero or above the amount, and more than the lot holds are refused before anything is
    // written.
    SaleResult sell(const SaleEntry& entry);

    // "确认结款": collects `amountText` on the picked sales line, dated `today`. The open amount
    // falls by exactly that much only while it still covers it, so a second payment of the same
    // money is refused; a line changed since it was picked is refused as well.
    PaymentResult pay(const db::PickedRow& sale, const QString& amountText, const QDate& today);
    // The open amount of the line, as the second entry tab shows it.
    OpenAmount openAmount(qint64 saleKey) const;

    // "删除销售记录": deletes the picked line, while it is as picked; neither the lot nor the money
    // comes back.
    db::Outcome removeLine(const db::PickedRow& line);

    // "登  记" on the picked lot at `at`: a psdj record, and the lot reduced by exactly the damaged
    // quantity (its cost price carrying the lost units' value) or, once confirmed, deleted with
    // its value noted. A lot changed since it was picked is refused (NoLot, with its message).
    stock::DamageResult damage(const db::PickedRow& lot, const stock::DamageLine& line, const QDateTime& at);

    // The refusal of a deep-processing hand-over of that lot, or empty when it may go: only a
    // primary lot that is still in stock is processed. The lot leaves stock in the transaction
    // that receives its processed product.
    QString processingRefusal(qint64 lotKey) const;

    // The customer type of the first customer of that name; empty when there is none.
    QString customerType(const QString& customer) const;
    // The MECARD text of the QR code of the sales line with that row key; empty when it is gone.
    QString qrText(qint64 saleKey) const;

    // Rows of the lot grid (rowkey and all cprk columns) and its status line.
    db::Selection lots(const LotQuery& query) const;
    QString lotStatus(const LotQuery& query) const;
    // Lots whose shelf life ends within 30 days before or after `today`.
    db::Selection expiring(const QDate& today) const;
    // Rows of the sales grid, and "共…条记录  金额合计：…元" summed in SQL.
    db::Selection lines(const SalesQuery& query) const;
    QString salesStatus(const SalesQuery& query) const;
    // Rows of the damage grid.
    db::Selection damages() const;
    // All lines of one slip number, for the sales slip.
    db::Selection slip(const QString& number) const;
    // Every sales line of the period, latest first: equal lines print once each.
    db::Selection report(const QDate& from, const QDate& to) const;

    // Pick lists, in the order first stored.
    QStringList lotNames() const;
    QStringList lotPlots() const;
    QStringList soldNames() const;
    QStringList slipNumbers() const;
    QStringList customerNames() const;

private:
    db::Connection& m_connection;
};

// The MECARD text of a sold product, as its QR code carries it.
QString mecardText(const QString& product, const QString& plantingUnit, const QString& origin,
                   const QString& grade, const QString& spec, const QString& plantedAt);

} // namespace cropdesk::sales
