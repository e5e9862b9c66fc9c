/*
 * Helpers for dates shown and typed in Chinese forms. chineseLocale keeps a Chinese system locale
 * and otherwise falls back to zh_CN. shortDateFormat widens a two-digit year in the locale's short
 * format to four digits, and shortDate formats dates with that result. readTypedDate tries the
 * short form, then ISO, then yyyy-M-d.
 */
#include "db/chineseforms.h"

#include <QRegularExpression>

namespace cropdesk::db {

QLocale chineseLocale(const QLocale& system)
{
    if (system.language() == QLocale::Chinese)
        return system;
    return QLocale(QLocale::Chinese, QLocale::China);
}

QString shortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) {
        // The lookarounds match only a lone "yy", so "yy/M/d" becomes "yyyy/M/d".
        static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
        format.replace(twoDigitYear, QStringLiteral("yyyy"));
    }
    return format;
}

QString shortDate(const QDate& date, const QLocale& locale)
{
    // An invalid date gives an empty string, not the locale's rendering.
    return date.isValid() ? locale.toString(date, shortDateFormat(locale)) : QString();
}

QDate readTypedDate(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    // Each fallback runs only while the date is still invalid, so the locale form is tried first.
    QDate date = locale.toDate(trimmed, shortDateFormat(locale));
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    // Typed with dashes, month and day without leading zeros.
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("yyyy-M-d"));
    return date;
}

} // namespace cropdesk::db
