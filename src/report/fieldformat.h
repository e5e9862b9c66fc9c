#pragma once

#include "report/reportdefinition.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace cropdesk::report {

// The locale reports print dates in: the workstation's when it is a Chinese one, else zh_CN, so
// that a report never comes out in another language's forms.
QLocale reportLocale();

// A day in the short date form of reportLocale(), e.g. "2026/6/15".
QString formatDate(const QDate& date);

// A value as the report prints it: dates in the short date form of reportLocale() (with the time
// only when it is not midnight), numbers in their general form, texts without surrounding
// blanks, NULL as nothing.
QString formatValue(const QVariant& value, FieldKind kind = FieldKind::Auto);

// A value as a summand: empty, NULL and texts that are no number count as zero.
double numericValue(const QVariant& value);

} // namespace cropdesk::report
