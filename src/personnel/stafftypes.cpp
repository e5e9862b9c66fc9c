/*
 * Reads and edits the staff-type table rylx on one connection. list gives a selection for a grid,
 * and names gives a plain list ordered by row key. add and remove each run in their own
 * transaction and answer with an Outcome carrying one of the three fixed refusal texts.
 */
#include "personnel/stafftypes.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/pickedrow.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

namespace cropdesk::personnel {

const QString StaffTypes::kExists = QStringLiteral("要增加的类型已经存在，请重新输入'职工类型'！");
const QString StaffTypes::kEmpty = QStringLiteral("请输入职工类型！");
const QString StaffTypes::kNotSelected = QStringLiteral("请选择一条记录了！");

StaffTypes::StaffTypes(db::Connection& connection) : m_connection(connection) {}

db::Selection StaffTypes::list() const
{
    // The row key is selected as the first column, and its alias is passed along with the SQL and
    // the empty parameter list.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", 人员类型 FROM rylx"),
            {},
            db::Dialect::rowKeyAlias()};
}

QStringList StaffTypes::names() const
{
    db::Query query(m_connection,
                    QStringLiteral("SELECT 人员类型 FROM rylx ORDER BY ") + db::Dialect::rowKey());
    query.exec();
    QStringList names;
    while (query.next())
        names << db::readText(query.value(0));
    return names;
}

db::Outcome StaffTypes::add(const QString& text)
{
    const QString type = text.trimmed();
    // Before the look-up: a text PostgreSQL cannot take fails as a statement otherwise.
    schema::checkWidth(QStringLiteral("rylx"), QStringLiteral("人员类型"), type, QStringLiteral("职工类型"));
    db::Transaction transaction(m_connection);
    // Stored types carry no blanks at their ends, so trailing blanks never make a new type.
    const QVariant found = db::scalar(
        m_connection, QStringLiteral("SELECT count(*) FROM rylx WHERE trim(人员类型) = ?"), {type});
    // An empty text reaches this test first: it is refused as a duplicate when a stored type trims
    // to nothing, and otherwise as empty below.
    if (found.toLongLong() > 0)
        return db::Outcome::refused(kExists);
    if (type.isEmpty())
        return db::Outcome::refused(kEmpty);
    db::execute(m_connection, QStringLiteral("INSERT INTO rylx (人员类型) VALUES (?)"), {type});
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome StaffTypes::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    // The picked row is checked against the table before deletion; any refusal text the check
    // gives is returned unchanged.
    if (const auto refusal = db::pickedRefusal(m_connection, QStringLiteral("rylx"), row, kNotSelected))
        return db::Outcome::refused(*refusal);
    // A row whose type is blank is never deleted; then no row is affected and the answer is
    // kNotSelected.
    db::Query erase(m_connection, QStringLiteral("DELETE FROM rylx WHERE ") + db::Dialect::rowKey() +
                                      QStringLiteral(" = ? AND trim(COALESCE(人员类型, '')) <> ''"));
    erase.bind(row.key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kNotSelected);
    transaction.commit();
    return db::Outcome::finished();
}

} // namespace cropdesk::personnel
