/*
 * Stores customers in the kh table and keeps the two type lists in khlx and dwlx. Every customer
 * statement is built from the column table in fields(), so column lists, bound values, loaded
 * values and checks all line up by position. TypeList serves both type tables, using the table and
 * column given to its constructor; Customers owns one TypeList for each. Writes run inside a
 * db::Transaction that is committed only at the end, so a refusal returned earlier or an exception
 * leaves it uncommitted. Before a change or a deletion, the picked grid row is checked again with
 * db::pickedRefusal inside the same transaction.
 */
#include "sales/customers.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QRegularExpression>
#include <QVariantList>

namespace cropdesk::sales {

const QString TypeList::kExists = QStringLiteral("要增加的类型已经存在，请重新输入！");
const QString TypeList::kNotSelected = QStringLiteral("请选择一条记录了！");
const QString Customers::kMissing = QStringLiteral("请输入客户信息！");
const QString Customers::kNotSelected = QStringLiteral("请选择客户信息！");
const QString Customers::kNoRecord = QStringLiteral("已经没有记录了！");

namespace {

const QString kTable = QStringLiteral("kh");

// Each column of kh with the caption of its entry field and what that field accepts.
struct Field
{
    QString column;
    QString caption;
    // Pointer to the Customer member that holds this column's text, so a single loop can read,
    // write and check every field.
    QString Customer::*member;
    QString allowed = {}; // a pattern of the characters the field takes, or empty for any
    int limit = 0;        // fewer characters than the column holds, or 0
};

const QList<Field>& fields()
{
    static const QString digits = QStringLiteral("[0-9]*");
    // This order is the column order of every SELECT, INSERT and UPDATE of kh here, and of the
    // values bound to them. It differs from the order in which Customer declares its members
    // (phone comes sixth there, seventh here), so the struct's order cannot stand in for it.
    static const QList<Field> all = {
        {QStringLiteral("姓名"), QStringLiteral("姓名"), &Customer::name},
        {QStringLiteral("性别"), QStringLiteral("性别"), &Customer::sex, {}, 2},
        {QStringLiteral("年龄"), QStringLiteral("年龄"), &Customer::age, digits, 3},
        {QStringLiteral("职务"), QStringLiteral("职务"), &Customer::post},
        {QStringLiteral("单位"), QStringLiteral("单位名称"), &Customer::company},
        {QStringLiteral("求购信息"), QStringLiteral("求购信息"), &Customer::wanted},
        {QStringLiteral("电话"), QStringLiteral("固定电话"), &Customer::phone, QStringLiteral("[0-9-]*")},
        {QStringLiteral("手机"), QStringLiteral("手机"), &Customer::mobile, digits},
        {QStringLiteral("地址"), QStringLiteral("联系地址"), &Customer::address},
        {QStringLiteral("客户类型"), QStringLiteral("客户类型"), &Customer::customerType},
        {QStringLiteral("QQ"), QStringLiteral("QQ"), &Customer::qq},
        {QStringLiteral("单位类型"), QStringLiteral("单位类型"), &Customer::companyType},
        {QStringLiteral("电子邮件"), QStringLiteral("电子邮件"), &Customer::email},
        {QStringLiteral("邮编"), QStringLiteral("邮编"), &Customer::postcode, digits},
        {QStringLiteral("爱好"), QStringLiteral("爱好"), &Customer::hobby},
    };
    return all;
}

// Quoted: PostgreSQL would fold the unquoted QQ to qq, a column kh does not have.
QString quoted(const QString& column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

QString columnList()
{
    QStringList columns;
    for (const Field& field : fields())
        columns << quoted(field.column);
    return columns.join(QStringLiteral(", "));
}

QVariantList trimmedValues(const Customer& customer)
{
    QVariantList values;
    // Trimmed values in fields() order, matching columnList() position by position.
    for (const Field& field : fields())
        values << (customer.*field.member).trimmed();
    return values;
}

// The window's fields already filter keys; a value that arrives otherwise is refused as well.
void checkFields(const Customer& customer)
{
    for (const Field& field : fields()) {
        const QString value = (customer.*field.member).trimmed();
        // anchoredPattern requires the whole trimmed value to match, so an age of "12a" is refused
        // even though "12" matches a prefix. An empty value passes, since every pattern ends in *.
        if (!field.allowed.isEmpty() &&
            !QRegularExpression(QRegularExpression::anchoredPattern(field.allowed)).match(value).hasMatch())
            throw db::InputError(db::notANumberMessage(field.caption, value));
        // The checks run in this order: allowed characters, the field's own smaller limit, then
        // the column's width from the schema. All three use the entry field's caption, and since
        // they run before any transaction opens, a failure writes nothing.
        if (field.limit > 0)
            db::checkTextWidth(field.caption, value, field.limit);
        schema::checkWidth(kTable, field.column, value, field.caption);
    }
}

bool incomplete(const Customer& customer)
{
    // Only the name and the customer type are required; a value that is blank after trimming
    // counts as missing.
    return customer.name.trimmed().isEmpty() || customer.customerType.trimmed().isEmpty();
}

} // namespace

TypeList::TypeList(db::Connection& connection, QString table, QString column, QString empty)
    : m_connection(connection), m_table(std::move(table)), m_column(std::move(column)),
      m_empty(std::move(empty))
{
}

db::Selection TypeList::list() const
{
    // The row key comes first and is also the ordering alias, so the grid lists types in the order
    // they were stored.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") + m_column +
                QStringLiteral(" FROM ") + m_table,
            {},
            db::Dialect::rowKeyAlias()};
}

QStringList TypeList::names() const
{
    // Grouping on the trimmed text merges types that differ only in surrounding blanks. Ordering
    // by each group's smallest row key keeps the place where the type first appeared.
    return db::distinctTexts(
        m_connection, QStringLiteral("SELECT trim(") + m_column + QStringLiteral(") FROM ") + m_table +
                          QStringLiteral(" GROUP BY trim(") + m_column + QStringLiteral(") ORDER BY min(") +
                          db::Dialect::rowKey() + QLatin1Char(')'));
}

db::Outcome TypeList::add(const QString& text)
{
    const QString type = text.trimmed();
    // Before the look-up: a text PostgreSQL cannot take fails as a statement otherwise.
    schema::checkWidth(m_table, m_column, type, m_column);
    db::Transaction transaction(m_connection);
    // Two workstations adding the same type at once would both find it missing.
    m_connection.dialect().lockKeyInTransaction(m_connection, m_table);
    const QVariant found = db::scalar(m_connection,
                                      QStringLiteral("SELECT count(*) FROM ") + m_table +
                                          QStringLiteral(" WHERE trim(") + m_column + QStringLiteral(") = ?"),
                                      {type});
    // The existence count runs before the emptiness test, so a blank text is refused as existing
    // when a blank type is already stored, and as empty otherwise.
    if (found.toLongLong() > 0)
        return db::Outcome::refused(kExists);
    if (type.isEmpty())
        return db::Outcome::refused(m_empty);
    db::execute(m_connection,
                QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + m_column +
                    QStringLiteral(") VALUES (?)"),
                {type});
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome TypeList::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    // The picked row is checked inside the transaction; if it has changed or is gone, the refusal
    // message from pickedRefusal is returned in place of kNotSelected.
    if (const auto refusal = db::pickedRefusal(m_connection, m_table, row, kNotSelected))
        return db::Outcome::refused(*refusal);
    // The extra condition keeps rows whose type is null or blank; for such a row nothing is
    // deleted and the zero count below refuses the call.
    db::Query erase(m_connection, QStringLiteral("DELETE FROM ") + m_table + db::Dialect::whereRowKey() +
                                      QStringLiteral(" AND trim(COALESCE(") + m_column +
                                      QStringLiteral(", '')) <> ''"));
    erase.bind(row.key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kNotSelected);
    transaction.commit();
    return db::Outcome::finished();
}

Customers::Customers(db::Connection& connection)
    : m_connection(connection),
      m_customerTypes(connection, QStringLiteral("khlx"), QStringLiteral("客户类型"),
                      QStringLiteral("请输入客户类型！")),
      m_companyTypes(connection, QStringLiteral("dwlx"), QStringLiteral("单位类型"),
                     QStringLiteral("请输入单位类型！"))
{
}

db::Selection Customers::list(const CustomerFilter& filter) const
{
    const QString select = QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                           columnList() + QStringLiteral(" FROM ") + kTable;
    // An empty value matches only customers without one.
    const QString customerType = QStringLiteral("COALESCE(客户类型, '') = ?");
    const QString companyType = QStringLiteral("COALESCE(单位类型, '') = ?");
    const QString order = db::Dialect::rowKeyAlias();
    // Each filtered case returns its own selection; All breaks out and falls to the unfiltered
    // selection after the switch.
    switch (filter.by) {
    case CustomerFilter::By::All:
        break;
    case CustomerFilter::By::CustomerType:
        return {select + QStringLiteral(" WHERE ") + customerType, {filter.customerType.trimmed()}, order};
    case CustomerFilter::By::CompanyType:
        return {select + QStringLiteral(" WHERE ") + companyType, {filter.companyType.trimmed()}, order};
    case CustomerFilter::By::Both:
        // For Both, the company type is bound first, matching the order of the two placeholders in
        // the WHERE clause.
        return {select + QStringLiteral(" WHERE ") + companyType + QStringLiteral(" AND ") + customerType,
                {filter.companyType.trimmed(), filter.customerType.trimmed()},
                order};
    }
    return {select, {}, order};
}

std::optional<Customer> Customers::at(qint64 rowKey) const
{
    // The row key is left out of the columns, so value i belongs to fields()[i] starting at 0.
    db::Query query(m_connection,
                    QStringLiteral("SELECT ") + columnList() + QStringLiteral(" FROM ") + kTable + db::Dialect::whereRowKey());
    query.bind(rowKey).exec();
    if (!query.next())
        return std::nullopt;
    Customer customer;
    for (int i = 0; i < fields().size(); ++i)
        customer.*fields().at(i).member = db::readText(query.value(i));
    return customer;
}

db::Selection Customers::sales(const QString& customerType, const QString& name) const
{
    // The columns of xs come from its schema description and follow the row key. Both arguments
    // are trimmed before binding, but the stored columns are compared without trimming.
    return {QStringLiteral("SELECT ") + db::Dialect::rowKeyColumn() + QStringLiteral(", ") +
                schema::table(QStringLiteral("xs")).columnNames().join(QStringLiteral(", ")) +
                QStringLiteral(" FROM xs WHERE 客户类型 = ? AND 客户名称 = ?"),
            {customerType.trimmed(), name.trimmed()},
            db::Dialect::rowKeyAlias()};
}

db::Outcome Customers::add(const Customer& customer)
{
    if (incomplete(customer))
        return db::Outcome::refused(kMissing);
    checkFields(customer);
    db::Transaction transaction(m_connection);
    // Fifteen placeholders, one for each entry of fields(), in the same order as columnList() and
    // trimmedValues().
    db::execute(m_connection,
                QStringLiteral("INSERT INTO kh (") + columnList() +
                    QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                trimmedValues(customer));
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome Customers::change(const db::PickedRow& row, const Customer& customer)
{
    if (incomplete(customer))
        return db::Outcome::refused(kNotSelected);
    checkFields(customer);
    QStringList assignments;
    for (const Field& field : fields())
        assignments << quoted(field.column) + QStringLiteral(" = ?");
    QVariantList params = trimmedValues(customer);
    // The row key is bound last, for the WHERE placeholder that follows the fifteen assignments.
    params << row.key;

    db::Transaction transaction(m_connection);
    // The row is checked again only after the field checks, but inside the transaction that makes
    // the update, so a row changed since it was picked is refused and not overwritten.
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row, kNotSelected))
        return db::Outcome::refused(*refusal);
    db::Query update(m_connection,
                     QStringLiteral("UPDATE kh SET ") + assignments.join(QStringLiteral(", ")) + db::Dialect::whereRowKey());
    update.bindAll(params).exec();
    // No row updated means the row was gone by the time the update ran, and the call is refused.
    if (update.rowsAffected() == 0)
        return db::Outcome::refused(kNotSelected);
    transaction.commit();
    return db::Outcome::finished();
}

db::Outcome Customers::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row, kNoRecord))
        return db::Outcome::refused(*refusal);
    // A row whose name is null or blank is left in place, and the zero count that follows refuses
    // the call with kNoRecord.
    db::Query erase(m_connection, QStringLiteral("DELETE FROM kh") + db::Dialect::whereRowKey() +
                                      QStringLiteral(" AND trim(COALESCE(姓名, '')) <> ''"));
    erase.bind(row.key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kNoRecord);
    transaction.commit();
    return db::Outcome::finished();
}

QString Customers::rangeText(const QString& companyType, const QString& customerType)
{
    // Both texts are trimmed, so a blank filter counts as empty. For example, an empty company
    // type with customer type "A" gives only the customer-type text. When both are set, the
    // company type comes first and the customer type follows after four spaces.
    const QString company = companyType.trimmed();
    const QString customer = customerType.trimmed();
    if (company.isEmpty() && customer.isEmpty())
        return QStringLiteral("所有客户");
    if (customer.isEmpty())
        return QStringLiteral("单位类型：") + company;
    if (company.isEmpty())
        return QStringLiteral("客户类型：") + customer;
    return QStringLiteral("单位类型：") + company + QStringLiteral("    客户类型：") + customer;
}

} // namespace cropdesk::sales
