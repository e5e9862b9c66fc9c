#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"
#include "stock/runningtotals.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::stock {

// One receipt as the product inbound window's fields hold it. What the source row knows (plot,
// product name, quantity, planting unit, origin, planting date) is read from that row when the
// receipt is made, never from the window.
struct ProductReceipt
{
    // The pick list 入库单号: an existing number or "新的入库单"; empty means nothing was chosen.
    QString receiptNumber;
    QString productType; // 产品类型: "初级产品" or "深加工产品"
    // The source as the window showed it: the surveyed planting row (cpzz, 备注 "实际信息") of a
    // harvest, or the primary lot (cprk) handed over to deep processing.
    db::PickedRow source;
    QString processedName; // 深加工后名称, deep processing only
    QString spec;          // 产品规格
    QString grade;         // 产品等级
    QString unit;          // 产品单位
    QDate receivedOn;      // 入库日期
    QDate expiresOn;       // 保质期至
    QString handledBy;     // 经办人
    QString note;          // 备注
};

struct ProductReceiveResult
{
    db::Outcome outcome;
    QString receiptNumber;        // the number the lot was stored under
    double quantity = 0;          // the quantity received
    bool costRowsCleared = false; // the plot's last planting row went, and its cb rows with it
    bool received() const { return outcome.accepted(); }
};

struct ProductRemoveResult
{
    db::Outcome outcome;
    TotalChange total = TotalChange::NoTotal;
    bool removed() const { return outcome.accepted(); }
};

// A product lot of cprk, by its hidden row key.
struct ProductLot
{
    qint64 key = 0;
    QString receiptNumber, productType, name, processedName, unit, grade, spec;
    QString plantingUnit, origin, plot, handledBy, note;
    double quantity = 0;
    double costPrice = 0;
    QDate receivedOn;
    QDate expiresOn;
    QDateTime plantedAt;
    // The lot as it was read, for an action on it only while it still reads so.
    db::PickedRow asRead;
};

// The filter of "查询/统计".
struct ProductQuery
{
    bool byType = false; // "按产品类型": the type, unless it is empty
    bool byDate = false; // "按入库时间": from and to, both days included
    QString type;
    QDate from;
    QDate to;
};

// Product stock: harvests of surveyed plantings and deep-processed products received as lots
// (cprk), the products' running received totals (cpzrk), and the lists and report rows of the
// product inbound window. Lots and planting rows are named by their hidden row keys, so the row
// acted on is exactly the one chosen. Each action runs in one transaction; refusals come back as
// results, input that cannot be stored throws db::InputError, and nothing of the action remains.
class ProductStock
{
public:
    static const QString kNewReceipt;      // "新的入库单"
    static const QString kPrimary;         // "初级产品"
    static const QString kProcessed;       // "深加工产品"
    static const QString kSurveyed;        // "实际信息", the 备注 of surveyed planting rows
    static const QString kNoReceiptChoice; // 请选择一个"入库单号"选项！
    static const QString kNoPlanting;      // "请选择种植信息！"
    static const QString kPlantingGone;    // the planting row was received or removed meanwhile
    static const QString kLotGone;         // the lot to process was sold or removed meanwhile
    static const QString kNoRecord;        // "已经没有记录了！"
    static const QString kRemoveTitle;     // "确定删除吗？"
    static const QString kRemoveQuestion;  // "删除后将丢失产品产量信息！"
    static const QString kRemoveProcessedQuestion; // "这是深加工产品，删除后将丢失产品产量信息！"
    static const QString kNoReceiptNumber; // "请选择入库单号！"

    explicit ProductStock(db::Connection& connection);

    // "入库". A harvest ("初级产品") deletes its planting row and, when that was the plot's last
    // cpzz row, the plot's cost rows (cb); deep processing deletes the primary lot it comes from
    // and carries that lot's plot, planting unit, origin and planting date. Either source already
    // gone, or changed since the window showed it, is refused, so one row is never received twice
    // and never received as other than shown. The lot's cost price is the first cb
    // row's of its plot (0 without one); the product's total grows by the quantity.
    ProductReceiveResult receive(const ProductReceipt& receipt);

    // "删除" after the questions: deletes the picked lot and takes its quantity off its product's
    // total (found by the processed name when it has one). The planting row is not restored.
    // Refused when the lot changed since it was picked (db::rowChangedText()) or is gone.
    ProductRemoveResult removeLot(const db::PickedRow& lot);

    // The lot with that row key, or nothing when it is gone.
    std::optional<ProductLot> lot(qint64 rowKey) const;
    // The 单位地址 of the unit, printed on lots as their origin (产地).
    QString origin(const QString& unit) const;

    // Rows of the planting grid: rowkey (hidden) and 土地编号, 所属单位, 土地面积, 类型, 名称, 规格,
    // 数量, 单位, 金额, 种植时间, 采收时间, 调查时间, 备注 of the surveyed rows.
    db::Selection plantings() const;
    // Rows of the lot grid: rowkey (hidden) and the columns of cprk.
    db::Selection lots(const ProductQuery& query) const;
    // "共" + count + "条库存记录" for the same rows, counted in SQL.
    QString statusLine(const ProductQuery& query) const;
    // Rows of the totals grid.
    db::Selection totals() const;
    // The lines of one receipt, for its slip.
    db::Selection receiptSlip(const QString& number) const;
    // The stock report: quantities summed per product, grade, specification, expiry and cost
    // price, latest expiry first.
    db::Selection stockReport() const;
    // The receipt numbers in the order first stored, for the pick list after "新的入库单".
    QStringList receiptNumbers() const;

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::stock
