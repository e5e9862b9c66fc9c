#include "db/values.h"

#include "db/dberror.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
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

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    const int integerDigits = int(std::floor(std::log10(std::abs(value)))) + 1;
    const int decimals = std::clamp(15 - integerDigits, 0, 15);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

std::optional<double> parseNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:[0-9]+\.?[0-9]*|\.[0-9]+)$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString notANumberMessage(const QString& field, const QString& text)
{
    return QStringLiteral("“%1”中的“%2”不是有效的数字，请重新输入！").arg(field, text);
}

double requireNumber(const QString& field, const QString& text)
{
    const std::optional<double> value = parseNumber(text);
    if (!value)
        throw InputError(notANumberMessage(field, text));
    return *value;
}

QString readText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

} // namespace cropdesk::db
