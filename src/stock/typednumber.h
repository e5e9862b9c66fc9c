#pragma once

#include <QString>
#include <optional>

namespace cropdesk::stock {

// A number as the numeric fields let it be typed: digits with at most one decimal point and at
// least one digit ("12", "1.5", "1.", ".5"). A lone point, two points or anything else is not.
std::optional<double> parseTypedNumber(const QString& text);

// The value of a typed number; throws db::InputError naming `field` when the text is not one.
double typedNumber(const QString& field, const QString& text);

// A number as the status lines write it: plain decimals, at most 15 significant digits, no
// exponent and no group separators.
QString decimalText(double value);

} // namespace cropdesk::stock
