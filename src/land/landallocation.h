#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QString>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::land {

// The staff member responsible for each plot or single plant (table tdfp): at most one
// allocation per unit and identifier. The plot's area and the person's name are copied at the
// time of allocation.
class LandAllocation
{
public:
    static const QString kAlreadyAllocated; // "此土地已经分配！" + line break + "请不要重复分配！"
    static const QString kNoPlot;           // "请选择要分配的土地/单株编号！"
    static const QString kNoStaff;          // "请选择职工！"
    static const QString kNoRecord;         // "已经没有记录了！"

    explicit LandAllocation(db::Connection& connection);

    // "选择土地/单株编号：": rowkey (hidden), 所属单位, 土地编号, 面积, 土壤性质; in the order stored.
    db::Selection plots() const;
    // "选择职工：": rowkey (hidden), ID, 姓名, 所属部门, 所属单位 of the staff with a name.
    db::Selection staff() const;
    // "已指定责任人的土地或单株": rowkey (hidden), 所属单位, 土地编号, 面积, 职工编号, 姓名.
    db::Selection allocations() const;

    // "确定分配": the plot row picked to the staff row picked. Refused when either is not chosen or
    // gone, or changed since it was picked (db::rowChangedText()), or when the plot's unit and
    // identifier are allocated already.
    db::Outcome allocate(const std::optional<db::PickedRow>& plot, const std::optional<db::PickedRow>& staff);
    // "删除": the picked allocation row, refused when it changed since it was picked, is gone or has
    // no identifier.
    db::Outcome remove(const std::optional<db::PickedRow>& allocation);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::land
