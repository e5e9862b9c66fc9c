/*
 * Keeps the purchase requests of cgsq: grid selections, pick lists, filing, cancelling and state
 * changes. Every grid selection starts from selectAll, which puts the row key first and then the
 * schema's cgsq columns, and passes the key alias so rows can be picked by key. file checks the
 * fields outside any transaction and inserts only input that passed. cancel and setState open a
 * transaction, check the picked row with db::pickedRefusal, then act on that key and commit only
 * when exactly one row changed.
 */
#include "stock/purchaserequests.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"
#include "stock/materialsstock.h"

namespace cropdesk::stock {

const QString PurchaseRequests::kAll = QStringLiteral("全部");
const QString PurchaseRequests::kRequested = QStringLiteral("申请中");
const QString PurchaseRequests::kApproved = QStringLiteral("同意采购");
const QString PurchaseRequests::kRefused = QStringLiteral("不予采购");
const QString PurchaseRequests::kBought = QStringLiteral("已经采购");
const QString PurchaseRequests::kMissingApplicant = QStringLiteral("请选择申请部门或申请人！");
const QString PurchaseRequests::kMissingDetails = QStringLiteral("请请输入详细信息！");
const QString PurchaseRequests::kCancelQuestion = QStringLiteral("你确定要取消此笔申请吗？");
const QString PurchaseRequests::kCancelTitle = QStringLiteral("是否取消？");
const QString PurchaseRequests::kReceiveSoon = QStringLiteral("请及时入库！");
const QString PurchaseRequests::kNotSelected = QStringLiteral("请选择一条采购申请！");

namespace {

// Table name passed to pickedRefusal and schema::checkWidth.
const QString kTable = QStringLiteral("cgsq");

QString rowKey()
{
    return db::Dialect::rowKey();
}

QString selectAll()
{
    // Columns come from the schema in their defined order, so the grid follows the table
    // definition.
    return QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
           schema::table(kTable).columnNames().join(QStringLiteral(", ")) + QStringLiteral(" FROM cgsq");
}

void checkWidth(const QString& column, const QString& value)
{
    // The column name also serves as the caption of the check.
    schema::checkWidth(kTable, column, value, column);
}

} // namespace

PurchaseRequests::PurchaseRequests(db::Connection& connection) : m_connection(connection) {}

db::Selection PurchaseRequests::all() const
{
    return {selectAll(), {}, rowKey()};
}

db::Selection PurchaseRequests::ofDepartment(const QString& department) const
{
    // "全部" after trimming means no filter; file stores departments trimmed, so the trimmed name
    // matches what was filed.
    if (department.trimmed() == kAll)
        return all();
    return {selectAll() + QStringLiteral(" WHERE 申请部门 = ?"), {department.trimmed()}, rowKey()};
}

db::Selection PurchaseRequests::between(const QDate& from, const QDate& to) const
{
    // Whole days: a request filed at any time of the last day counts.
    return {selectAll() + QStringLiteral(" WHERE 申请时间 >= ? AND 申请时间 < ?"),
            {db::dateValue(from), db::dateValue(to.addDays(1))},
            rowKey()};
}

int PurchaseRequests::count() const
{
    return db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM cgsq")).toInt();
}

QStringList PurchaseRequests::filterDepartments() const
{
    // With no request there is nothing to filter, so not even 全部 is offered.
    if (count() == 0)
        return {};
    // Each trimmed department once, in the order it first filed a request, after 全部.
    return QStringList{kAll} + db::distinctTexts(m_connection, QStringLiteral("SELECT trim(申请部门) FROM cgsq "
                                                                              "GROUP BY trim(申请部门) ORDER BY min(") +
                                                                   rowKey() + QLatin1Char(')'));
}

QStringList PurchaseRequests::departments() const
{
    // Departments of bm in row-key order.
    return db::distinctTexts(m_connection, QStringLiteral("SELECT 部门名称 FROM bm ORDER BY ") + rowKey());
}

QStringList PurchaseRequests::applicants(const QString& department) const
{
    // Staff of zgxx whose 所属部门 equals the trimmed department, in row-key order.
    return db::distinctTexts(m_connection, QStringLiteral("SELECT 姓名 FROM zgxx WHERE 所属部门 = ? ORDER BY ") + rowKey(),
                             {department.trimmed()});
}

db::Outcome PurchaseRequests::file(const PurchaseRequest& request, const QDate& today)
{
    const QString department = request.department.trimmed();
    const QString applicant = request.applicant.trimmed();
    const QString name = request.name.trimmed();
    const QString spec = request.spec.trimmed();
    const QString quantityText = request.quantityText.trimmed();
    const QString unit = request.unit.trimmed();
    // Refusals come before the number and width checks, and all checks come before the
    // transaction: an empty applicant is refused even when the quantity is no number.
    if (department.isEmpty() || applicant.isEmpty())
        return db::Outcome::refused(kMissingApplicant);
    if (spec.isEmpty() || name.isEmpty() || quantityText.isEmpty() || unit.isEmpty())
        return db::Outcome::refused(kMissingDetails);
    // Throws when quantityText is not a number, before any width is checked.
    const double quantity = db::requireNumber(QStringLiteral("商品数量"), quantityText);
    checkWidth(QStringLiteral("商品名称"), name);
    checkWidth(QStringLiteral("商品规格"), spec);
    checkWidth(QStringLiteral("商品单位"), unit);
    checkWidth(QStringLiteral("申请部门"), department);
    checkWidth(QStringLiteral("申请人"), applicant);

    db::Transaction transaction(m_connection);
    // The date is the caller's today, and the state always starts as 申请中.
    db::execute(m_connection,
                QStringLiteral("INSERT INTO cgsq (商品规格, 商品名称, 商品数量, 商品单位, 申请部门, 申请人, 申请时间, "
                               "现在状态) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {spec, name, quantity, unit, department, applicant, db::dateValue(today), kRequested});
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome PurchaseRequests::cancel(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row, MaterialsStock::kNoRecord))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection, QStringLiteral("DELETE FROM cgsq WHERE ") + rowKey() + QStringLiteral(" = ?"));
    erase.bind(row.key).exec();
    // A row deleted after the check leaves nothing affected and is refused without commit.
    if (erase.rowsAffected() != 1)
        return db::Outcome::refused(MaterialsStock::kNoRecord);
    transaction.commit();
    return db::Outcome::finished();
}

StateChange PurchaseRequests::setState(const db::PickedRow& row, const QString& state)
{
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row))
        return {db::Outcome::refused(*refusal), false};
    // A request whose 申请人 is empty or only spaces matches no row, so the update touches nothing.
    db::Query change(m_connection, QStringLiteral("UPDATE cgsq SET 现在状态 = ? WHERE ") + rowKey() +
                                       QStringLiteral(" = ? AND trim(COALESCE(申请人, '')) <> ''"));
    // state is stored as given; no order between states is checked.
    change.bindAll({state, row.key}).exec();
    // No row changed is not a refusal: the outcome is finished with set false, and nothing is
    // committed.
    if (change.rowsAffected() != 1)
        return {db::Outcome::finished(), false};
    transaction.commit();
    return {db::Outcome::finished(), true};
}

} // namespace cropdesk::stock
