#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::core {

// Today's maintenance reminders (txsz) for the main window's panel.
namespace Reminders {

// One line per due reminder, category by category (仅一次, 每月一次, 每年一次, 每天, every N days)
// and within a category in the order the rows were entered. A reminder every N days whose N is
// not a whole number of at least 0, or whose year, month and day make no date, throws db::Error
// (shown in the default error box): the panel then keeps what it showed.
QStringList dueLines(const db::Connection& connection, const QDate& today);

// The panel's text: the heading, then the lines, or "   无" after an empty line.
QString panelHtml(const QStringList& lines);

// Whether a reminder set on `start` to come every `everyDays` days is due on `today`: on
// start + k × (N + 1) days for k ≥ 1, never on the start day itself.
bool dueEveryNDays(const QDate& start, int everyDays, const QDate& today);

} // namespace Reminders

} // namespace cropdesk::core
