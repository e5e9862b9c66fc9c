#pragma once

#include "db/outcome.h"
#include "db/pickedrow.h"
#include "db/selection.h"

#include <QDate>
#include <QString>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::office {

// The notices to every user of the account set (table tz). Notices have no key of their own,
// so rows are addressed by the hidden row key: withdrawing one of two identical notices leaves
// the other.
class Notices
{
public:
    static const QString kMissing; // "请输入通知的标题或内容！"
    static const QString kNothingChosen; // "没有选择要取消的通知或已经没有可以取消的通知了！"

    explicit Notices(db::Connection& connection);

    // Every notice in the order published. Columns: rowkey (hidden), 时间, 标题, 内容.
    db::Selection all() const;
    // The notices published from `from` to `to`, both days included. Columns: rowkey, 时间, 标题.
    db::Selection published(const QDate& from, const QDate& to) const;
    // The text of that notice; empty when it is gone.
    QString content(qint64 rowKey) const;

    // "发通知": stores the notice dated `day`. Refused when the title or the content is blank;
    // a title or content longer than its column throws db::InputError naming the field.
    db::Outcome publish(const QString& title, const QString& content, const QDate& day);
    // "取消通知": deletes exactly the picked row, without a question. Refused when there is no row,
    // the row has no title, or it changed since it was picked.
    db::Outcome withdraw(const std::optional<db::PickedRow>& row);

private:
    db::Connection& m_connection;
};

} // namespace cropdesk::office
