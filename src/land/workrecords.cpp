/*
 * Keeps the field work log in gzjd. It lists the log's records, the stock lots and plantings shown
 * beside it, and the pick lists for plot, responsible person and work. record checks every typed
 * field before a transaction opens, then locks the table and refuses a same-day repeat. Otherwise
 * it inserts a plain record, or checks the picked sprk lot, issues the quantity through
 * stock::MaterialsIssue and inserts the record with its cost. remove deletes the record first,
 * then deletes one matching spck issue line and restocks the quantity as a new sprk lot numbered
 * by stock::DocumentNumbers. Both methods commit only on the paths that end in finished.
 */
#include "land/workrecords.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"
#include "stock/documentnumbers.h"
#include "stock/materialsissue.h"

namespace cropdesk::land {

// Offered first by plots(). record stores it in the plot column like any other plot identifier.
const QString WorkRecords::kUnrelatedPlot = QStringLiteral("（与土地无关）");
const QStringList WorkRecords::kStates = {QStringLiteral("未完成"), QStringLiteral("已完成")};
const QString WorkRecords::kRepeat = QStringLiteral("请不要重复记录！");
const QString WorkRecords::kNotEnoughStock = QStringLiteral("库存商品数量不足！");
const QString WorkRecords::kIssued = QStringLiteral("此生产资料已自动出库！");
const QString WorkRecords::kNoRecord = QStringLiteral("已经没有记录了！");
const QString WorkRecords::kIssueLineGone =
    QStringLiteral("没有找到此工作记录的出库记录，生产资料已按此记录的使用数量重新入库！");
const QString WorkRecords::kNoMaterialQuestion = QStringLiteral("你确定没有使用生产资料？");
const QString WorkRecords::kWageQuestionTitle = QStringLiteral("是否登记人工工资记录？");
const QString WorkRecords::kWageQuestion =
    QStringLiteral("如果此劳动产生了人工工资，请在临工工资登记中输入工资信息！");
const QString WorkRecords::kRemoveQuestionTitle = QStringLiteral("你确定要删除此工作进度记录？");
const QString WorkRecords::kRemoveQuestion = QStringLiteral(
    "如果确定要删除此记录，曾使用过的生产资料系统将自动进行生产资料入库操作，但会丢失部分生产资料信息！");
const QString WorkRecords::kRemoveWageQuestionTitle = QStringLiteral("是否要删除此工作产生的人工工资记录？");
const QString WorkRecords::kRemoveWageQuestion =
    QStringLiteral("如果此生产劳动过程产生了人工工资，请删除相应人工工资信息！");
const QString WorkRecords::kRestockNote = QStringLiteral("误出库并重新入库商品");

namespace {

// Used for the width checks, the lock and pickedRefusal. The SQL text names gzjd literally, so the
// two must stay the same table.
const QString kTable = QStringLiteral("gzjd");
const QString kQuantityField = QStringLiteral("输入使用生产资料数量");

QString rowKey()
{
    return db::Dialect::rowKey();
}

// The issue line of a record says where the material went.
QString usedOn(const QString& plot)
{
    // record and remove must build this text the same way, because remove finds a record's issue
    // line by matching this note exactly.
    return QStringLiteral("用于地：") + plot;
}

// Only ASCII digits pass the loop, so "12" gives 12, while "-1", "1.5", "1 2" and full-width "３"
// all throw. Blank input counts as 0.
int readPeople(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return 0;
    bool whole = true;
    for (const QChar c : text)
        whole = whole && c.isDigit() && c.unicode() < 128;
    // toInt can still fail on a digit string too large for int, such as "99999999999", and that
    // case throws as well.
    const int people = whole ? text.toInt(&whole) : 0;
    if (!whole)
        throw db::InputError(QStringLiteral("“参加人数”中的“%1”不是整数，请重新输入！").arg(text));
    return people;
}

} // namespace

WorkRecords::WorkRecords(db::Connection& connection) : m_connection(connection) {}

// Only the exact text "0" counts as nobody, so "00" still counts as people.
bool WorkRecords::hasPeople(const QString& people)
{
    const QString text = people.trimmed();
    return !text.isEmpty() && text != QLatin1String("0");
}

bool WorkRecords::usesMaterial(const QString& quantity)
{
    const QString text = quantity.trimmed();
    if (text.isEmpty())
        return false;
    // "0.0" uses nothing as "0" does; a text that is no number is used, and refused as such.
    const std::optional<double> number = db::parseNumber(text);
    return !number || *number != 0;
}

db::Selection WorkRecords::records(const QString& plot) const
{
    QString sql =
        QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
        QStringLiteral(
            ", 土地 AS 土地或单株编号, 时间, 工作, 参加人数, 责任人, 状态, 生产资料 AS 使用的生产资料, "
            "数量 AS 使用数量, 单位, 单价, 金额 AS 生产资料成本, 备注 FROM gzjd");
    // The third part of a Selection is its sort text. A plot filter compares trimmed column values
    // against the trimmed plot, so stored padding does not hide rows.
    if (plot.trimmed().isEmpty())
        return {sql, {}, rowKey()};
    sql += QStringLiteral(" WHERE ") + db::Dialect::trimmed(QStringLiteral("土地")) + QStringLiteral(" = ?");
    return {sql, {plot.trimmed()}, QStringLiteral("土地, 时间, ") + rowKey()};
}

db::Selection WorkRecords::stock() const
{
    // The IS NULL branch keeps lots that have no type, because <> against NULL is never true in
    // SQL.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                schema::table(QStringLiteral("sprk")).columnNames().join(QStringLiteral(", ")) +
                QStringLiteral(" FROM sprk WHERE (商品类型 <> ? AND 商品类型 <> ?) OR 商品类型 IS NULL"),
            {QStringLiteral("种子"), QStringLiteral("苗木")},
            QStringLiteral("商品数量 DESC, ") + rowKey()};
}

db::Selection WorkRecords::plantings() const
{
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
                QStringLiteral(", 土地编号 AS 土地或单株编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, "
                               "单位 AS 商品单位, 种植时间, 采收时间, 调查时间, 备注 FROM cpzz"),
            {},
            rowKey()};
}

// Identifiers are trimmed before grouping, so " A1" and "A1" appear once. Each appears at the
// position of the first row that carries it.
QStringList WorkRecords::plots() const
{
    // Grouped in SQL: a large register is not read row by row for a pick list.
    return QStringList{kUnrelatedPlot} +
           db::distinctTexts(m_connection,
                             QStringLiteral("SELECT trim(土地编号) FROM td GROUP BY trim(土地编号) "
                                            "ORDER BY min(") +
                                 rowKey() + QLatin1Char(')'));
}

QStringList WorkRecords::responsible(const QString& plot) const
{
    // A plot with no matching tdfp row gives an empty list, as kUnrelatedPlot does unless tdfp
    // holds that exact text.
    return db::distinctTexts(m_connection,
                             QStringLiteral("SELECT 姓名 FROM tdfp WHERE ") +
                                 db::Dialect::trimmed(QStringLiteral("土地编号")) + QStringLiteral(" = ? ORDER BY ") +
                                 rowKey(),
                             {plot.trimmed()});
}

QStringList WorkRecords::workTypes() const
{
    return db::distinctTexts(m_connection, QStringLiteral("SELECT 工作 FROM lggz ORDER BY ") + rowKey());
}

db::Outcome WorkRecords::record(const WorkEntry& entry, const QDateTime& now)
{
    const QString plot = entry.plot.trimmed();
    const QString work = entry.work.trimmed();
    const QString responsible = entry.responsible.trimmed();
    const QString state = entry.state.trimmed();
    const QString note = entry.note.trimmed();
    // Every input check runs here, before the transaction, so a thrown InputError leaves the
    // connection untouched.
    const int people = readPeople(entry.people);
    schema::checkWidth(kTable, QStringLiteral("土地"), plot, QStringLiteral("土地/单株编号"));
    schema::checkWidth(kTable, QStringLiteral("工作"), work, QStringLiteral("工作"));
    schema::checkWidth(kTable, QStringLiteral("责任人"), responsible, QStringLiteral("责任人"));
    schema::checkWidth(kTable, QStringLiteral("状态"), state, QStringLiteral("是否完成了此工作"));
    schema::checkWidth(kTable, QStringLiteral("备注"), note, QStringLiteral("备注"));
    const bool material = usesMaterial(entry.quantity);
    // The quantity is parsed only when material is used, so a blank, "0" or "0.0" quantity never
    // reaches requireNumber and is stored as no material.
    const double quantity = material ? db::requireNumber(kQuantityField, entry.quantity.trimmed()) : 0;

    db::Transaction transaction(m_connection);
    // Two workstations entering the same work at once must not both pass the check.
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    const QDate day = now.date();
    // A repeat is any record in the same calendar day, from midnight of now's date to the next
    // midnight. It must match on trimmed plot, work, state and note, and on the people count, with
    // NULL counting as 0. Responsible person and material are not compared, so the same work
    // entered with another lot is still a repeat.
    const qlonglong repeats =
        db::scalar(m_connection,
                   QStringLiteral("SELECT count(*) FROM gzjd WHERE ") + db::Dialect::trimmed(QStringLiteral("土地")) +
                       QStringLiteral(" = ? AND 时间 >= ? AND 时间 < ? AND COALESCE(参加人数, 0) = ? AND ") +
                       db::Dialect::trimmed(QStringLiteral("工作")) + QStringLiteral(" = ? AND ") +
                       db::Dialect::trimmed(QStringLiteral("状态")) + QStringLiteral(" = ? AND ") +
                       db::Dialect::trimmed(QStringLiteral("备注")) + QStringLiteral(" = ?"),
                   {plot, db::dateValue(day), db::dateValue(day.addDays(1)), people, work, state, note})
            .toLongLong();
    if (repeats > 0)
        return db::Outcome::refused(kRepeat);

    if (!material) {
        // The material columns are left out of this insert, and remove later reads an empty
        // material as no stock to return.
        db::execute(m_connection,
                    QStringLiteral("INSERT INTO gzjd (土地, 时间, 工作, 参加人数, 责任人, 状态, 备注) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {plot, db::dateTimeValue(now), work, people, responsible, state, note});
        transaction.commit();
        return db::Outcome::finished();
    }

    // Choosing a quantity without picking a lot gets the same stock message as a short lot.
    if (!entry.lot)
        return db::Outcome::refused(kNotEnoughStock);
    if (const auto refusal =
            db::pickedRefusal(m_connection, QStringLiteral("sprk"), *entry.lot, kNotEnoughStock))
        return db::Outcome::refused(*refusal);
    db::Query lot(m_connection,
                  QStringLiteral("SELECT 商品名称, 商品单位, 商品单价, COALESCE(商品数量, 0) FROM sprk "
                                 "WHERE ") +
                      rowKey() + QStringLiteral(" = ?"));
    lot.bind(entry.lot->key).exec();
    // NULL stock reads as 0 through COALESCE, so any positive quantity is then refused. The lot's
    // stock plus kNothing is the most that may be taken.
    if (!lot.next() || quantity > lot.value(3).toDouble() + stock::MaterialsIssue::kNothing)
        return db::Outcome::refused(kNotEnoughStock);
    const QString name = db::readText(lot.value(0));
    const QString unit = db::readText(lot.value(1));
    const QVariant price = lot.value(2);
    // Ends the read of the lot row before the issue runs further statements on the same
    // connection.
    lot.raw().finish();
    // A lot's name and unit may be longer than a work record keeps; refuse rather than cut.
    schema::checkWidth(kTable, QStringLiteral("生产资料"), name, QStringLiteral("生产资料"));
    schema::checkWidth(kTable, QStringLiteral("单位"), unit, QStringLiteral("单位"));
    // The cost is quantity times unit price, rounded to cents, so 3 × 0.333 = 0.999 becomes 1.00.
    // A NULL price reads as 0, giving an amount of 0, while the price column still stores NULL.
    const double amount = db::roundToCents(quantity * price.toDouble());
    db::checkMagnitude(QStringLiteral("生产资料成本"), amount);

    // The issue writes the lot's reduction and an issue line carrying responsible, day and
    // usedOn(plot). remove later searches for exactly these values.
    const stock::IssueResult issued =
        stock::MaterialsIssue(m_connection)
            .issue(*entry.lot, quantity, {stock::MaterialsIssue::kNewIssue, responsible, day, usedOn(plot)});
    // Any failed issue is reported with the stock message, and no record is inserted.
    if (!issued.issued())
        return db::Outcome::refused(kNotEnoughStock);
    db::execute(m_connection,
                QStringLiteral(
                    "INSERT INTO gzjd (土地, 时间, 工作, 参加人数, 责任人, 状态, 生产资料, 数量, 单位, 单价, "
                    "金额, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {plot, db::dateTimeValue(now), work, people, responsible, state, name, quantity, unit, price,
                 amount, note});
    transaction.commit();
    return db::Outcome::finished(kIssued);
}

db::Outcome WorkRecords::remove(const std::optional<db::PickedRow>& picked, const QDate& today)
{
    if (!picked)
        return db::Outcome::refused(kNoRecord);

    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *picked, kNoRecord))
        return db::Outcome::refused(*refusal);
    const qint64 recordKey = picked->key;
    db::Query record(m_connection,
                     QStringLiteral("SELECT 土地, 时间, 责任人, 生产资料, 数量, 单位, 单价, 金额 FROM gzjd "
                                    "WHERE ") +
                         rowKey() + QStringLiteral(" = ?"));
    record.bind(recordKey).exec();
    if (!record.next())
        return db::Outcome::refused(kNoRecord);
    const QString plot = db::readText(record.value(0));
    // Only the date of the record's time is kept, to limit the issue-line search to that one day.
    const QDate day = db::readDateTime(record.value(1)).date();
    const QString responsible = db::readText(record.value(2));
    const QString material = db::readText(record.value(3));
    const QVariant quantity = record.value(4);
    const QString unit = db::readText(record.value(5));
    const QVariant price = record.value(6);
    const QVariant amount = record.value(7);

    // Deleting first makes a second workstation deleting the same record find nothing.
    db::Query erase(m_connection,
                    QStringLiteral("DELETE FROM gzjd WHERE ") + rowKey() + QStringLiteral(" = ?"));
    erase.bind(recordKey).exec();
    // A count other than one refuses before any issue line or stock is touched.
    if (erase.rowsAffected() != 1)
        return db::Outcome::refused(kNoRecord);

    // An empty material means the record issued nothing, so only the record's deletion is
    // committed.
    if (!material.isEmpty()) {
        // The issue line this record wrote: same material, quantity, unit, responsible person,
        // plot note and day. Identical lines of the same day are interchangeable; one goes.
        db::Query line(m_connection,
                       QStringLiteral("SELECT ") + rowKey() +
                           QStringLiteral(", 商品类型, 数量 FROM spck WHERE ") +
                           db::Dialect::trimmed(QStringLiteral("商品名称")) + QStringLiteral(" = ? AND 数量 = ? AND ") +
                           db::Dialect::trimmed(QStringLiteral("单位")) + QStringLiteral(" = ? AND ") +
                           db::Dialect::trimmed(QStringLiteral("经办人")) + QStringLiteral(" = ? AND ") +
                           db::Dialect::trimmed(QStringLiteral("备注")) +
                           QStringLiteral(" = ? AND 出库时间 >= ? AND 出库时间 < ? ORDER BY ") + rowKey());
        line.bindAll({material, quantity, unit, responsible, usedOn(plot), db::dateValue(day),
                      db::dateValue(day.addDays(1))})
            .exec();
        // A line changed by hand in the materials windows is not found; the record still goes and
        // its quantity comes back, only the line's type is not known.
        const bool found = line.next();
        const std::optional<qint64> lineKey = found ? std::optional(line.value(0).toLongLong()) : std::nullopt;
        const QString type = found ? db::readText(line.value(1)) : QString();
        // When no line is found, the record's own quantity is restocked, so stock still gets back
        // what the record says it took.
        const QVariant issuedQuantity = found ? line.value(2) : quantity;
        // The remaining matches are read through and ignored; only the first line by row key is
        // deleted.
        while (line.next()) {
        }
        if (lineKey) {
            db::Query dropLine(m_connection,
                               QStringLiteral("DELETE FROM spck WHERE ") + rowKey() + QStringLiteral(" = ?"));
            dropLine.bind(*lineKey).exec();
            // The line selected above no longer deletes, so the whole removal is refused with the
            // row-changed text.
            if (dropLine.rowsAffected() != 1)
                return db::Outcome::refused(db::rowChangedText());
        }
        // Written as !(x > 0) so that a zero, negative or NULL quantity, which reads as 0, ends
        // here without a receipt. The deletions are still committed.
        if (!(issuedQuantity.toDouble() > 0)) {
            transaction.commit();
            return db::Outcome::finished();
        }

        // The type comes from the issue line and must fit sprk's type column. It is empty when no
        // line was found and is then stored as NULL.
        schema::checkWidth(QStringLiteral("sprk"), QStringLiteral("商品类型"), type,
                           QStringLiteral("商品类型"));
        // The receipt number is drawn inside the same transaction as the insert that uses it.
        const QString number =
            stock::DocumentNumbers(m_connection).next(stock::DocumentKind::MaterialsReceipt);
        // The new lot keeps the record's price and amount, but it is dated today rather than the
        // record's day, and it carries kRestockNote.
        db::execute(
            m_connection,
            QStringLiteral(
                "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品单价, 商品数量, 金额, 入库时间, 经办人, "
                "备注, 商品单位) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, type.isEmpty() ? QVariant() : QVariant(type), material, price, issuedQuantity, amount,
             db::dateValue(today), responsible, kRestockNote, unit});
        transaction.commit();
        // A found line finishes with no message.
        return db::Outcome::finished(found ? QString() : kIssueLineGone);
    }
    transaction.commit();
    return db::Outcome::finished();
}

} // namespace cropdesk::land
