/*
 * Receives harvests and deep-processed products into cprk, removes lots, and builds the selections
 * the product inbound window shows. receive checks the fields and opens a transaction. It then
 * takes a document number, checks the picked source row and deletes it with takeSource. Finally it
 * inserts the lot, clears the plot's cb rows after its last planting row, and adds to the cpzrk
 * total. removeLot deletes a lot and takes its quantity off a total keyed the same way (type,
 * processed name or else name, spec), so a removal meets the total its receipt grew. The Selection
 * methods only build SQL; statusLine, origin, lot and receiptNumbers run queries on the shared
 * connection.
 */
#include "stock/productstock.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/selection.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"
#include "stock/documentnumbers.h"

#include <QSqlRecord>
#include <QVariantList>

namespace cropdesk::stock {

const QString ProductStock::kNewReceipt = QStringLiteral("新的入库单");
const QString ProductStock::kPrimary = QStringLiteral("初级产品");
const QString ProductStock::kProcessed = QStringLiteral("深加工产品");
const QString ProductStock::kSurveyed = QStringLiteral("实际信息");
const QString ProductStock::kNoReceiptChoice = QStringLiteral("请选择一个\"入库单号\"选项！");
const QString ProductStock::kNoPlanting = QStringLiteral("请选择种植信息！");
const QString ProductStock::kPlantingGone =
    QStringLiteral("此种植信息已经入库或已被删除，请重新选择种植信息！");
const QString ProductStock::kLotGone = QStringLiteral("此库存产品已经出库或已被删除，无法深加工后入库！");
const QString ProductStock::kNoRecord = QStringLiteral("已经没有记录了！");
const QString ProductStock::kRemoveTitle = QStringLiteral("确定删除吗？");
const QString ProductStock::kRemoveQuestion = QStringLiteral("删除后将丢失产品产量信息！");
const QString ProductStock::kRemoveProcessedQuestion =
    QStringLiteral("这是深加工产品，删除后将丢失产品产量信息！");
const QString ProductStock::kNoReceiptNumber = QStringLiteral("请选择入库单号！");

namespace {

// The lot table as named to pickedRefusal and the width checks.
const QString kLots = QStringLiteral("cprk");

const TotalsTable& productTotals()
{
    // The running totals of received products, built once on first use and shared by receive and
    // removeLot.
    static const TotalsTable totals{QStringLiteral("cpzrk"), QStringLiteral("产品类型"),
                                    QStringLiteral("名称"),  QStringLiteral("规格"),
                                    QStringLiteral("单位"),  QStringLiteral("数量")};
    return totals;
}

// The grids show every column of the table and keep the hidden key for the actions.
db::Where conditionOf(const ProductQuery& query)
{
    // lots and statusLine both build from this, so the status line counts the rows the grid lists.
    db::Where condition;
    if (query.byDate)
        condition.addDays(QStringLiteral("入库时间"), query.from, query.to);
    // A type of only spaces is dropped, so byType with "  " lists every type.
    if (query.byType && !query.type.trimmed().isEmpty())
        condition.add(QStringLiteral("产品类型 = ?"), {query.type.trimmed()});
    return condition;
}

// Checks the value against the width of the cprk column; caption is the field name the check
// reports.
void checkWidth(const QString& column, const QString& value, const QString& caption)
{
    schema::checkWidth(kLots, column, value, caption);
}

// What the source row of a receipt gives the lot.
struct Source
{
    // origin is filled only for a processed source; a harvest gets its origin from bm in receive.
    QString plot, plantingUnit, name, origin;
    QVariant quantity;
    QDateTime plantedAt;
};

// Deletes the source row by its key and returns what it held; nothing when it is gone. The
// delete is the claim: a second workstation receiving the same row finds nothing to delete.
// Only a primary lot is processed and only a surveyed planting row harvested, so a key that a
// new row has taken over since (SQLite reuses the highest rowid) never takes that row.
std::optional<Source> takeSource(const db::Connection& connection, bool processed, qint64 key)
{
    // Both branches return plot, unit, name, quantity and planting time in the same order; only
    // the cprk branch has 产地 at index 5, which is why origin is read only when processed.
    db::Query take(
        connection,
        processed
            ? QStringLiteral("DELETE FROM cprk") + db::Dialect::whereRowKey() +
                  QStringLiteral(" AND 产品类型 = ? RETURNING 土地, 种植单位, 名称, 数量, 种植时间, 产地")
            : QStringLiteral("DELETE FROM cpzz") + db::Dialect::whereRowKey() +
                  QStringLiteral(" AND 备注 = ? RETURNING 土地编号, 所属单位, 名称, 数量, 种植时间"));
    take.bind(key).bind(processed ? ProductStock::kPrimary : ProductStock::kSurveyed);
    take.exec();
    // No row means the key is gone or the row is not eligible; receive turns this into kLotGone or
    // kPlantingGone.
    if (!take.next())
        return std::nullopt;
    Source source{db::readText(take.value(0)),
                  db::readText(take.value(1)),
                  db::readText(take.value(2)),
                  processed ? db::readText(take.value(5)) : QString(),
                  take.value(3),
                  db::readDateTime(take.value(4))};
    // The key matches one row at most; the loop only steps the statement to its end.
    while (take.next()) {
    }
    return source;
}

} // namespace

// Holds the connection by reference, so the connection must outlive this object.
ProductStock::ProductStock(db::Connection& connection) : m_connection(connection) {}

ProductReceiveResult ProductStock::receive(const ProductReceipt& receipt)
{
    // Every field is trimmed first, so checks and stored values see the same text; processedName
    // is dropped unless the type is 深加工产品.
    const QString picked = receipt.receiptNumber.trimmed();
    const QString type = receipt.productType.trimmed();
    const bool processed = type == kProcessed;
    const QString processedName = processed ? receipt.processedName.trimmed() : QString();
    const QString spec = receipt.spec.trimmed();
    const QString grade = receipt.grade.trimmed();
    const QString unit = receipt.unit.trimmed();
    const QString handledBy = receipt.handledBy.trimmed();
    const QString note = receipt.note.trimmed();

    // Refusals and the invalid-date throw all come before the transaction opens: no receipt number
    // first, then no source or unit, then the date.
    if (picked.isEmpty())
        return {db::Outcome::refused(kNoReceiptChoice), {}, 0, false};
    if (!receipt.source.isValid() || unit.isEmpty())
        return {db::Outcome::refused(kNoPlanting), {}, 0, false};
    if (!receipt.receivedOn.isValid())
        throw db::InputError(QStringLiteral("“入库日期”不是有效的日期，请修改后再保存！"));
    const bool newReceipt = picked == kNewReceipt;
    // The new-receipt choice is not a number to store, so only a picked existing number is
    // width-checked.
    if (!newReceipt)
        checkWidth(QStringLiteral("入库单号"), picked, QStringLiteral("入库单号"));
    checkWidth(QStringLiteral("产品类型"), type, QStringLiteral("产品类型"));
    checkWidth(QStringLiteral("加工后名称"), processedName, QStringLiteral("深加工后名称"));
    checkWidth(QStringLiteral("规格"), spec, QStringLiteral("产品规格"));
    checkWidth(QStringLiteral("等级"), grade, QStringLiteral("产品等级"));
    checkWidth(QStringLiteral("单位"), unit, QStringLiteral("产品单位"));
    checkWidth(QStringLiteral("经办人"), handledBy, QStringLiteral("经办人"));
    checkWidth(QStringLiteral("备注"), note, QStringLiteral("备注"));

    db::Transaction transaction(m_connection);
    // Numbered before the source lot goes, so a processed lot never takes its source's number; and
    // before the source is held, the order every numbered action takes its locks in.
    const QString number =
        newReceipt ? DocumentNumbers(m_connection).next(DocumentKind::ProductReceipt) : picked;
    // The source table follows the type: a processed lot comes from cprk, a harvest from cpzz, and
    // each has its own refusal text.
    if (const auto refusal = db::pickedRefusal(m_connection, processed ? kLots : QStringLiteral("cpzz"), receipt.source,
                                               processed ? kLotGone : kPlantingGone))
        return {db::Outcome::refused(*refusal), {}, 0, false};
    const std::optional<Source> source = takeSource(m_connection, processed, receipt.source.key);
    if (!source)
        return {db::Outcome::refused(processed ? kLotGone : kPlantingGone), {}, 0, false};
    // A source row without planting unit, name, plot or quantity cannot make a lot and is refused
    // as no planting chosen.
    if (source->plantingUnit.isEmpty() || source->name.isEmpty() || source->plot.isEmpty() ||
        source->quantity.isNull())
        return {db::Outcome::refused(kNoPlanting), {}, 0, false};
    // A surveyed quantity below zero (or beyond what any stock holds) is not a harvest.
    const double quantity =
        db::requireNumber(QStringLiteral("产品数量"), db::formatNumber(source->quantity.toDouble()));
    // A processed lot keeps the origin its primary lot stored; a harvest's origin is the 单位地址 of
    // its planting unit, looked up in bm.
    const QString origin = processed ? source->origin : this->origin(source->plantingUnit);

    // The plot's first cb row by row key gives the cost: with rows of 3.5 then 4.0 the lot costs
    // 3.5. A NULL price reads 0 through COALESCE, and no row at all gives a null that the insert
    // stores as 0.0.
    const QVariant cost =
        db::scalar(m_connection,
                   QStringLiteral("SELECT COALESCE(成本价, 0) FROM cb WHERE 土地编号 = ? ORDER BY ") +
                       db::Dialect::rowKey() + QStringLiteral(" LIMIT 1"),
                   {source->plot});
    // Receipt and expiry dates, unit, grade, spec and note come from the window; name, plot,
    // planting unit and planting time come from the deleted source row.
    db::execute(
        m_connection,
        QStringLiteral(
            "INSERT INTO cprk (入库单号, 产品类型, 名称, 加工后名称, 数量, 单位, 等级, 规格, 成本价, 土地, "
            "入库时间, 保质期至, 经办人, 备注, 种植单位, 产地, 种植时间) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, type, source->name, processedName, quantity, unit, grade, spec,
         cost.isNull() ? 0.0 : cost.toDouble(), source->plot, db::dateValue(receipt.receivedOn),
         db::dateValue(receipt.expiresOn), handledBy, note, source->plantingUnit, origin,
         db::dateTimeValue(source->plantedAt)});

    // Stays false for processed lots and when the plot had no cb rows to delete.
    bool costRowsCleared = false;
    if (!processed) {
        // The plot's costs belong to its standing crop: with its last planting row received they go.
        const qint64 left =
            db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM cpzz WHERE 土地编号 = ?"),
                       {source->plot})
                .toLongLong();
        if (left == 0) {
            db::Query clear(m_connection, QStringLiteral("DELETE FROM cb WHERE 土地编号 = ?"));
            clear.bind(source->plot).exec();
            costRowsCleared = clear.rowsAffected() > 0;
        }
    }
    // A 深加工产品 named 果酱 made from a primary lot of 苹果 grows the 果酱 total, not the 苹果 one.
    addToTotal(m_connection, productTotals(),
               {type, processedName.isEmpty() ? source->name : processedName, spec}, unit, quantity);
    transaction.commit();
    // number is the one the lot was stored under, new or picked.
    return {db::Outcome::finished(), number, quantity, costRowsCleared};
}

ProductRemoveResult ProductStock::removeLot(const db::PickedRow& lot)
{
    db::Transaction transaction(m_connection);
    // kNoRecord is the refusal text passed for a picked lot that is gone.
    if (const auto refusal = db::pickedRefusal(m_connection, kLots, lot, kNoRecord))
        return {db::Outcome::refused(*refusal), TotalChange::NoTotal};
    ItemKey item;
    double quantity = 0;
    {
        // The delete returns what the total needs, so the lot is not read separately before it
        // goes.
        db::Query erase(m_connection,
                        QStringLiteral("DELETE FROM cprk") + db::Dialect::whereRowKey() +
                            QStringLiteral(" RETURNING 产品类型, 名称, 加工后名称, 规格, 数量"));
        erase.bind(lot.key).exec();
        if (!erase.next())
            return {db::Outcome::refused(kNoRecord), TotalChange::NoTotal};
        const QString processedName = db::readText(erase.value(2));
        // Named as receive named it: processed name when present, else the product name, so the
        // quantity comes off the total it was added to.
        item = {db::readText(erase.value(0)),
                processedName.isEmpty() ? db::readText(erase.value(1)) : processedName,
                db::readText(erase.value(3))};
        quantity = erase.value(4).toDouble();
        // The key matches one row at most; the loop only steps the statement to its end.
        while (erase.next()) {
        }
    }
    // The TotalChange from takeFromTotal goes back to the caller as it is.
    const TotalChange total = takeFromTotal(m_connection, productTotals(), item, quantity);
    transaction.commit();
    return {db::Outcome::finished(), total};
}

std::optional<ProductLot> ProductStock::lot(qint64 key) const
{
    // Read as a grid reads its rows, so the lot can be checked later against what was read.
    const db::Selection read{
        QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
            QStringLiteral(", 入库单号, 产品类型, 名称, 加工后名称, 单位, 等级, 规格, 种植单位, 产地, 土地, 经办人, "
                           "备注, COALESCE(数量, 0) AS 数量, COALESCE(成本价, 0) AS 成本价, 入库时间, 保质期至, "
                           "种植时间 FROM cprk"),
        {},
        {}};
    // The read is wrapped as a subquery so the key is matched through the alias the selection
    // exposes.
    db::Query query(m_connection, QStringLiteral("SELECT * FROM (") + read.sql + QStringLiteral(") lot WHERE ") +
                                      db::Dialect::rowKeyAlias() + QStringLiteral(" = ?"));
    query.bind(key).exec();
    if (!query.next())
        return std::nullopt;
    ProductLot lot;
    lot.key = key;
    // Twelve pointers match columns 1 to 12; adding a text column means changing the array, the
    // loop count and the indexes that follow.
    QString* texts[] = {&lot.receiptNumber, &lot.productType, &lot.name,      &lot.processedName,
                        &lot.unit,          &lot.grade,       &lot.spec,      &lot.plantingUnit,
                        &lot.origin,        &lot.plot,        &lot.handledBy, &lot.note};
    for (int i = 0; i < 12; ++i)
        *texts[i] = db::readText(query.value(1 + i));
    lot.quantity = query.value(13).toDouble();
    lot.costPrice = query.value(14).toDouble();
    lot.receivedOn = db::readDate(query.value(15));
    lot.expiresOn = db::readDate(query.value(16));
    lot.plantedAt = db::readDateTime(query.value(17));
    lot.asRead.key = key;
    lot.asRead.shownBy = read;
    // asRead.shown keeps every column value in query order, key included, next to the selection
    // that produced it.
    for (int i = 0; i < query.raw().record().count(); ++i)
        lot.asRead.shown << query.value(i);
    return lot;
}

QString ProductStock::origin(const QString& unit) const
{
    // The first bm row by row key whose 单位名称 equals the trimmed unit; with no such row the scalar
    // is null and readText decides the text.
    return db::readText(db::scalar(m_connection,
                                   QStringLiteral("SELECT 单位地址 FROM bm WHERE 单位名称 = ? ORDER BY ") +
                                       db::Dialect::rowKey() + QStringLiteral(" LIMIT 1"),
                                   {unit.trimmed()}));
}

db::Selection ProductStock::plantings() const
{
    // Only rows whose 备注 is kSurveyed, the same rows takeSource accepts for a harvest.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
                QStringLiteral(
                    ", 土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, 种植时间, 采收时间, "
                    "调查时间, 备注 FROM cpzz WHERE 备注 = ?"),
            {kSurveyed},
            db::Dialect::rowKeyAlias()};
}

db::Selection ProductStock::lots(const ProductQuery& query) const
{
    const db::Where condition = conditionOf(query);
    // Every cprk column through schema::selectAll, filtered by conditionOf, with its parameters
    // kept apart from the SQL.
    return {schema::selectAll(kLots) + condition.where, condition.params, db::Dialect::rowKeyAlias()};
}

QString ProductStock::statusLine(const ProductQuery& query) const
{
    const db::Where condition = conditionOf(query);
    const qint64 count =
        db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM cprk") + condition.where,
                   condition.params)
            .toLongLong();
    return QStringLiteral("共") + QString::number(count) + QStringLiteral("条库存记录");
}

db::Selection ProductStock::totals() const
{
    // Every cpzrk column, unfiltered.
    return {schema::selectAll(QStringLiteral("cpzrk")), {}, db::Dialect::rowKeyAlias()};
}

db::Selection ProductStock::receiptSlip(const QString& number) const
{
    // Grade, specification and note print whole: the slip's cells wrap long values.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
                QStringLiteral(
                    ", 入库单号, 产品类型, 名称, 加工后名称, 数量, 单位, 等级, 规格, 种植单位, 产地, 土地, "
                    "种植时间, 入库时间, 保质期至, 经办人, 备注 FROM cprk WHERE 入库单号 = ?"),
            {number.trimmed()},
            db::Dialect::rowKeyAlias()};
}

db::Selection ProductStock::stockReport() const
{
    // Equal lots print as one line with their total; NULL expiry dates sort last on both backends.
    return {QStringLiteral(
                "SELECT 产品类型, 名称, 加工后名称, sum(数量) AS 数量, 单位, 等级, 规格, 保质期至, 成本价 "
                "FROM cprk GROUP BY 产品类型, 名称, 加工后名称, 单位, 等级, 规格, 保质期至, 成本价"),
            {},
            QStringLiteral("CASE WHEN 保质期至 IS NULL THEN 1 ELSE 0 END, 保质期至 DESC, 产品类型, 名称")};
}

QStringList ProductStock::receiptNumbers() const
{
    // Trimmed numbers grouped so each appears once, ordered by the lowest row key of each group,
    // the first lot stored under it.
    return db::distinctTexts(
        m_connection,
        QStringLiteral("SELECT trim(入库单号) FROM cprk GROUP BY trim(入库单号) ORDER BY min(") +
            db::Dialect::rowKey() + QLatin1Char(')'));
}

} // namespace cropdesk::stock
