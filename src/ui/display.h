#pragma once

#include <QString>
#include <QVariant>

namespace cropdesk::ui {

// How values read from the database are shown: numbers in their general decimal form
// (db::formatNumber), dates in the workstation's short date form, a moment with a time of day
// as short date and time.
QString displayText(const QVariant& value, bool isDateColumn);

// Whether a column of this name holds dates in any table of the account set.
bool isDateColumn(const QString& columnName);

} // namespace cropdesk::ui
