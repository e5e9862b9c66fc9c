#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace cropdesk::db {

// Dates travel as ISO text: "yyyy-MM-dd" for dates, "yyyy-MM-dd hh:mm:ss" for moments. SQLite
// stores that text as it is and PostgreSQL reads it into its timestamp column, so range
// comparisons behave the same on both. An invalid date binds as NULL.
QVariant dateValue(const QDate& date);
QVariant dateTimeValue(const QDateTime& moment);

// Reads what either backend returns for a date column (text from SQLite, a timestamp from
// PostgreSQL). Anything else gives an invalid date.
QDate readDate(const QVariant& value);
QDateTime readDateTime(const QVariant& value);

// A number in its general decimal form, as every grid, label and report shows amounts: at most
// 15 significant digits, no exponent, no grouping, no trailing zeros (1500, 0.3, -12.75).
QString formatNumber(double value);

// A text column's value with surrounding blanks removed; NULL reads as empty.
QString readText(const QVariant& value);

} // namespace cropdesk::db
