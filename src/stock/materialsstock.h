#pragma once

#include "db/pickedrow.h"
#include "db/selection.h"
#include "stock/runningtotals.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::stock {

// One line of a materials receipt as the inbound window's fields hold it.
struct InboundLine
{
    // The pick list 入库单号: an existing number, or "新的入库单" (or empty) for a new one.
    QString receiptNumber;
    QString supplier;     // 供应商名称
    QString type;         // 类型
    QString name;         // 商品名称
    QString spec;         // 商品规格
    QString unit;         // 商品单位
    QString priceText;    // 商品单价, as typed; exactly "0" books no funds row
    QString quantityText; // 商品数量, as typed
    QDate receivedOn;     // 入库日期; also the date of the funds row
    QDate expiresOn;      // 保质期至
    QString handledBy;    // 经办人
    QString note;         // 备注
};

struct ReceiveResult
{
    enum class Status
    {
        Received,
        MissingSupplier,
        MissingType,
        MissingNameOrQuantity,
        MissingPrice
    };
    Status status = Status::Received;
    QString message;       // what the window shows, success included
    QString receiptNumber; // the number the line was stored under
    bool booked = false;   // a funds row was written
    bool received() const { return status == Status::Received; }
    // After a missing name or quantity the window still refreshes its query; after the other
    // refusals it does not.
    bool refreshQuery() const
    {
        return status == Status::Received || status == Status::MissingNameOrQuantity;
    }
};

struct RemoveResult
{
    enum class Status
    {
        Removed,
        NoRecord
    };
    // What became of the item's inbound total.
    using Total = TotalChange;
    Status status = Status::Removed;
    Total total = Total::NoTotal;
    // Empty once removed; else why not: the line is gone, or changed since it was picked.
    QString message;
    bool removed() const { return status == Status::Removed; }
};

// The filter of "查询/统计".
struct InboundQuery
{
    bool byType = false; // "按类型": the type filter, unless the type is "全部"
    bool byDate = false; // "按入库时间": from and to, both days included
    QString type;
    QDate from;
    QDate to;
};

// The status line under the details grid, from SQL aggregates.
struct InboundSummary
{
    int lines = 0;
    double value = 0; // sum of 金额, summed in whole cents
    QString statusLine;
};

// Count and value of the sprk lots matching `where` (empty, or " WHERE ..."), with the status line
// both materials windows show under their lot grids.
InboundSummary summariseLots(const db::Connection& connection, const QString& where,
                             const QVariantList& params);

// Receiving production materials: the lines of sprk (each a stock lot), the inbound totals of
// spzrk and the purchase bookings in the funds ledger. Each action runs in one transaction;
// refusals come back as results, input that cannot be stored throws db::InputError, database
// failures db::DbError, and in both cases nothing of the action remains.
class MaterialsStock
{
public:
    static const QString kNewReceipt; // "新的入库单"
    static const QString kAllTypes;   // "全部"
    static const QString kReceived;   // "完成入库，并已列账！"
    static const QString kMissingSupplier;
    static const QString kMissingType;
    static const QString kMissingNameOrQuantity;
    static const QString kMissingPrice;
    static const QString kNoSuppliers; // "请先输入供应商信息！", when the supplier pick list stays empty
    static const QString kNoRecord;            // "已经没有记录了！"
    static const QString kRemoveQuestionTitle; // "确定删除入库明细吗？"
    static const QString kRemoveQuestionText;  // "别忘记删除对应的财务入账哦！"
    static const QString kNoReceiptSelected;   // "请选择一条入库信息！"

    // The 类型 pick list: "全部" and the fourteen material types.
    static const QStringList& types();

    explicit MaterialsStock(db::Connection& connection);

    // "入库": one line under a new or the picked receipt number, the funds row of the purchase
    // (unless the price text is exactly "0"; no balance test) and the item's total. The amount,
    // quantity × unit price, is kept to the cent and must stay below db::kNumberLimit.
    ReceiveResult receive(const InboundLine& line);

    // "删除" after the question: removes the picked line and takes its current quantity and amount
    // off the item's total; a total that would fall to zero is deleted, one already smaller than the
    // line is left alone. The funds row stays. Refused when the line changed since it was picked
    // (db::rowChangedText()) or is gone.
    RemoveResult removeLine(const db::PickedRow& row);

    // Rows of the details grid: rowkey (hidden) and the columns of sprk, in the order stored.
    db::Selection lines(const InboundQuery& query) const;
    // Count and value of the same rows, with the status line.
    InboundSummary summarise(const InboundQuery& query) const;
    // Rows of the totals grid (spzrk): all items for "全部", else those of the type.
    db::Selection totals(const QString& type) const;
    // All lines of one receipt, for its slip.
    db::Selection receipt(const QString& number) const;
    // The stock report: lots summed by supplier, item, unit, price and expiry, latest expiry first.
    db::Selection stockReport() const;
    // The existing receipt numbers in the order first stored, for the pick list after "新的入库单".
    QStringList receiptNumbers() const;

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::stock
