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

// The kinds of field work (table lggz) that work records and temporary workers' wages pick
// from. Names are stored trimmed and each only once.
class WorkTypes
{
public:
    static const QString kNameMissing; // "请输入工作种类！"
    static const QString kDuplicate;   // "已经有同名工作种类，请勿重复增加！"
    static const QString kNothingLeft; // "已经没有可删除的记录了！"

    explicit WorkTypes(db::Connection& connection);

    // rowkey (hidden), 工作; in the order stored.
    db::Selection list() const;

    // "新增". A name that is, trimmed, already present is refused; too long a name throws
    // db::InputError.
    db::Outcome add(const QString& name);
    // "删除" of the picked row, without a question; refused when the row changed since it was
    // picked (db::rowChangedText()), is gone or has no name.
    db::Outcome remove(const std::optional<db::PickedRow>& row);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::land
