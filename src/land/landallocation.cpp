/*
 * Supplies the pickers' row lists for plots, named staff and existing allocations, and the two
 * writes that assign a plot to a staff member or delete an assignment from tdfp. Each write opens
 * a db::Transaction, checks the picked row again through db::pickedRefusal, and reaches commit()
 * only after every check and the statement have run; any refusal returns before commit(). allocate
 * copies the plot's unit, identifier and area from td and the person's ID and name from zgxx into
 * a new tdfp row, and first checks that no row exists for the same identifier and unit.
 */
#include "land/landallocation.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"

namespace cropdesk::land {

const QString LandAllocation::kAlreadyAllocated = QStringLiteral("此土地已经分配！\n请不要重复分配！");
const QString LandAllocation::kNoPlot = QStringLiteral("请选择要分配的土地/单株编号！");
const QString LandAllocation::kNoStaff = QStringLiteral("请选择职工！");
const QString LandAllocation::kNoRecord = QStringLiteral("已经没有记录了！");

namespace {

const QString kTable = QStringLiteral("tdfp");

// Puts the dialect's row-key column first in every selection, so each listed row carries the key
// that allocate and remove later bind through db::Dialect::whereRowKey().
db::Selection rowsOf(const QString& columns, const QString& from)
{
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") + columns + from,
            {},
            db::Dialect::rowKey()};
}

} // namespace

LandAllocation::LandAllocation(db::Connection& connection) : m_connection(connection) {}

db::Selection LandAllocation::plots() const
{
    return rowsOf(QStringLiteral("所属单位, 土地编号, 面积, 土壤性质"), QStringLiteral(" FROM td"));
}

db::Selection LandAllocation::staff() const
{
    // Trimming and COALESCE leave out NULL, empty and blank-only names, the same filter allocate
    // applies, so every staff row listed here is one allocate can accept.
    return rowsOf(QStringLiteral("\"ID\", 姓名, 所属部门, 所属单位"),
                  QStringLiteral(" FROM zgxx WHERE trim(COALESCE(姓名, '')) <> ''"));
}

db::Selection LandAllocation::allocations() const
{
    return rowsOf(QStringLiteral("所属单位, 土地编号, 面积, 职工编号, 姓名"), QStringLiteral(" FROM tdfp"));
}

db::Outcome LandAllocation::allocate(const std::optional<db::PickedRow>& plotRow,
                                     const std::optional<db::PickedRow>& staffRow)
{
    if (!plotRow)
        return db::Outcome::refused(kNoPlot);
    if (!staffRow)
        return db::Outcome::refused(kNoStaff);

    // The lock comes before the checks, so the duplicate count and the insert below see no
    // allocation committed in between by another workstation taking the same lock.
    db::Transaction transaction(m_connection);
    // Two workstations allocating the same plot wait for each other's check.
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("td"), *plotRow, kNoPlot))
        return db::Outcome::refused(*refusal);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("zgxx"), *staffRow, kNoStaff))
        return db::Outcome::refused(*refusal);
    db::Query plot(m_connection, QStringLiteral("SELECT 所属单位, 土地编号, 面积 FROM td") + db::Dialect::whereRowKey());
    plot.bind(plotRow->key).exec();
    // A plot whose identifier reads as empty is refused like an unpicked one, so no tdfp row is
    // stored without an identifier.
    if (!plot.next() || db::readText(plot.value(1)).isEmpty())
        return db::Outcome::refused(kNoPlot);
    const QString unit = db::readText(plot.value(0));
    const QString number = db::readText(plot.value(1));
    // Area stays a raw QVariant, so a NULL area is stored as NULL rather than converted to a
    // number.
    const QVariant area = plot.value(2);

    db::Query person(m_connection, QStringLiteral("SELECT \"ID\", 姓名 FROM zgxx") + db::Dialect::whereRowKey() +
                                       QStringLiteral(" AND trim(COALESCE(姓名, '')) <> ''"));
    person.bind(staffRow->key).exec();
    if (!person.next())
        return db::Outcome::refused(kNoStaff);

    // COALESCE makes a stored NULL unit count as equal to an empty unit, so a plot without a unit
    // still cannot be allocated twice.
    if (db::scalar(
            m_connection,
            QStringLiteral("SELECT count(*) FROM tdfp WHERE 土地编号 = ? AND COALESCE(所属单位, '') = ?"),
            {number, unit})
            .toLongLong() > 0)
        return db::Outcome::refused(kAlreadyAllocated);

    db::execute(
        m_connection,
        QStringLiteral("INSERT INTO tdfp (所属单位, 土地编号, 面积, 职工编号, 姓名) VALUES (?, ?, ?, ?, ?)"),
        {unit, number, area, person.value(0), db::readText(person.value(1))});
    transaction.commit();
    return {};
}

db::Outcome LandAllocation::remove(const std::optional<db::PickedRow>& allocation)
{
    if (!allocation)
        return db::Outcome::refused(kNoRecord);
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *allocation, kNoRecord))
        return db::Outcome::refused(*refusal);
    // The identifier condition keeps rows with a blank identifier from being deleted; for such a
    // row no rows are affected and kNoRecord is returned.
    db::Query erase(m_connection, QStringLiteral("DELETE FROM tdfp") + db::Dialect::whereRowKey() +
                                      QStringLiteral(" AND trim(COALESCE(土地编号, '')) <> ''"));
    erase.bind(allocation->key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kNoRecord);
    transaction.commit();
    return {};
}

} // namespace cropdesk::land
