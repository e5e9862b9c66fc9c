#pragma once

#include "core/session.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QString>

namespace cropdesk::core {

// Units, departments and their permission flags (bm), as the permission window keeps them.
namespace Departments {

// Grid rows: rowkey, 单位名称, 部门名称, the six flags, 单位地址.
db::Selection list();

// Empty when accepted, else the message to show.
QString add(db::Connection& connection, const QString& department, const QString& unit, const QString& address);
// Refused while wage or staff records still name the unit and department. Both actions on the
// picked row are refused when it changed since it was picked (db::rowChangedText()).
QString remove(db::Connection& connection, const db::PickedRow& row);
QString saveFlags(db::Connection& connection, const db::PickedRow& row, const Permissions& flags);

} // namespace Departments

} // namespace cropdesk::core
