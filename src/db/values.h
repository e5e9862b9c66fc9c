#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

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

// A number as typed into a number field: digits with at most one decimal point ("12", "0.5",
// ".5", "7."); anything else ("", ".", "1..2", "-5", "1e3") is not one.
std::optional<double> parseNumber(const QString& text);
// The message for a typed text that is not a number, naming the field.
QString notANumberMessage(const QString& field, const QString& text);
// The typed number; throws InputError with notANumberMessage() when the text is not one.
double requireNumber(const QString& field, const QString& text);

// A text column's value with surrounding blanks removed; NULL reads as empty.
QString readText(const QVariant& value);

} // namespace cropdesk::db
