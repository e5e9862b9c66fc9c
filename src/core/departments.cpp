/*
 * Keeps department rows in table bm. list gives the grid query, led by the row key so a picked row
 * can be named again. add, remove and saveFlags each work inside a transaction, return early
 * without commit when refused, and return an empty string when done. remove and saveFlags first
 * ask pickedRefusal whether the picked row changed since it was picked.
 */
#include "core/departments.h"

#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

namespace cropdesk::core {

namespace {
// Permissions are stored as the texts 是 and 否, not as booleans.
QString flag(bool granted)
{
    return granted ? QStringLiteral("是") : QStringLiteral("否");
}
} // namespace

db::Selection Departments::list()
{
    // The row key column comes first so the grid's picked row carries the key remove and saveFlags
    // need.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() +
                QStringLiteral(", 单位名称, 部门名称, 人员管理权限, 资金管理权限, 生产数据权限, 生产管理权限, "
                               "进销存管理权限, 客户关系管理权限, 单位地址 FROM bm"),
            {},
            db::Dialect::rowKeyAlias()};
}

QString Departments::add(db::Connection& connection, const QString& department, const QString& unit,
                         const QString& address)
{
    // The trimmed values are the ones checked and stored, so " 财务 " and "财务" count as the same
    // department.
    const QString name = department.trimmed();
    const QString unitName = unit.trimmed();
    const QString where = address.trimmed();
    if (name.isEmpty() || unitName.isEmpty() || where.isEmpty())
        return QStringLiteral("请完整输入单位部门的三个信息！");
    // Widths are checked against bm's columns before any transaction is opened.
    schema::checkWidth(QStringLiteral("bm"), QStringLiteral("部门名称"), name, QStringLiteral("部门名称"));
    schema::checkWidth(QStringLiteral("bm"), QStringLiteral("单位名称"), unitName, QStringLiteral("单位名称"));
    schema::checkWidth(QStringLiteral("bm"), QStringLiteral("单位地址"), where, QStringLiteral("单位地址"));

    db::Transaction transaction(connection);
    // Two workstations adding the same department at once must not both pass the check.
    connection.dialect().lockKeyInTransaction(connection, QStringLiteral("bm"));
    // A duplicate needs both the department and the unit to match; the same department name under
    // another unit is accepted.
    if (db::scalar(connection, QStringLiteral("SELECT count(*) FROM bm WHERE 部门名称 = ? AND 单位名称 = ?"),
                   {name, unitName})
            .toInt() > 0)
        return QStringLiteral("要增加的单位部门已经存在，请重新输入！");
    // A new department starts with all six permissions granted.
    const QString yes = flag(true);
    db::execute(connection,
                QStringLiteral("INSERT INTO bm (部门名称, 人员管理权限, 资金管理权限, 生产数据权限, 生产管理权限, "
                               "进销存管理权限, 客户关系管理权限, 单位名称, 单位地址) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {name, yes, yes, yes, yes, yes, yes, unitName, where});
    transaction.commit();
    return {};
}

QString Departments::remove(db::Connection& connection, const db::PickedRow& picked)
{
    db::Transaction transaction(connection);
    // The check runs inside the transaction, so the delete below acts on the state it checked.
    if (const auto refusal = db::pickedRefusal(connection, QStringLiteral("bm"), picked))
        return *refusal;
    db::Query row(connection, QStringLiteral("SELECT 单位名称, 部门名称 FROM bm WHERE ") + db::Dialect::rowKey() +
                                  QStringLiteral(" = ?"));
    row.bind(picked.key).exec();
    // If the key finds no row, the call reports success and deletes nothing.
    if (!row.next())
        return {};
    const QString unit = db::readText(row.value(0));
    const QString department = db::readText(row.value(1));
    // Staff records count as well as wage records: their people log in with this department.
    const int staff =
        db::scalar(connection,
                   QStringLiteral("SELECT (SELECT count(*) FROM gzxx WHERE 所属单位 = ? AND 所属部门 = ?) + "
                                  "(SELECT count(*) FROM zgxx WHERE 所属单位 = ? AND 所属部门 = ?)"),
                   {unit, department, unit, department})
            .toInt();
    if (staff > 0)
        return QStringLiteral("要删除的单位部门中还有职工信息！不能删除！");
    db::execute(connection, QStringLiteral("DELETE FROM bm WHERE ") + db::Dialect::rowKey() + QStringLiteral(" = ?"),
                {picked.key});
    transaction.commit();
    return {};
}

QString Departments::saveFlags(db::Connection& connection, const db::PickedRow& picked, const Permissions& flags)
{
    db::Transaction transaction(connection);
    if (const auto refusal = db::pickedRefusal(connection, QStringLiteral("bm"), picked))
        return *refusal;
    // The six flag values follow the order of the SET columns, then the key for the WHERE.
    db::execute(connection,
                QStringLiteral("UPDATE bm SET 人员管理权限 = ?, 资金管理权限 = ?, 生产数据权限 = ?, 生产管理权限 = ?, "
                               "进销存管理权限 = ?, 客户关系管理权限 = ? WHERE ") +
                    db::Dialect::rowKey() + QStringLiteral(" = ?"),
                {flag(flags.personnel), flag(flags.funds), flag(flags.productionData), flag(flags.productionManagement),
                 flag(flags.stockAndSales), flag(flags.customerRelations), picked.key});
    transaction.commit();
    return {};
}

} // namespace cropdesk::core
