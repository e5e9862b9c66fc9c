#pragma once

#include "report/reportdefinition.h"

#include <QString>
#include <QVariant>

namespace cropdesk::report {

// A value as the report prints it: dates in the short date form of the current locale (with the
// time only when it is not midnight), numbers in their general form, texts without surrounding
// blanks, NULL as nothing.
QString formatValue(const QVariant& value, FieldKind kind = FieldKind::Auto);

// A value as a summand: empty, NULL and texts that are no number count as zero.
double numericValue(const QVariant& value);


} // namespace cropdesk::report
