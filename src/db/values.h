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

// A moment in the forms the embedded store keeps, "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss" (ASCII or
// UTF-8 bytes), naming a real day and time: its Julian day and the milliseconds into that day.
// False for any other text. Reads without the general date parser, for bulk work.
bool readStoredMoment(const char* text, qsizetype size, qint64* julianDay, qint64* msecs);

// A number in its general decimal form, as every grid, label and report shows amounts: at most
// 15 significant digits, no exponent, no grouping, no trailing zeros (1500, 0.3, -12.75).
QString formatNumber(double value);

// A number appended in its shortest form that reads back as the same value ("0.1", "1e+21"), for
// files and streams that other programs read.
void appendShortest(QByteArray& out, double value);
void appendShortest(QByteArray& out, qint64 value);

// Every amount and quantity stays below this magnitude, typed or computed: money then fits in
// whole cents of a 64-bit integer with room for the sums of a ledger, and no total can grow to
// infinity. 999999999999.99 is the largest amount accepted.
inline constexpr double kNumberLimit = 1e12;
// A typed number holds at most this many characters; no amount needs more, and a number text
// that ends up in a note (the quantity of a purchase booking) fits its column.
inline constexpr int kNumberTextLimit = 20;

// A typed number, or the message refusing it (naming the field).
struct TypedNumber
{
    double value = 0;
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// A number as typed into a number field: digits with at most one decimal point ("12", "0.5",
// ".5", "7."), at most kNumberTextLimit characters, below kNumberLimit. Anything else ("", ".",
// "1..2", "-5", "1e3", twenty-one digits, "1000000000000") is refused.
TypedNumber readNumber(const QString& field, const QString& text);
// The same without a message: the number, or nothing.
std::optional<double> parseNumber(const QString& text);
// The message for a typed text that is not a number, naming the field.
QString notANumberMessage(const QString& field, const QString& text);
// The message for a number text longer than kNumberTextLimit.
QString numberTooLongMessage(const QString& field, int length);
// The message for a typed number at or beyond kNumberLimit.
QString numberTooLargeMessage(const QString& field, const QString& text);
// The typed number; throws InputError with readNumber()'s refusal when the text is not one.
double requireNumber(const QString& field, const QString& text);

// A value computed from typed numbers (quantity × price, a wage total) must stay below
// kNumberLimit as well; throws InputError naming the field otherwise.
void checkMagnitude(const QString& field, double value);
QString computedTooLargeMessage(const QString& field, double value);

// Money is kept to the cent. The value is first read as shown (15 significant digits, which
// drops the float noise of 0.1 + 0.2), then rounded half away from zero to whole cents.
// Only for finite values below 1e15; amounts are checked against kNumberLimit first.
qint64 toCents(double value);
// The double nearest to the cents as yuan, e.g. 3000 gives exactly what "30" reads as.
double fromCents(qint64 cents);
// The value rounded to the cent, as the double its shown text reads as (0.1 + 0.2 gives 0.3).
// Values of 1e15 and beyond, infinity and NaN come back unchanged.
double roundToCents(double value);

// True for a value the driver returned as a number (any integer or floating type).
bool isNumeric(const QVariant& value);

// A text column's value with surrounding blanks removed; NULL reads as empty.
QString readText(const QVariant& value);

} // namespace cropdesk::db
