/*
 * Keeps one running total per item in a table described by TotalsTable, and builds each SQL
 * statement from that table's column names. Adding and taking both lock the item for the
 * transaction, then find the item's first row by type, name and specification. Adding inserts that
 * row or raises it; taking deletes it, keeps it or lowers it. The placeholders from changeBy and
 * the list from changeValues must stay in the same order: quantity, then amount if the table keeps
 * one, then the row key.
 */
#include "stock/runningtotals.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace cropdesk::stock {

namespace {

// Type or specification may be NULL in rows written elsewhere; that counts as empty.
QString itemCondition(const TotalsTable& totals)
{
    // Binds type, name and spec in that order, so an empty type matches a row whose type is NULL
    // or ''.
    return QStringLiteral(" WHERE COALESCE(") + totals.typeColumn + QStringLiteral(", '') = ? AND ") +
           totals.nameColumn + QStringLiteral(" = ? AND COALESCE(") + totals.specColumn +
           QStringLiteral(", '') = ?");
}

QString firstRow(const TotalsTable& totals, const QString& columns)
{
    // When several rows match the item, ordering by the row key makes every caller act on the same
    // lowest-keyed row.
    const QString key = db::Dialect::rowKey();
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + totals.table +
           itemCondition(totals) + QStringLiteral(" ORDER BY ") + key + QStringLiteral(" LIMIT 1");
}

// The SET clause changing quantity and amount by `sign` ("+" or "-") the bound values.
QString changeBy(const TotalsTable& totals, const char* sign)
{
    // COALESCE lets a NULL quantity start from 0: with sign "+" and 5 bound, NULL becomes 5.
    QString set = totals.quantityColumn + QStringLiteral(" = COALESCE(") + totals.quantityColumn +
                  QStringLiteral(", 0) ") + QLatin1String(sign) + QStringLiteral(" ?");
    if (!totals.amountColumn.isEmpty())
        set += QStringLiteral(", ") + totals.amountColumn + QStringLiteral(" = ") +
               db::roundedToCents(QStringLiteral("COALESCE(") + totals.amountColumn +
                                  QStringLiteral(", 0) ") + QLatin1String(sign) + QStringLiteral(" ?"));
    return set;
}

QVariantList changeValues(const TotalsTable& totals, double quantity, double amount, const QVariant& key)
{
    return totals.amountColumn.isEmpty() ? QVariantList{quantity, key} : QVariantList{quantity, amount, key};
}

void lockItem(const db::Connection& connection, const TotalsTable& totals, const ItemKey& item)
{
    // The 0x1f separator keeps the parts apart, so name "ab" with spec "c" and name "a" with spec
    // "bc" lock different keys.
    const QChar separator(0x1f);
    connection.dialect().lockKeyInTransaction(connection, totals.table + separator + item.type + separator +
                                                              item.name + separator + item.spec);
}

} // namespace

bool nothingLeft(double total, double taken)
{
    // The tolerance is 1e-12 of the larger magnitude, with a floor of 1e-300. Example: 0.1 + 0.2
    // gives 0.30000000000000004; taking 0.3 leaves about 5.6e-17, which is below 3e-13, so nothing
    // is left.
    const double scale = std::max({std::abs(total), std::abs(taken), 1e-300});
    return std::abs(total - taken) <= scale * 1e-12;
}

void addToTotal(const db::Connection& connection, const TotalsTable& totals, const ItemKey& item,
                const QString& unit, double quantity, double amount)
{
    // The lock is taken before the lookup, so the existence check and the insert it leads to both
    // happen under one lock.
    lockItem(connection, totals, item);
    const QVariant first =
        db::scalar(connection, firstRow(totals, db::Dialect::rowKey()), {item.type, item.name, item.spec});
    if (first.isNull()) {
        const bool withAmount = !totals.amountColumn.isEmpty();
        QVariantList values{item.type, item.name, item.spec, unit, quantity};
        if (withAmount)
            values << amount;
        db::execute(connection,
                    QStringLiteral("INSERT INTO ") + totals.table + QStringLiteral(" (") + totals.typeColumn +
                        QStringLiteral(", ") + totals.nameColumn + QStringLiteral(", ") + totals.specColumn +
                        QStringLiteral(", ") + totals.unitColumn + QStringLiteral(", ") +
                        totals.quantityColumn +
                        (withAmount ? QStringLiteral(", ") + totals.amountColumn : QString()) +
                        QStringLiteral(") VALUES (?, ?, ?, ?, ?") +
                        (withAmount ? QStringLiteral(", ?)") : QStringLiteral(")")),
                    values);
        return;
    }
    db::execute(connection,
                QStringLiteral("UPDATE ") + totals.table + QStringLiteral(" SET ") + changeBy(totals, "+") +
                    QStringLiteral(" WHERE ") + db::Dialect::rowKey() + QStringLiteral(" = ?"),
                changeValues(totals, quantity, amount, first));
}

TotalChange takeFromTotal(const db::Connection& connection, const TotalsTable& totals, const ItemKey& item,
                          double quantity, double amount)
{
    lockItem(connection, totals, item);
    QVariant key;
    double stored = 0;
    {
        db::Query first(connection, firstRow(totals, db::Dialect::rowKey() + QStringLiteral(", COALESCE(") +
                                                         totals.quantityColumn + QStringLiteral(", 0)")));
        first.bindAll({item.type, item.name, item.spec}).exec();
        if (!first.next())
            return TotalChange::NoTotal;
        key = first.value(0);
        stored = first.value(1).toDouble();
        // Reads the result to its end inside this scope, so the query is done before the DELETE or
        // UPDATE below runs on the same connection.
        while (first.next()) {
        }
    }
    const QString byKey = QStringLiteral(" WHERE ") + db::Dialect::rowKey() + QStringLiteral(" = ?");
    // This test runs before the smaller-total case. So a stored 0.3 with 0.30000000000000004 taken
    // deletes the row rather than keeping it. The amount is never compared.
    if (nothingLeft(stored, quantity)) {
        db::execute(connection, QStringLiteral("DELETE FROM ") + totals.table + byKey, {key});
        return TotalChange::Deleted;
    }
    if (stored < quantity)
        return TotalChange::KeptBecauseSmaller;
    db::execute(connection,
                QStringLiteral("UPDATE ") + totals.table + QStringLiteral(" SET ") + changeBy(totals, "-") +
                    byKey,
                changeValues(totals, quantity, amount, key));
    return TotalChange::Reduced;
}

} // namespace cropdesk::stock
