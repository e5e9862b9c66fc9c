#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace cropdesk::db {

// Screens and reports write dates and numbers in Chinese forms whatever the machine is set to:
// the workstation's own locale when it is a Chinese one, else zh_CN.
QLocale chineseLocale(const QLocale& system = QLocale::system());

// The short date form of `locale` with the year always in four digits ("yyyy/M/d" for zh_CN).
// A two-digit year would be read back in the wrong century.
QString shortDateFormat(const QLocale& locale = QLocale());
QString shortDate(const QDate& date, const QLocale& locale = QLocale());

// A date typed in the short form or as yyyy-MM-dd (or yyyy-M-d); an invalid date when it is neither.
QDate readTypedDate(const QString& text, const QLocale& locale = QLocale());

} // namespace cropdesk::db
