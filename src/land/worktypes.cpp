/*
 * Keeps the work-type names of table lggz through one borrowed db::Connection. list() only builds
 * a db::Selection of row key and name. add() and remove() each run their check and their change
 * inside one db::Transaction and commit only on success. A refusal returns a db::Outcome carrying
 * one of the three message constants and leaves the transaction uncommitted.
 */
#include "land/worktypes.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/tables.h"

namespace cropdesk::land {

const QString WorkTypes::kNameMissing = QStringLiteral("请输入工作种类！");
const QString WorkTypes::kDuplicate = QStringLiteral("已经有同名工作种类，请勿重复增加！");
const QString WorkTypes::kNothingLeft = QStringLiteral("已经没有可删除的记录了！");

namespace {
const QString kTable = QStringLiteral("lggz");
}

WorkTypes::WorkTypes(db::Connection& connection) : m_connection(connection) {}

db::Selection WorkTypes::list() const
{
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", 工作 FROM lggz"),
            {},
            db::Dialect::rowKey()};
}

db::Outcome WorkTypes::add(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return db::Outcome::refused(kNameMissing);
    // Checked before the transaction opens, so a name too wide for the column fails without
    // reaching the database.
    schema::checkWidth(kTable, QStringLiteral("工作"), name, QStringLiteral("名称"));

    db::Transaction transaction(m_connection);
    m_connection.dialect().lockKeyInTransaction(m_connection, kTable);
    // Rows stored by earlier versions may carry blanks; compare trimmed.
    if (db::scalar(m_connection, QStringLiteral("SELECT count(*) FROM lggz WHERE trim(工作) = ?"), {name})
            .toLongLong() > 0)
        return db::Outcome::refused(kDuplicate);
    db::execute(m_connection, QStringLiteral("INSERT INTO lggz (工作) VALUES (?)"), {name});
    transaction.commit();
    return {};
}

db::Outcome WorkTypes::remove(const std::optional<db::PickedRow>& row)
{
    if (!row)
        return db::Outcome::refused(kNothingLeft);
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, *row, kNothingLeft))
        return db::Outcome::refused(*refusal);
    db::Query erase(m_connection, QStringLiteral("DELETE FROM lggz WHERE ") + db::Dialect::rowKey() +
                                      QStringLiteral(" = ? AND trim(COALESCE(工作, '')) <> ''"));
    erase.bind(row->key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kNothingLeft);
    transaction.commit();
    return {};
}

} // namespace cropdesk::land
