/*
 * Decides whether an action may still fall on a row the user picked. pickedState first locks the
 * row by its key, then, when the grid's query was kept, runs that query again narrowed to the key
 * and compares every result column with the values kept at pick time. pickedRefusal turns that
 * outcome into the message an action refuses with, or into none.
 */
#include "db/pickedrow.h"

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"

#include <QSqlRecord>

namespace cropdesk::db {

PickedState pickedState(const Connection& connection, const QString& table, const PickedRow& picked)
{
    if (!picked.isValid())
        return PickedState::Gone;
    // Locked first: between this read and the action's write no other workstation can change it.
    const QString lock = QStringLiteral("SELECT ") + Dialect::rowKey() + QStringLiteral(" FROM ") + table +
                         Dialect::whereRowKey() + connection.dialect().lockRowsClause();
    // A null first column means that no row has this key any more, whatever the grid showed.
    if (scalar(connection, lock, {picked.key}).isNull())
        return PickedState::Gone;
    if (picked.shownBy.sql.isEmpty())
        return PickedState::AsPicked;
    // The grid's own query is wrapped and narrowed to the key. A row that has left the grid's
    // filter therefore reads as missing here.
    Query again(connection, QStringLiteral("SELECT * FROM (") + picked.shownBy.sql +
                                QStringLiteral(") picked WHERE ") + Dialect::rowKeyAlias() + QStringLiteral(" = ?"));
    again.bindAll(picked.shownBy.params).bind(picked.key).exec();
    // A row the grid's query no longer gives (its type changed, say) is changed as far as the
    // window is concerned.
    if (!again.next())
        return PickedState::Changed;
    const int columns = again.raw().record().count();
    if (columns != picked.shown.size())
        return PickedState::Changed;
    // Values are compared by position, so picked.shown must hold the result columns in the order
    // the query returns them.
    for (int i = 0; i < columns; ++i) {
        const QVariant now = again.value(i);
        const QVariant then = picked.shown.at(i);
        // NULL matches only NULL. Two non-null values must compare equal as QVariants, so an
        // update to the same value still counts as picked.
        if (now.isNull() != then.isNull() || (!now.isNull() && now != then))
            return PickedState::Changed;
    }
    return PickedState::AsPicked;
}

std::optional<QString> pickedRefusal(const Connection& connection, const QString& table, const PickedRow& picked,
                                     const QString& goneText)
{
    switch (pickedState(connection, table, picked)) {
    case PickedState::AsPicked:
        return std::nullopt;
    case PickedState::Gone:
        if (!goneText.isEmpty())
            return goneText;
        break;
    case PickedState::Changed:
        break;
    }
    // Changed, and Gone without a window message, both end here with the same refusal text.
    return rowChangedText();
}

QString rowChangedText()
{
    return QStringLiteral("此记录已被其他用户修改或删除，请重新选择！");
}

} // namespace cropdesk::db
