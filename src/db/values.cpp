/*
 * Converts values between the forms the screens, the two database backends and written files use.
 * Dates go out as fixed ISO text and come back from either text or native date types. Typed number
 * text becomes a checked double, and doubles become display text of at most 15 significant digits.
 * Money goes to and from whole cents. toCents reads a value through formatNumber, so its rounding
 * follows the digits the user sees, and kNumberLimit bounds typed values, computed values and the
 * messages alike.
 */
#include "db/values.h"

#include "db/selection.h"

#include "db/dberror.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cropdesk::db {

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
} // namespace

QVariant dateValue(const QDate& date)
{
    return date.isValid() ? QVariant(date.toString(kDateFormat)) : QVariant();
}

QVariant dateTimeValue(const QDateTime& moment)
{
    return moment.isValid() ? QVariant(moment.toString(kDateTimeFormat)) : QVariant();
}

QDateTime readDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    // Text exactly as long as "yyyy-MM-dd" is read as a date at midnight. Longer text is cut to
    // the 19 characters of the date-time form, dropping any fraction of a second. If that cut
    // fails, the whole text is tried as ISO, for instance with a 'T' between date and time.
    if (text.size() == kDateFormat.size())
        return QDate::fromString(text, kDateFormat).startOfDay();
    QDateTime moment = QDateTime::fromString(text.left(kDateTimeFormat.size()), kDateTimeFormat);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment;
}

QDate readDate(const QVariant& value)
{
    return readDateTime(value).date();
}

bool readStoredMoment(const char* text, qsizetype size, qint64* julianDay, qint64* msecs)
{
    // Only the two stored lengths pass, so every fixed index below is in range; digits() refuses
    // anything but '0' to '9', including signs and blanks.
    if (size != 10 && size != 19)
        return false;
    const auto digits = [&](int from, int count, int* value) {
        *value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            *value = *value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(0, 4, &year) || text[4] != '-' || !digits(5, 2, &month) || text[7] != '-' || !digits(8, 2, &day))
        return false;
    if (size == 19 && (text[10] != ' ' || !digits(11, 2, &hour) || text[13] != ':' || !digits(14, 2, &minute) ||
                       text[16] != ':' || !digits(17, 2, &second) || hour > 23 || minute > 59 || second > 59))
        return false;
    // QDate refuses impossible days such as month 13 or February 30, which the digit checks above
    // let through.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    *julianDay = date.toJulianDay();
    *msecs = ((hour * 60 + minute) * 60 + second) * qint64(1000);
    return true;
}

namespace {

template<typename Number>
void appendShortestNumber(QByteArray& out, Number value)
{
    char digits[32];
    // Without a format, to_chars writes the shortest text that reads back to the same value; 32
    // bytes hold the longest such double or 64-bit integer.
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr - digits);
}

} // namespace

void appendShortest(QByteArray& out, double value)
{
    appendShortestNumber(out, value);
}

void appendShortest(QByteArray& out, qint64 value)
{
    appendShortestNumber(out, value);
}

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // Counts the digits before the point: 1234.5 gives floor(3.09) + 1 = 4, and 0.05 gives
    // floor(-1.3) + 1 = -1.
    const int integerDigits = int(std::floor(std::log10(std::abs(value)))) + 1;
    if (integerDigits > 15) {
        // Fifteen significant digits, then zeros: the digits beyond are binary noise.
        const QString scientific = QString::number(value, 'e', 14); // "-9.99999999999800e+23"
        const qsizetype e = scientific.indexOf(QLatin1Char('e'));
        QString digits = scientific.left(e).remove(QLatin1Char('.'));
        const int exponent = scientific.mid(e + 1).toInt();
        // For 1.5e20 the text is "1.50000000000000e+20", the digits are "150000000000000" and the
        // exponent is 20, so 20 + 1 - 15 = 6 zeros are appended, giving the 21 digits of the whole
        // number.
        return digits + QString(exponent + 1 - 15, QLatin1Char('0'));
    }
    // 1234.5 keeps 11 decimals; 0.05 would ask for 16 and is clamped to 15, so -1e-16 prints as
    // "-0.000000000000000", is trimmed to "-0" and then shown as "0".
    const int decimals = std::clamp(15 - integerDigits, 0, 15);
    // Correctly rounded, as QString::number gives it, without its locale machinery.
    char digits[64];
    char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
    // Zeros are trimmed only after a decimal point, so 1500 keeps its zeros, while "12.750"
    // becomes "12.75" and "3.000" becomes "3".
    if (std::find(digits, end, '.') != end) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    const QLatin1StringView text(digits, end);
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

TypedNumber readNumber(const QString& field, const QString& text)
{
    // The pattern admits only digits with at most one point, so signs, exponents, inner blanks and
    // the empty text fail here; the message quotes the text as typed, before trimming.
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:[0-9]+\.?[0-9]*|\.[0-9]+)$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return {0, notANumberMessage(field, text)};
    if (trimmed.size() > kNumberTextLimit)
        return {0, numberTooLongMessage(field, int(trimmed.size()))};
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // Only values strictly below the limit pass, so exactly 1000000000000 is refused; the pattern
    // allows no sign, so the value is never negative.
    if (!ok || !(value < kNumberLimit))
        return {0, numberTooLargeMessage(field, trimmed)};
    return {value, {}};
}

std::optional<double> parseNumber(const QString& text)
{
    const TypedNumber number = readNumber({}, text);
    return number.ok() ? std::optional(number.value) : std::nullopt;
}

QString notANumberMessage(const QString& field, const QString& text)
{
    return QStringLiteral("“%1”中的“%2”不是有效的数字，请重新输入！").arg(field, text);
}

QString numberTooLongMessage(const QString& field, int length)
{
    return QStringLiteral("“%1”最多只能输入%2位数字，现在输入了%3位，请重新输入！")
        .arg(field)
        .arg(kNumberTextLimit)
        .arg(length);
}

QString numberTooLargeMessage(const QString& field, const QString& text)
{
    return QStringLiteral("“%1”中的“%2”超出范围，只能输入小于%3的数字，请重新输入！")
        .arg(field, text, formatNumber(kNumberLimit));
}

double requireNumber(const QString& field, const QString& text)
{
    const TypedNumber number = readNumber(field, text);
    if (!number.ok())
        throw InputError(number.refusal);
    return number.value;
}

QString computedTooLargeMessage(const QString& field, double value)
{
    return QStringLiteral("“%1”算得%2，超出范围，必须小于%3，请修改后再保存！")
        .arg(field, formatNumber(value), formatNumber(kNumberLimit));
}

void checkMagnitude(const QString& field, double value)
{
    // NaN fails the comparison as well.
    if (!(std::abs(value) < kNumberLimit))
        throw InputError(computedTooLargeMessage(field, value));
}

qint64 toCents(double value)
{
    // Read the decimals as shown, so 1.005 typed is 1.005 and rounds up like on paper.
    const QString text = formatNumber(value);
    // 1.005 is stored just below 1.005, but formatNumber shows "1.005": the whole part gives 100,
    // the first two decimals 0, and the third decimal 5 adds 1, giving 101. "-2.345" gives 235 and
    // then -235, so rounding is half away from zero.
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? digits : digits.left(point);
    const QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    qint64 cents = whole.toLongLong() * 100;
    if (fraction.size() > 0)
        cents += 10 * fraction[0].digitValue();
    if (fraction.size() > 1)
        cents += fraction[1].digitValue();
    if (fraction.size() > 2 && fraction[2].digitValue() >= 5)
        cents += 1;
    return negative ? -cents : cents;
}

double fromCents(qint64 cents)
{
    // One correctly rounded division: the same double as the text "x.yz" reads as.
    return double(cents) / 100.0;
}

double roundToCents(double value)
{
    // A double this large holds no cents to round (and NaN and infinity stay what they are),
    // so the magnitude checks after rounding still see them.
    if (!(std::abs(value) < 1e15))
        return value;
    return fromCents(toCents(value));
}

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString readText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

void Where::addDays(const QString& column, const QDate& from, const QDate& to)
{
    // The upper bound is the day after `to`, exclusive, so a stored moment such as "yyyy-MM-dd
    // 23:59:59" on the last day still compares inside the range as text.
    add(column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?"),
        {dateValue(from), dateValue(to.addDays(1))});
}

} // namespace cropdesk::db
