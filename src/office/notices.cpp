/*
 * Stores and lists the notices in table tz. The two list methods return db::Selection queries
 * keyed by the hidden row key, and content reads one notice's text. publish and withdraw each
 * write inside a db::Transaction that is committed only when the write goes through. Titles are
 * trimmed before storing, while content is kept as typed.
 */
#include "office/notices.h"

#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

namespace cropdesk::office {

const QString Notices::kMissing = QStringLiteral("请输入通知的标题或内容！");
const QString Notices::kNothingChosen = QStringLiteral("没有选择要取消的通知或已经没有可以取消的通知了！");

Notices::Notices(db::Connection& connection) : m_connection(connection) {}

db::Selection Notices::all() const
{
    return {QStringLiteral("SELECT ") + db::Dialect::rowKey() +
                QStringLiteral(" AS rowkey, 时间, 标题, 内容 FROM tz"),
            {},
            db::Dialect::rowKey()};
}

db::Selection Notices::published(const QDate& from, const QDate& to) const
{
    // Both bounds use >= and <=, so a notice dated exactly `from` or `to` is listed. When `from`
    // is after `to`, the list is empty.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKey() +
                QStringLiteral(" AS rowkey, 时间, 标题 FROM tz WHERE 时间 >= ? AND 时间 <= ?"),
            {db::dateValue(from), db::dateValue(to)},
            db::Dialect::rowKey()};
}

QString Notices::content(qint64 rowKey) const
{
    // The text keeps its line breaks and blanks as published.
    const QVariant text = db::scalar(m_connection,
                                     QStringLiteral("SELECT 内容 FROM tz WHERE ") + db::Dialect::rowKey() +
                                         QStringLiteral(" = ?"),
                                     {rowKey});
    // A NULL result reads as an empty string.
    return text.isNull() ? QString() : text.toString();
}

db::Outcome Notices::publish(const QString& title, const QString& content, const QDate& day)
{
    const QString trimmedTitle = title.trimmed();
    // Blankness is tested on trimmed text, but the content is then stored untrimmed, which keeps
    // its leading spaces and line breaks.
    if (content.trimmed().isEmpty() || trimmedTitle.isEmpty())
        return db::Outcome::refused(kMissing);
    schema::checkWidth(QStringLiteral("tz"), QStringLiteral("标题"), trimmedTitle, QStringLiteral("标题"));
    // The width error for content names the field 通知内容 rather than the column name 内容.
    schema::checkWidth(QStringLiteral("tz"), QStringLiteral("内容"), content, QStringLiteral("通知内容"));

    db::Transaction transaction(m_connection);
    db::execute(m_connection, QStringLiteral("INSERT INTO tz (时间, 标题, 内容) VALUES (?, ?, ?)"),
                {db::dateValue(day), trimmedTitle, content});
    transaction.commit();
    return {};
}

db::Outcome Notices::withdraw(const std::optional<db::PickedRow>& row)
{
    if (!row)
        return db::Outcome::refused(kNothingChosen);
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("tz"), *row, kNothingChosen))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection, QStringLiteral("DELETE FROM tz WHERE ") + db::Dialect::rowKey() +
                                      QStringLiteral(" = ? AND trim(COALESCE(标题, '')) <> ''"));
    erase.bind(row->key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kNothingChosen);
    transaction.commit();
    return {};
}

} // namespace cropdesk::office
