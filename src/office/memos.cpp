/*
 * Keeps one user's memos in table bwl. The list methods return db::Selection queries, at reads a
 * single row, and record, change and remove each write inside a db::Transaction that is committed
 * only on success. Every per-row statement appends mine(), which matches both the row key and the
 * trimmed user, so another user's row key matches nothing.
 */
#include "office/memos.h"

#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

namespace cropdesk::office {

const QString Memos::kMissing = QStringLiteral("请填写备忘录相关信息！");
const QString Memos::kDuplicate = QStringLiteral("已经添加了相同内容，请勿重复添加！");
const QString Memos::kNone = QStringLiteral("已经没有记录了！");

namespace {

// Whitespace-only text counts as blank, so a title of three spaces is refused just like an empty
// one.
bool blank(const QString& title, const QString& content)
{
    return content.trimmed().isEmpty() || title.trimmed().isEmpty();
}

} // namespace

// The user name is trimmed once here, so every query binds the same trimmed name.
Memos::Memos(db::Connection& connection, QString user)
    : m_connection(connection), m_user(std::move(user).trimmed())
{
}

QString Memos::mine() const
{
    // Callers bind the row key first and the user second, after any placeholders that come earlier
    // in their statement.
    return db::Dialect::rowKey() + QStringLiteral(" = ? AND 人员 = ?");
}

db::Selection Memos::all() const
{
    return {QStringLiteral("SELECT ") + db::Dialect::rowKey() +
                QStringLiteral(" AS rowkey, 标题 FROM bwl WHERE 人员 = ?"),
            {m_user},
            db::Dialect::rowKey()};
}

db::Selection Memos::onDay(const QDate& day) const
{
    return {QStringLiteral("SELECT ") + db::Dialect::rowKey() +
                QStringLiteral(" AS rowkey, 标题 FROM bwl WHERE 人员 = ? AND 日期 = ?"),
            {m_user, db::dateValue(day)},
            db::Dialect::rowKey()};
}

std::optional<Memo> Memos::at(qint64 rowKey) const
{
    db::Query query(m_connection, QStringLiteral("SELECT 标题, 内容, 日期 FROM bwl WHERE ") + mine());
    query.bind(rowKey).bind(m_user).exec();
    if (!query.next())
        return std::nullopt;
    // A NULL content reads as an empty string, while the title and date go through the db read
    // helpers.
    return Memo{db::readText(query.value(0)), query.value(1).isNull() ? QString() : query.value(1).toString(),
                db::readDate(query.value(2))};
}

void Memos::checkWidths(const QString& title, const QString& content)
{
    // The title is measured trimmed because that is the form stored, and the content is measured
    // as typed.
    schema::checkWidth(QStringLiteral("bwl"), QStringLiteral("标题"), title.trimmed(),
                       QStringLiteral("标题"));
    schema::checkWidth(QStringLiteral("bwl"), QStringLiteral("内容"), content, QStringLiteral("内容"));
}

db::Outcome Memos::record(const QString& title, const QString& content, const QDate& day)
{
    if (blank(title, content))
        return db::Outcome::refused(kMissing);
    checkWidths(title, content);

    db::Transaction transaction(m_connection);
    // One value list serves both the duplicate count and the insert, so the stored row is exactly
    // what was compared: trimmed title, untrimmed content, day and user. A duplicate returns
    // before commit.
    const QVariantList values = {title.trimmed(), content, db::dateValue(day), m_user};
    const QVariant same = db::scalar(
        m_connection,
        QStringLiteral("SELECT count(*) FROM bwl WHERE 标题 = ? AND 内容 = ? AND 日期 = ? AND 人员 = ?"),
        values);
    if (same.toLongLong() > 0)
        return db::Outcome::refused(kDuplicate);
    db::execute(m_connection, QStringLiteral("INSERT INTO bwl (标题, 内容, 日期, 人员) VALUES (?, ?, ?, ?)"),
                values);
    transaction.commit();
    return {};
}

db::Outcome Memos::change(const std::optional<db::PickedRow>& row, const QString& title, const QString& content)
{
    // Blank fields are checked before the pick, so empty input reports kMissing even when no row
    // is picked.
    if (blank(title, content))
        return db::Outcome::refused(kMissing);
    if (!row)
        return db::Outcome::refused(kNone);
    checkWidths(title, content);

    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("bwl"), *row, kNone))
        return db::Outcome::refused(*refusal);
    db::Query update(m_connection, QStringLiteral("UPDATE bwl SET 标题 = ?, 内容 = ? WHERE ") + mine());
    update.bind(title.trimmed()).bind(content).bind(row->key).bind(m_user).exec();
    // Zero updated rows, for example a key held by another user, are reported as kNone and nothing
    // is committed.
    if (update.rowsAffected() == 0)
        return db::Outcome::refused(kNone);
    transaction.commit();
    return {};
}

db::Outcome Memos::remove(const std::optional<db::PickedRow>& row)
{
    if (!row)
        return db::Outcome::refused(kNone);
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("bwl"), *row, kNone))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection, QStringLiteral("DELETE FROM bwl WHERE ") + mine() +
                                      QStringLiteral(" AND trim(COALESCE(标题, '')) <> ''"));
    erase.bind(row->key).bind(m_user).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kNone);
    transaction.commit();
    return {};
}

} // namespace cropdesk::office
