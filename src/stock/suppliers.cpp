/*
 * Keeps the supplier register in table gys: it lists the rows for a grid, reads one supplier by
 * row key, lists the distinct names, and adds, rewrites or deletes rows. A single static field
 * table ties each column to its entry caption and to the Supplier member it fills. The column
 * list, the INSERT and UPDATE placeholders, the values bound and the read-back therefore all
 * follow one order. Each write runs its checks first, then opens a db::Transaction and commits
 * only when the statement took effect. change and remove first ask db::pickedRefusal whether the
 * picked row still matches what the grid showed.
 */
#include "stock/suppliers.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "schema/tables.h"

#include <QVariantList>

namespace cropdesk::stock {

const QString Suppliers::kNameMissing = QStringLiteral("请输入新供应商信息！");
const QString Suppliers::kNotSelected = QStringLiteral("请选择供应商信息！");
const QString Suppliers::kEmptyRow = QStringLiteral("数据为空！");

namespace {

// Passed to schema::checkWidth and db::pickedRefusal, while several SQL strings below spell gys
// directly, so a rename must touch both.
const QString kTable = QStringLiteral("gys");

// Columns in table order, with the captions of their entry fields.
struct Field
{
    QString column;
    QString caption;
    // A pointer to member, so one loop can read or set the Supplier field of any column.
    QString Supplier::*member;
};

const QList<Field>& fields()
{
    // Built once, on first call. The order must match the nine ? placeholders in add and the value
    // indexes read in at, so adding a field here also means adding a placeholder there.
    static const QList<Field> all = {
        {QStringLiteral("名称"), QStringLiteral("供应商名称"), &Supplier::name},
        {QStringLiteral("地址"), QStringLiteral("供应商地址"), &Supplier::address},
        {QStringLiteral("联系人"), QStringLiteral("联系人"), &Supplier::contact},
        {QStringLiteral("电话"), QStringLiteral("联系电话"), &Supplier::phone},
        {QStringLiteral("传真"), QStringLiteral("传真"), &Supplier::fax},
        {QStringLiteral("邮编"), QStringLiteral("邮政编码"), &Supplier::postcode},
        {QStringLiteral("开户银行"), QStringLiteral("开户银行"), &Supplier::bank},
        {QStringLiteral("银行账号"), QStringLiteral("银行账号"), &Supplier::account},
        {QStringLiteral("备注"), QStringLiteral("备注"), &Supplier::note},
    };
    return all;
}

QString columnList()
{
    QStringList columns;
    for (const Field& field : fields())
        columns << field.column;
    return columns.join(QStringLiteral(", "));
}

// Returns the values in field order, each trimmed, so stored texts carry no outer spaces; change
// appends the row key after these nine.
QVariantList trimmedValues(const Supplier& supplier)
{
    QVariantList values;
    for (const Field& field : fields())
        values << (supplier.*field.member).trimmed();
    return values;
}

} // namespace

Suppliers::Suppliers(db::Connection& connection) : m_connection(connection) {}

// A column not in the table is returned unchanged, as its own caption.
QString Suppliers::caption(const QString& column)
{
    for (const Field& field : fields()) {
        if (field.column == column)
            return field.caption;
    }
    return column;
}

// Measures the trimmed text, which is what gets stored, so spaces typed around a value do not
// count against the column width.
void Suppliers::checkWidths(const Supplier& supplier)
{
    for (const Field& field : fields())
        schema::checkWidth(kTable, field.column, (supplier.*field.member).trimmed(), field.caption);
}

db::Selection Suppliers::list() const
{
    return {QStringLiteral("SELECT ") + db::Dialect::rowKey() + QStringLiteral(" AS rowkey, ") +
                columnList() + QStringLiteral(" FROM ") + kTable,
            {},
            db::Dialect::rowKey()};
}

std::optional<Supplier> Suppliers::at(qint64 rowKey) const
{
    db::Query query(m_connection,
                    QStringLiteral("SELECT ") + columnList() + QStringLiteral(" FROM ") + kTable + db::Dialect::whereRowKey());
    query.bind(rowKey).exec();
    if (!query.next())
        return std::nullopt;
    Supplier supplier;
    // Value i goes to the member of field i; this holds because columnList names the columns in
    // that same order.
    for (int i = 0; i < fields().size(); ++i)
        supplier.*fields().at(i).member = db::readText(query.value(i));
    return supplier;
}

QStringList Suppliers::names() const
{
    // Grouping on the trimmed name merges names that differ only by outer spaces, and min(row key)
    // puts each name where it was first stored.
    return db::distinctTexts(m_connection,
                             QStringLiteral("SELECT trim(名称) FROM gys GROUP BY trim(名称) ORDER BY min(") +
                                 db::Dialect::rowKey() + QLatin1Char(')'));
}

db::Outcome Suppliers::add(const Supplier& supplier, std::optional<qint64> currentRow, qint64* added)
{
    const QString name = supplier.name.trimmed();
    if (name.isEmpty())
        return db::Outcome::refused(kNameMissing);

    db::Transaction transaction(m_connection);
    // Only the row the user is looking at guards against a repeat: the register allows two
    // suppliers of one name, and this catches the common slip of pressing "添加" twice.
    if (currentRow) {
        const QVariant current =
            db::scalar(m_connection, QStringLiteral("SELECT 名称 FROM gys") + db::Dialect::whereRowKey(), {*currentRow});
        // The stored name is compared as stored against the trimmed input; a null result skips the
        // check.
        if (!current.isNull() && current.toString() == name)
            return db::Outcome::refused(kNameMissing);
    }
    // Too long a text is a failure of storing, after the two checks of the fields.
    checkWidths(supplier);
    // RETURNING yields the new row key in the same statement, so no second query is needed to find
    // it.
    const qint64 key = db::scalar(m_connection,
                                  QStringLiteral("INSERT INTO gys (") + columnList() +
                                      QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ") +
                                      db::Dialect::rowKey(),
                                  trimmedValues(supplier))
                           .toLongLong();
    transaction.commit();
    if (added)
        *added = key;
    return {};
}

db::Outcome Suppliers::change(const db::PickedRow& row, const Supplier& supplier)
{
    // An empty name is refused with the same text as a stale pick. The width check after it can
    // throw before any transaction opens.
    if (supplier.name.trimmed().isEmpty())
        return db::Outcome::refused(kNotSelected);
    checkWidths(supplier);

    QStringList assignments;
    for (const Field& field : fields())
        assignments << field.column + QStringLiteral(" = ?");
    QVariantList params = trimmedValues(supplier);
    // The row key goes last because the WHERE placeholder follows the nine SET placeholders.
    params << row.key;

    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row, kNotSelected))
        return db::Outcome::refused(*refusal);
    db::Query update(m_connection,
                     QStringLiteral("UPDATE gys SET ") + assignments.join(QStringLiteral(", ")) + db::Dialect::whereRowKey());
    update.bindAll(params).exec();
    if (update.rowsAffected() == 0)
        return db::Outcome::refused(kNotSelected);
    transaction.commit();
    return {};
}

db::Outcome Suppliers::remove(const db::PickedRow& row)
{
    db::Transaction transaction(m_connection);
    if (const auto refusal = db::pickedRefusal(m_connection, kTable, row, kEmptyRow))
        return db::Outcome::refused(*refusal);
    // The extra condition leaves a row with an empty or NULL name in place; that counts as no row
    // affected and is refused with kEmptyRow.
    db::Query erase(m_connection, QStringLiteral("DELETE FROM gys") + db::Dialect::whereRowKey() +
                                      QStringLiteral(" AND trim(COALESCE(名称, '')) <> ''"));
    erase.bind(row.key).exec();
    if (erase.rowsAffected() == 0)
        return db::Outcome::refused(kEmptyRow);
    transaction.commit();
    return {};
}

} // namespace cropdesk::stock
