#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::personnel {

// The list of staff types (table rylx), the source of every staff-type pick list. Staff and wage
// records keep a copy of the text, so adding or deleting a type never touches them.
class StaffTypes
{
public:
    static const QString kExists;      // "要增加的类型已经存在，请重新输入'职工类型'！"
    static const QString kEmpty;       // "请输入职工类型！"
    static const QString kNotSelected; // "请选择一条记录了！"

    explicit StaffTypes(db::Connection& connection);

    // Columns: rowkey (hidden), 人员类型; in the order they were stored.
    db::Selection list() const;
    // The types in the order they were stored.
    QStringList names() const;

    // "新增". A type equal to a stored one apart from surrounding blanks is refused as a
    // duplicate (checked before the emptiness test); a blank text is refused as empty.
    db::Outcome add(const QString& text);
    // "删除" of the picked row, without a question; refused when the row changed since it was
    // picked, is gone or is empty.
    db::Outcome remove(const db::PickedRow& row);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::personnel
