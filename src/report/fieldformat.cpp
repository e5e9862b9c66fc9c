/*
 * Turns database values into the texts and summands a report prints. The QVariant's type decides
 * first, and the field's declared kind only applies to values held as text, which are trimmed
 * before they are parsed.
 */
#include "report/fieldformat.h"

#include "db/chineseforms.h"
#include "db/values.h"

#include <QDateTime>
#include <QLocale>

namespace cropdesk::report {

namespace {

QString formatMoment(const QDateTime& moment)
{
    const QString date = formatDate(moment.date());
    // A time of exactly 00:00:00 is taken as a date without a time.
    if (moment.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + moment.time().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

QLocale reportLocale()
{
    return db::chineseLocale(QLocale());
}

QString formatDate(const QDate& date)
{
    return db::shortDate(date, reportLocale());
}

QString formatValue(const QVariant& value, FieldKind kind)
{
    if (value.isNull())
        return {};
    const int type = value.typeId();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate)
        return formatMoment(db::readDateTime(value));
    if (type == QMetaType::Double || type == QMetaType::Float)
        return db::formatNumber(value.toDouble());
    // Numeric types other than double and float are printed as QVariant converts them to text.
    if (db::isNumeric(value))
        return value.toString();

    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return text;
    // A text that does not parse as a number, or as a date for FieldKind::Date, is printed trimmed
    // but otherwise unchanged.
    if (kind == FieldKind::Number) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? db::formatNumber(number) : text;
    }
    if (kind == FieldKind::Date) {
        const QDateTime moment = db::readDateTime(text);
        return moment.isValid() ? formatMoment(moment) : text;
    }
    return text;
}

double numericValue(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (db::isNumeric(value))
        return value.toDouble();
    // Text is trimmed before parsing, so " 12.5 " adds 12.5, while "abc" and an empty text add 0.
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

} // namespace cropdesk::report
