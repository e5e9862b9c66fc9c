/*
 * Parses typed numbers and formats numbers back as plain decimals. parseTypedNumber first matches
 * the trimmed text against a digits-and-one-point pattern. Signs, exponents, group separators and
 * decimal commas are thereby refused before any conversion. typedNumber turns a failed parse into
 * an InputError naming the field.
 */
#include "stock/typednumber.h"

#include "db/dberror.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace cropdesk::stock {

std::optional<double> parseTypedNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:[0-9]+\.?[0-9]*|\.[0-9]+)$)"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale keeps '.' as the point whatever the user's locale; a digit string too large to
    // hold is refused by one of the two checks.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double typedNumber(const QString& field, const QString& text)
{
    const std::optional<double> value = parseTypedNumber(text);
    if (!value)
        throw db::InputError(QStringLiteral("“%1”不是有效的数字：“%2”，请修改后再保存！").arg(field, text));
    return *value;
}

QString decimalText(double value)
{
    // Zero, NaN and both infinities all print as "0".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits hide the noise of sums such as 0.1 + 0.2.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // Keeps 15 significant digits: 123.456 has magnitude 2, giving 12 decimals; 0.001 has
    // magnitude -3, giving 17, clamped to 15; 1e20 clamps to 0 decimals.
    const int decimals = std::clamp(14 - magnitude, 0, 15);
    QString text = QString::number(value, 'f', decimals);
    // Zeros are stripped only after a point, so "100" stays "100" while 0.1 + 0.2, printed
    // "0.300000000000000", becomes "0.3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Tiny negatives such as -1e-20 print as "-0.000000000000000" and strip down to "-0", which is
    // written as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace cropdesk::stock
