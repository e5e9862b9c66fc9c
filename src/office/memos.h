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

// One memo as the window shows it.
struct Memo
{
    QString title;   // 标题
    QString content; // 内容
    QDate day;       // 日期
};

// The personal memos of one user (table bwl, column 人员). Every list, change and deletion is
// limited to that user and addresses rows by the hidden row key, so two users (or two days)
// holding identical memos never touch each other's.
class Memos
{
public:
    static const QString kMissing;   // "请填写备忘录相关信息！"
    static const QString kDuplicate; // "已经添加了相同内容，请勿重复添加！"
    static const QString kNone;      // "已经没有记录了！"

    Memos(db::Connection& connection, QString user);

    // Columns: rowkey (hidden), 标题; in the order recorded.
    db::Selection all() const;
    db::Selection onDay(const QDate& day) const;
    // The user's memo of that row, or nothing when it is gone or another user's.
    std::optional<Memo> at(qint64 rowKey) const;

    // "记录": refused when the title or content is blank, or when the user already holds the
    // same title and content on that day. Too-long texts throw db::InputError naming the field.
    db::Outcome record(const QString& title, const QString& content, const QDate& day);
    // "修改": rewrites the title and content of exactly the picked memo of the user, while it is as
    // picked.
    db::Outcome change(const std::optional<db::PickedRow>& row, const QString& title, const QString& content);
    // "删除" of the picked memo, without a question.
    db::Outcome remove(const std::optional<db::PickedRow>& row);

private:
    static void checkWidths(const QString& title, const QString& content);
    QString mine() const;

    db::Connection& m_connection;
    QString m_user;
};

} // namespace cropdesk::office
