#pragma once

#include "db/selection.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace cropdesk::db {

class Connection;

// A row the user picked in a grid, as the grid showed it: its hidden key, the query the grid read
// it with and every value that query gave. An action on it goes through only while the row still
// reads the same, so nothing falls on a row another workstation changed meanwhile, or on a new row
// that came to hold a key of the same number. A row known only by its key (a program's own
// action) is checked to be there.
struct PickedRow
{
    PickedRow() = default;
    PickedRow(qint64 rowKey) : key(rowKey) {} // NOLINT(google-explicit-constructor): a key alone

    qint64 key = 0;
    Selection shownBy;  // the grid's query; its order plays no part
    QVariantList shown; // the values it read, every result column in order

    bool isValid() const { return key > 0; }
};

enum class PickedState
{
    AsPicked, // there, and reading as the window showed it
    Changed,  // there, but another workstation changed what the window showed
    Gone,     // no longer there (or no row was picked)
};

// Inside the action's transaction: holds the row `picked.key` of `table` against other writers
// until the transaction ends, and tells whether it still reads as it was picked. Throws DbError.
PickedState pickedState(const Connection& connection, const QString& table, const PickedRow& picked);

// The same as the refusal of the action: nothing while the row reads as picked; the window's own
// message for a row that is gone where it has one (`goneText`), else rowChangedText().
std::optional<QString> pickedRefusal(const Connection& connection, const QString& table, const PickedRow& picked,
                                     const QString& goneText = {});

// "此记录已被其他用户修改或删除，请重新选择！": the refusal of an action on a row that changed or went
// since it was picked.
QString rowChangedText();

} // namespace cropdesk::db
