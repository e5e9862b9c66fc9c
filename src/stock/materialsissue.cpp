/*
 * Moves stock out of the sprk lots: issue() takes a quantity off a chosen lot with a guarded
 * relative UPDATE and writes an spck line, damage() copies a lot into spps and then reduces or
 * deletes it, and removeIssueLine() deletes an spck line. Each writing action opens a
 * db::Transaction on the shared connection and checks the picked row with db::pickedRefusal before
 * touching it. It commits only at the end, so a refusal returned earlier leaves without
 * committing. Lots are always addressed by the dialect's row key. The remaining const methods only
 * build db::Selection queries and pick lists over sprk, spck and spps.
 */
#include "stock/materialsissue.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/selection.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"
#include "stock/documentnumbers.h"

#include <cmath>
#include <optional>

namespace cropdesk::stock {

// issue() compares the trimmed 出库单号 pick with this text: it, like an empty pick, means a fresh
// number is drawn.
const QString MaterialsIssue::kNewIssue = QStringLiteral("新的出库单");
const QString MaterialsIssue::kMissingUnitOrQuantity =
    QStringLiteral("请选择库存的商品或输入商品的单位或数量！");
const QString MaterialsIssue::kMoreThanStock = QStringLiteral("输入的数量大于库存的数量，请重新输入！");
const QString MaterialsIssue::kNoLot = QStringLiteral("请选择一条库存信息！");
const QString MaterialsIssue::kMissingDamage = QStringLiteral("请输入破损数量及破损情况说明！");
const QString MaterialsIssue::kConfirmWholeDamage = QStringLiteral("确定全部破损吗？");
const QString MaterialsIssue::kDamageTooLarge = QStringLiteral("输入数量此库存数量大，无法登记！");
const QString MaterialsIssue::kRemoveQuestionTitle = QStringLiteral("确定删除吗？");
const QString MaterialsIssue::kRemoveQuestionText = QStringLiteral("如果删除，请记住出库信息然后重新入库！");
const QString MaterialsIssue::kNoIssueSelected = QStringLiteral("请选择一条出库信息！");

namespace {

// The lot table that issue and damage read, passed to db::pickedRefusal as the table of the picked
// row.
const QString kLots = QStringLiteral("sprk");

// All row-key SQL in this file goes through this one expression, so selects, updates and deletes
// name a lot the same way.
QString rowKey()
{
    return db::Dialect::rowKey();
}

// The grids show every column of the table and keep the hidden key for the actions.
db::Where stockCondition(const StockQuery& query)
{
    // A filter is added only when it is non-empty after trimming, and it is compared with its
    // trimmed value. Type 种子 with a blank name yields one 商品类型 condition; both blank yield no
    // condition.
    db::Where condition;
    if (!query.type.trimmed().isEmpty())
        condition.add(QStringLiteral("商品类型 = ?"), {query.type.trimmed()});
    if (!query.name.trimmed().isEmpty())
        condition.add(QStringLiteral("商品名称 = ?"), {query.name.trimmed()});
    return condition;
}

// A lot as the damage register copies it.
struct Lot
{
    // Text columns go through db::readText; price is kept as read, so spps gets the lot's value
    // unchanged.
    QString receipt, type, name, spec, unit;
    QVariant price, receivedOn;
    double quantity = 0;
};

// Returns nullopt when no sprk row has the key; a NULL 商品数量 reads as 0 through COALESCE.
std::optional<Lot> readLot(const db::Connection& connection, qint64 key)
{
    db::Query query(connection,
                    QStringLiteral("SELECT 入库单号, 商品类型, 商品名称, 商品规格, 商品单位, 商品单价, "
                                   "入库时间, COALESCE(商品数量, 0) FROM sprk WHERE ") +
                        rowKey() + QStringLiteral(" = ?"));
    query.bind(key).exec();
    if (!query.next())
        return std::nullopt;
    return Lot{db::readText(query.value(0)), db::readText(query.value(1)), db::readText(query.value(2)),
               db::readText(query.value(3)), db::readText(query.value(4)), query.value(5),
               // Read and bound again as text: a PostgreSQL timestamp bound as it comes shifts by the zone.
               db::dateTimeValue(db::readDateTime(query.value(6))), query.value(7).toDouble()};
}

// The distinct values of a column in the order first stored, grouped in SQL so a large table is
// not read row by row for a pick list.
QStringList firstSeen(const db::Connection& connection, const QString& column, const QString& table,
                      const QString& condition = {}, const QVariantList& params = {})
{
    // Each distinct trimmed value appears once, ordered by the smallest row key among its rows.
    // Rows keyed 1 "B", 2 "A ", 3 "B" give B, A. Only values travel as parameters; the condition
    // text is spliced in.
    return db::distinctTexts(connection,
                             QStringLiteral("SELECT trim(") + column + QStringLiteral(") FROM ") + table +
                                 (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                                 QStringLiteral(" GROUP BY trim(") + column +
                                 QStringLiteral(") ORDER BY min(") + rowKey() + QLatin1Char(')'),
                             params);
}

// Runs inside the caller's transaction; issue() calls it when a lot's rest reaches nothing,
// damage() on a confirmed whole loss.
void deleteLot(const db::Connection& connection, qint64 key)
{
    db::execute(connection, QStringLiteral("DELETE FROM sprk WHERE ") + rowKey() + QStringLiteral(" = ?"),
                {key});
}

} // namespace

MaterialsIssue::MaterialsIssue(db::Connection& connection) : m_connection(connection) {}

IssueResult MaterialsIssue::issue(const db::PickedRow& lot, const QString& quantityText,
                                  const IssueDetails& details)
{
    // Refused before parsing: no lot or a blank quantity gets the same message as a zero quantity
    // in the numeric overload.
    if (!lot.isValid() || quantityText.trimmed().isEmpty())
        return {db::Outcome::refused(kMissingUnitOrQuantity), {}, 0, false};
    // The trimmed text is parsed by db::requireNumber, and the numeric overload does every further
    // check.
    return issue(lot, db::requireNumber(QStringLiteral("商品数量"), quantityText.trimmed()), details);
}

IssueResult MaterialsIssue::issue(const db::PickedRow& lot, double quantity, const IssueDetails& details)
{
    const QString picked = details.issueNumber.trimmed();
    // An empty pick or kNewIssue draws a new number later, inside the transaction; any other pick
    // is reused as trimmed.
    const bool newIssue = picked.isEmpty() || picked == kNewIssue;
    const QString handledBy = details.handledBy.trimmed();
    const QString note = details.note.trimmed();
    // The negated test also refuses NaN, since NaN > 0 is false, so 0, -2 and NaN all get
    // kMissingUnitOrQuantity.
    if (!lot.isValid() || !(quantity > 0))
        return {db::Outcome::refused(kMissingUnitOrQuantity), {}, 0, false};
    db::checkMagnitude(QStringLiteral("商品数量"), quantity);
    if (!details.issuedOn.isValid())
        throw db::InputError(QStringLiteral("“出库日期”不是有效的日期，请修改后再保存！"));
    // Only a reused number is width-checked, because a drawn number is not known yet.
    if (!newIssue)
        schema::checkWidth(QStringLiteral("spck"), QStringLiteral("出库单号"), picked,
                           QStringLiteral("出库单号"));
    schema::checkWidth(QStringLiteral("spck"), QStringLiteral("经办人"), handledBy, QStringLiteral("经办人"));
    schema::checkWidth(QStringLiteral("spck"), QStringLiteral("备注"), note, QStringLiteral("备注"));

    // Every early return below leaves before commit().
    db::Transaction transaction(m_connection);
    // The number first, the lot after, in the order planting and work records take them: two
    // workstations never hold one each and wait for the other.
    const QString number =
        newIssue ? DocumentNumbers(m_connection).next(DocumentKind::MaterialsIssue) : picked;
    // A lot that changed since it was picked, or is gone, is refused with the message
    // db::pickedRefusal gives.
    if (const auto refusal = db::pickedRefusal(m_connection, kLots, lot, kMissingUnitOrQuantity))
        return {db::Outcome::refused(*refusal), {}, 0, false};
    // The guard is evaluated on the row as it stands when this transaction holds it, so a second
    // workstation that issued a moment earlier is seen, never overwritten.
    QString name, type, unit;
    double remaining = 0;
    {
        // Subtracts from the stored quantity rather than writing a computed rest. 金额 is recomputed
        // as the new rest times the unit price, rounded to cents. RETURNING hands back the rest
        // and the item columns the spck line needs.
        db::Query take(
            m_connection,
            QStringLiteral("UPDATE sprk SET 商品数量 = 商品数量 - ?, 金额 = ") +
                db::roundedToCents(QStringLiteral("(商品数量 - ?) * COALESCE(商品单价, 0)")) +
                QStringLiteral(" WHERE ") + rowKey() +
                QStringLiteral(" = ? AND 商品数量 >= ? RETURNING 商品数量, 商品名称, 商品类型, 商品单位"));
        // The bound is quantity − kNothing, so float noise never refuses taking a whole lot: a lot
        // of 5 issued 5 passes 5 >= 4.999999999 and returns a rest of 0.
        take.bindAll({quantity, quantity, lot.key, quantity - kNothing}).exec();
        // The lot is held since the check above: only its quantity can stand in the way.
        if (!take.next())
            return {db::Outcome::refused(kMoreThanStock), {}, 0, false};
        remaining = take.value(0).toDouble();
        name = db::readText(take.value(1));
        type = db::readText(take.value(2));
        unit = db::readText(take.value(3));
        // Reads past any further rows; only the first row's values are used.
        while (take.next()) {
        }
    }
    // A rest at or below kNothing counts as used up. The lot is deleted and the result reports 0,
    // even for a stored leftover such as 1e-12.
    const bool used = remaining <= kNothing;
    if (used)
        deleteLot(m_connection, lot.key);
    // Name, type and unit come from the row just updated, not from the caller; the date is stored
    // as a plain date value.
    db::execute(
        m_connection,
        QStringLiteral("INSERT INTO spck (出库单号, 商品名称, 数量, 经办人, 出库时间, 商品类型, 备注, 单位) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, name, quantity, handledBy, db::dateValue(details.issuedOn), type, note, unit});
    transaction.commit();
    return {db::Outcome::finished(), number, used ? 0.0 : remaining, used};
}

DamageResult MaterialsIssue::damage(const db::PickedRow& picked, const DamageLine& line, const QDateTime& at)
{
    using Status = DamageResult::Status;
    const QString quantityText = line.quantityText.trimmed();
    const QString description = line.description.trimmed();
    // Only the first failing check applies, in this order: no lot, a missing quantity or
    // description, a non-number or non-integer quantity, then over-long texts.
    if (!picked.isValid())
        return {Status::NoLot, kNoLot, false};
    if (quantityText.isEmpty() || description.isEmpty())
        return {Status::MissingInput, kMissingDamage, false};
    const double damaged = db::requireNumber(QStringLiteral("商品数量"), quantityText);
    // Damage counts whole units: "3" passes, "2.5" throws.
    if (damaged != std::floor(damaged))
        throw db::InputError(QStringLiteral("“商品数量”中的“%1”不是整数，请重新输入！").arg(quantityText));
    schema::checkWidth(QStringLiteral("spps"), QStringLiteral("情况说明"), description,
                       QStringLiteral("情况说明"));
    schema::checkWidth(QStringLiteral("spps"), QStringLiteral("经办人"), line.registeredBy.trimmed(),
                       QStringLiteral("经办人"));

    db::Transaction transaction(m_connection);
    // The lot is read only after the picked row is accepted, within the same transaction, so spps
    // copies the lot as it stands there.
    if (const auto refusal = db::pickedRefusal(m_connection, kLots, picked, kNoLot))
        return {Status::NoLot, *refusal, false};
    const std::optional<Lot> lot = readLot(m_connection, picked.key);
    if (!lot)
        return {Status::NoLot, kNoLot, false};
    // Whole means the damage equals the lot within kNothing. With a lot of 4: damaged 4 is whole,
    // 5 is TooLarge and 3 is partial.
    const bool whole = std::abs(lot->quantity - damaged) <= kNothing;
    if (!whole && damaged > lot->quantity)
        return {Status::TooLarge, kDamageTooLarge, false};
    // The first call for a whole lot only asks. The caller repeats with wholeConfirmed set, and
    // the lot is then read and checked again.
    if (whole && !line.wholeConfirmed)
        return {Status::ConfirmWhole, kConfirmWholeDamage, false};

    // damaged is integral here, so 0 decimals print 3 for 3.0; with unit 箱 the note reads
    // 最近有3箱被破损出库.
    const QString number = QString::number(damaged, 'f', 0);
    const QString lotNote = QStringLiteral("最近有") + number + lot->unit + QStringLiteral("被破损出库");
    if (whole) {
        deleteLot(m_connection, picked.key);
    } else {
        // The note is width-checked only on this branch, because a whole lot is deleted and never
        // carries it.
        schema::checkWidth(QStringLiteral("sprk"), QStringLiteral("备注"), lotNote, QStringLiteral("备注"));
        db::Query take(m_connection,
                       QStringLiteral("UPDATE sprk SET 商品数量 = 商品数量 - ?, 备注 = ? WHERE ") + rowKey() +
                           QStringLiteral(" = ? AND 商品数量 > ?"));
        // The bound damaged + kNothing requires more than the damage to remain, so a partial
        // damage never empties a lot. If the quantity fell since the read, no row matches and the
        // damage is refused as TooLarge.
        take.bindAll({damaged, lotNote, picked.key, damaged + kNothing}).exec();
        if (take.rowsAffected() != 1)
            return {Status::TooLarge, kDamageTooLarge, false};
    }
    // spps gets its own copy of the lot's receipt, item, price and receipt date, since a whole
    // damage has just deleted the lot.
    db::execute(m_connection,
                QStringLiteral(
                    "INSERT INTO spps (入库单号, 商品类型, 商品名称, 商品数量, 商品单位, 商品规格, 商品单价, "
                    "入库时间, 登记时间, 经办人, 情况说明) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {lot->receipt, lot->type, lot->name, damaged, lot->unit, lot->spec, lot->price,
                 lot->receivedOn, db::dateTimeValue(at), line.registeredBy.trimmed(), description});
    transaction.commit();
    // lotRemoved is true only on the confirmed whole path.
    return {Status::Registered, {}, whole};
}

db::Outcome MaterialsIssue::removeIssueLine(const db::PickedRow& line)
{
    // The spck line is checked and deleted in one transaction; the sprk lot it came from is not
    // touched.
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("spck"), line, MaterialsStock::kNoRecord))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection,
                    QStringLiteral("DELETE FROM spck WHERE ") + rowKey() + QStringLiteral(" = ?"));
    erase.bind(line.key).exec();
    // A count other than one, for instance a line no longer present under the key, is refused
    // before commit().
    if (erase.rowsAffected() != 1)
        return db::Outcome::refused(MaterialsStock::kNoRecord);
    transaction.commit();
    return db::Outcome::finished();
}

db::Selection MaterialsIssue::lots(const StockQuery& query) const
{
    const db::Where condition = stockCondition(query);
    // The third member orders by row key, so the grid lists lots in the order stored.
    return {schema::selectAll(QStringLiteral("sprk")) + condition.where, condition.params, rowKey()};
}

InboundSummary MaterialsIssue::summarise(const StockQuery& query) const
{
    const db::Where condition = stockCondition(query);
    // Shares summariseLots with the receiving window, so both count and value the lots with the
    // same cent-exact sums.
    return summariseLots(m_connection, condition.where, condition.params);
}

db::Selection MaterialsIssue::expiring(const QDate& today) const
{
    // Whole days: a date stored with a time of day on the last day still counts.
    return {schema::selectAll(QStringLiteral("sprk")) +
                QStringLiteral(" WHERE 保质期至 >= ? AND 保质期至 < ?"),
            {db::dateValue(today.addDays(-30)), db::dateValue(today.addDays(31))},
            rowKey()};
}

db::Selection MaterialsIssue::issues(const IssueQuery& query) const
{
    QStringList parts;
    QVariantList params;
    if (query.byDate) {
        // One day is added to make the end exclusive: 1 to 3 March selects 出库时间 >= 1 March and < 4
        // March.
        parts << QStringLiteral("出库时间 >= ?") << QStringLiteral("出库时间 < ?");
        params << db::dateValue(query.from) << db::dateValue(query.to.addDays(1));
    }
    // byName with a blank name adds no condition, so all names are shown.
    if (query.byName && !query.name.trimmed().isEmpty()) {
        parts << QStringLiteral("商品名称 = ?");
        params << query.name.trimmed();
    }
    // With neither filter there is no WHERE, and every spck line is returned.
    const QString where =
        parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return {schema::selectAll(QStringLiteral("spck")) + where, params, rowKey()};
}

db::Selection MaterialsIssue::damages() const
{
    // Lines with the same 登记时间 fall back to row key, descending.
    return {schema::selectAll(QStringLiteral("spps")),
            {},
            QStringLiteral("登记时间 DESC, ") + rowKey() + QStringLiteral(" DESC")};
}

db::Selection MaterialsIssue::issueSlip(const QString& number) const
{
    // The number is trimmed before it is compared with 出库单号.
    return {schema::selectAll(QStringLiteral("spck")) + QStringLiteral(" WHERE 出库单号 = ?"),
            {number.trimmed()},
            rowKey()};
}

QStringList MaterialsIssue::stockTypes() const
{
    return firstSeen(m_connection, QStringLiteral("商品类型"), QStringLiteral("sprk"));
}

QStringList MaterialsIssue::stockNames(const QString& type) const
{
    // Only names of lots of the given trimmed type; a type with no lots gives an empty list.
    return firstSeen(m_connection, QStringLiteral("商品名称"), QStringLiteral("sprk"),
                     QStringLiteral("商品类型 = ?"), {type.trimmed()});
}

QStringList MaterialsIssue::issuedNames() const
{
    // Names taken from spck, so they are items already issued rather than items in stock.
    return firstSeen(m_connection, QStringLiteral("商品名称"), QStringLiteral("spck"));
}

QStringList MaterialsIssue::issueNumbers() const
{
    // Existing issue numbers, each trimmed once, ordered by their earliest line.
    return firstSeen(m_connection, QStringLiteral("出库单号"), QStringLiteral("spck"));
}

} // namespace cropdesk::stock
