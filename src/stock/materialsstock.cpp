/*
 * Receives production materials. receive() validates a typed line and then, in one transaction,
 * draws a receipt number, posts the purchase to the funds ledger, inserts the sprk lot and adds it
 * to the spzrk running total. removeLine() deletes a lot and takes what it held off that total.
 * conditionOf turns the query window's filter into a WHERE clause that lines() and summarise()
 * share. summariseLots, also used by the issue side, counts and values lots in whole cents. The
 * other methods build read-only db::Selection queries and a pick list.
 */
#include "stock/materialsstock.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "schema/tables.h"
#include "stock/documentnumbers.h"

#include <QVariantList>

namespace cropdesk::stock {

// receive() treats this text, like an empty pick, as a request for a new number.
const QString MaterialsStock::kNewReceipt = QStringLiteral("新的入库单");
// This is both the first entry of the type pick list and the value that turns the type filter off;
// receive() refuses it as a type.
const QString MaterialsStock::kAllTypes = QStringLiteral("全部");
const QString MaterialsStock::kReceived = QStringLiteral("完成入库，并已列账！");
const QString MaterialsStock::kMissingSupplier = QStringLiteral("请选择供应商名称！");
const QString MaterialsStock::kMissingType = QStringLiteral("请选择生产资料类型！");
const QString MaterialsStock::kMissingNameOrQuantity = QStringLiteral("请输入商品名称或数量！");
const QString MaterialsStock::kMissingPrice = QStringLiteral("请输入商品单价，无单价请输入“0”！");
const QString MaterialsStock::kNoSuppliers = QStringLiteral("请先输入供应商信息！");
const QString MaterialsStock::kNoRecord = QStringLiteral("已经没有记录了！");
const QString MaterialsStock::kRemoveQuestionTitle = QStringLiteral("确定删除入库明细吗？");
const QString MaterialsStock::kRemoveQuestionText = QStringLiteral("别忘记删除对应的财务入账哦！");
const QString MaterialsStock::kNoReceiptSelected = QStringLiteral("请选择一条入库信息！");

namespace {

// The lot table, used for width checks and for the picked-row check in removeLine().
const QString kLines = QStringLiteral("sprk");

QString rowKey()
{
    return db::Dialect::rowKey();
}

// The grid shows every column of the table and keeps the hidden key for "删除".
QString selectColumns(const QString& table)
{
    // The row key comes first, aliased rowkey, so the grid can hide it and hand it back; the
    // columns then follow the schema's order.
    return QStringLiteral("SELECT ") + rowKey() + QStringLiteral(" AS rowkey, ") +
           schema::table(table).columnNames().join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
}

const TotalsTable& materialTotals()
{
    // Built once, on first use: the spzrk table and its type, name, spec, unit, quantity and
    // amount columns, through which addToTotal and takeFromTotal find and change an item's total.
    static const TotalsTable totals{QStringLiteral("spzrk"),    QStringLiteral("商品类型"),
                                    QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                                    QStringLiteral("商品单位"), QStringLiteral("商品数量"),
                                    QStringLiteral("商品金额")};
    return totals;
}

struct InboundCondition
{
    QString where;
    QVariantList params;
};

InboundCondition conditionOf(const InboundQuery& query)
{
    QStringList conditions;
    InboundCondition condition;
    if (query.byDate) {
        // The whole last day counts, whatever time of day a line carries.
        conditions << QStringLiteral("入库时间 >= ?") << QStringLiteral("入库时间 < ?");
        // From 1 to 3 March keeps 入库时间 before 4 March.
        condition.params << db::dateValue(query.from) << db::dateValue(query.to.addDays(1));
    }
    // With byType unset, or a trimmed type of 全部, no type filter is added; any other type must
    // match exactly.
    if (query.byType && query.type.trimmed() != MaterialsStock::kAllTypes) {
        conditions << QStringLiteral("商品类型 = ?");
        condition.params << query.type.trimmed();
    }
    // An empty filter leaves where empty, so callers can append it directly.
    if (!conditions.isEmpty())
        condition.where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return condition;
}

// The column name doubles as the label in the width error.
void checkWidth(const QString& column, const QString& value)
{
    schema::checkWidth(kLines, column, value, column);
}

} // namespace

const QStringList& MaterialsStock::types()
{
    // kAllTypes first, then fourteen material types; built once.
    static const QStringList all = {
        kAllTypes,
        QStringLiteral("种子"),
        QStringLiteral("苗木"),
        QStringLiteral("工具"),
        QStringLiteral("农药"),
        QStringLiteral("肥料"),
        QStringLiteral("机械"),
        QStringLiteral("车辆"),
        QStringLiteral("基础建设"),
        QStringLiteral("建筑材料"),
        QStringLiteral("喷灌材料"),
        QStringLiteral("劳保用品"),
        QStringLiteral("办公设备"),
        QStringLiteral("耗材"),
        QStringLiteral("其它"),
    };
    return all;
}

MaterialsStock::MaterialsStock(db::Connection& connection) : m_connection(connection) {}

ReceiveResult MaterialsStock::receive(const InboundLine& line)
{
    using Status = ReceiveResult::Status;
    const QString supplier = line.supplier.trimmed();
    const QString type = line.type.trimmed();
    const QString name = line.name.trimmed();
    const QString spec = line.spec.trimmed();
    const QString unit = line.unit.trimmed();
    const QString quantityText = line.quantityText.trimmed();
    const QString priceText = line.priceText.trimmed();
    const QString handledBy = line.handledBy.trimmed();
    const QString note = line.note.trimmed();
    const QString picked = line.receiptNumber.trimmed();
    const bool newReceipt = picked.isEmpty() || picked == kNewReceipt;

    // Refusals come in this order and only the first is reported: supplier, type (全部 counts as
    // none), name or quantity, then price.
    if (supplier.isEmpty())
        return {Status::MissingSupplier, kMissingSupplier, {}, false};
    if (type.isEmpty() || type == kAllTypes)
        return {Status::MissingType, kMissingType, {}, false};
    if (name.isEmpty() || quantityText.isEmpty())
        return {Status::MissingNameOrQuantity, kMissingNameOrQuantity, {}, false};
    if (priceText.isEmpty())
        return {Status::MissingPrice, kMissingPrice, {}, false};

    // Everything that can be refused is refused here, before the first write.
    const double quantity = db::requireNumber(QStringLiteral("商品数量"), quantityText);
    const double price = db::requireNumber(QStringLiteral("商品单价"), priceText);
    if (!line.receivedOn.isValid())
        throw db::InputError(QStringLiteral("“入库日期”不是有效的日期，请修改后再保存！"));
    // Only a reused number is width-checked, because a drawn number is not known yet.
    if (!newReceipt)
        checkWidth(QStringLiteral("入库单号"), picked);
    checkWidth(QStringLiteral("供应商名称"), supplier);
    checkWidth(QStringLiteral("商品类型"), type);
    checkWidth(QStringLiteral("商品名称"), name);
    checkWidth(QStringLiteral("商品规格"), spec);
    checkWidth(QStringLiteral("商品单位"), unit);
    checkWidth(QStringLiteral("经办人"), handledBy);
    checkWidth(QStringLiteral("备注"), note);

    // Money is kept to the cent as shown: 3 × 0.1 stores 0.3.
    const double amount = db::roundToCents(quantity * price);
    // Checked on the rounded amount, the value that is stored and posted.
    db::checkMagnitude(QStringLiteral("金额"), amount);
    // A price typed as exactly "0" means the material came free; "0.0" still books a zero row.
    const bool book = priceText != QLatin1String("0");
    const QString fundsType = QStringLiteral("购买") + type;
    // Uses the quantity as typed: name 尿素, quantity 10 and unit 袋 give 购买"尿素"10袋.
    const QString fundsNote = QStringLiteral("购买\"") + name + QLatin1Char('"') + quantityText + unit;
    // The ledger widths are checked only when a row will be written, and still before the
    // transaction.
    if (book) {
        schema::checkWidth(QStringLiteral("zj"), QStringLiteral("类型"), fundsType,
                           QStringLiteral("资金类型"));
        schema::checkWidth(QStringLiteral("zj"), QStringLiteral("备注"), fundsNote,
                           QStringLiteral("资金备注"));
    }

    db::Transaction transaction(m_connection);
    // Inside the transaction the order is: number, funds row, lot, then total. A throw before
    // commit() leaves none of them committed.
    const QString number =
        newReceipt ? DocumentNumbers(m_connection).next(DocumentKind::MaterialsReceipt) : picked;
    // The purchase is posted as the negated amount. A zero amount is posted as 0.0, so no negative
    // zero reaches the ledger.
    if (book)
        finance::FundsLedger(m_connection)
            .post(fundsType, amount == 0 ? 0.0 : -amount, line.receivedOn, fundsNote);
    db::execute(m_connection,
                QStringLiteral(
                    "INSERT INTO sprk (入库单号, 供应商名称, 商品名称, 商品规格, 商品单价, 商品数量, 金额, "
                    "入库时间, 经办人, 备注, 商品类型, 保质期至, 商品单位) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {number, supplier, name, spec, price, quantity, amount, db::dateValue(line.receivedOn),
                 handledBy, note, type, db::dateValue(line.expiresOn), unit});
    // Adds quantity and amount to the spzrk total of the item keyed by type, name and spec; unit
    // is passed alongside.
    addToTotal(m_connection, materialTotals(), {type, name, spec}, unit, quantity, amount);
    transaction.commit();
    // booked tells the caller whether a funds row was written.
    return {Status::Received, kReceived, number, book};
}

RemoveResult MaterialsStock::removeLine(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    // A line that changed since it was picked, or is gone, is refused with the message
    // db::pickedRefusal gives.
    if (const auto refusal = db::pickedRefusal(m_connection, kLines, row, kNoRecord))
        return {RemoveResult::Status::NoRecord, RemoveResult::Total::NoTotal, *refusal};
    QString type, name, spec;
    double quantity = 0;
    double amount = 0;
    {
        // What is deleted is what is taken off the total, even if another workstation issued
        // from the lot a moment ago.
        db::Query erase(m_connection,
                        QStringLiteral("DELETE FROM sprk WHERE ") + rowKey() +
                            QStringLiteral(" = ? RETURNING 商品类型, 商品名称, 商品规格, 商品数量, 金额"));
        erase.bind(row.key).exec();
        // No returned row means the key no longer matches a lot, which is refused as kNoRecord.
        if (!erase.next())
            return {RemoveResult::Status::NoRecord, RemoveResult::Total::NoTotal, kNoRecord};
        type = db::readText(erase.value(0));
        name = db::readText(erase.value(1));
        spec = db::readText(erase.value(2));
        quantity = erase.value(3).toDouble();
        amount = erase.value(4).toDouble();
        // Reads past any further rows; only the first row's values are used.
        while (erase.next()) {
        }
    }
    // The TotalChange from takeFromTotal goes back to the caller unchanged in RemoveResult.
    const RemoveResult::Total total =
        takeFromTotal(m_connection, materialTotals(), {type, name, spec}, quantity, amount);
    transaction.commit();
    return {RemoveResult::Status::Removed, total, {}};
}

db::Selection MaterialsStock::lines(const InboundQuery& query) const
{
    const InboundCondition condition = conditionOf(query);
    // Built from the same conditionOf as summarise(), so for one query the grid and its status
    // line cover the same rows.
    return {selectColumns(kLines) + condition.where, condition.params, rowKey()};
}

InboundSummary summariseLots(const db::Connection& connection, const QString& where,
                             const QVariantList& params)
{
    InboundSummary summary;
    {
        // 金额 is turned into integer cents before summing, so 0.1 + 0.2 totals 0.30 exactly;
        // COALESCE gives 0 when no lot matches.
        db::Query sums(connection, QStringLiteral("SELECT count(*), COALESCE(") +
                                       db::sumOfCents(db::centsOf(QStringLiteral("金额"))) +
                                       QStringLiteral(", 0) FROM sprk") + where);
        sums.bindAll(params).exec();
        // An aggregate without GROUP BY yields one row; the test only keeps the zeros if nothing
        // comes back.
        if (sums.next()) {
            summary.lines = sums.value(0).toInt();
            summary.value = db::fromCents(sums.value(1).toLongLong());
        }
    }
    // Reads 共, the count and 条库存记录, then four spaces, 合计价值：, the formatted value and 元.
    summary.statusLine = QStringLiteral("共") + QString::number(summary.lines) +
                         QStringLiteral("条库存记录") + QStringLiteral("    合计价值：") +
                         db::formatNumber(summary.value) + QStringLiteral("元");
    return summary;
}

InboundSummary MaterialsStock::summarise(const InboundQuery& query) const
{
    const InboundCondition condition = conditionOf(query);
    return summariseLots(m_connection, condition.where, condition.params);
}

db::Selection MaterialsStock::totals(const QString& type) const
{
    const QString trimmed = type.trimmed();
    // Only a trimmed 全部 lists every item; any other text, blank included, filters by exact type.
    if (trimmed == kAllTypes)
        return {selectColumns(QStringLiteral("spzrk")), {}, rowKey()};
    return {
        selectColumns(QStringLiteral("spzrk")) + QStringLiteral(" WHERE 商品类型 = ?"), {trimmed}, rowKey()};
}

db::Selection MaterialsStock::receipt(const QString& number) const
{
    // The number is trimmed before it is compared with 入库单号.
    return {selectColumns(kLines) + QStringLiteral(" WHERE 入库单号 = ?"), {number.trimmed()}, rowKey()};
}

db::Selection MaterialsStock::stockReport() const
{
    // NULL expiry dates sort last on both backends.
    return {
        QStringLiteral(
            "SELECT trim(供应商名称) AS 供应商名称, 商品类型, 商品名称, 商品规格, "
            "sum(商品数量) AS 商品数量, 商品单位, 商品单价, sum(金额) AS 金额, 保质期至 FROM sprk "
            "GROUP BY trim(供应商名称), 商品类型, 商品名称, 商品规格, 商品单位, 商品单价, 保质期至"),
        {},
        QStringLiteral("CASE WHEN 保质期至 IS NULL THEN 1 ELSE 0 END, 保质期至 DESC, 供应商名称, 商品名称")};
}

QStringList MaterialsStock::receiptNumbers() const
{
    // Each trimmed receipt number appears once, ordered by its earliest row.
    return db::distinctTexts(m_connection,
                             QStringLiteral("SELECT trim(入库单号) FROM sprk GROUP BY trim(入库单号) "
                                            "ORDER BY min(") +
                                 rowKey() + QLatin1Char(')'));
}

} // namespace cropdesk::stock
