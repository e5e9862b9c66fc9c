/*
 * Checks text before it is written: isStorableText walks the UTF-16 units and refuses NUL and any
 * surrogate without its partner, and checkTextWidth runs that check first, then compares the
 * length against the limit and throws InputError with the matching message.
 */
#include "db/textwidth.h"

#include "db/dberror.h"

#include <QList>

namespace cropdesk::db {

QString textTooLongMessage(const QString& field, int limit, int length)
{
    return QStringLiteral("“%1”最多只能输入%2个字符，现在输入了%3个字符，请修改后再保存！")
        .arg(field)
        .arg(limit)
        .arg(length);
}

QString unstorableTextMessage(const QString& field)
{
    return QStringLiteral("“%1”中含有无法保存的字符，请修改后再保存！").arg(field);
}

bool isStorableText(const QString& value)
{
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        if (c.isNull() || c.isLowSurrogate())
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 == size || !value.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        }
    }
    return true;
}

void checkTextWidth(const QString& field, const QString& value, int limit)
{
    if (!isStorableText(value))
        throw InputError(unstorableTextMessage(field));
    // size() counts UTF-16 units, which are never fewer than characters, so a text within the
    // limit in units skips the UCS-4 count; with a limit of 10, twelve units holding two surrogate
    // pairs still pass, as 10 characters.
    if (limit <= 0 || value.size() <= limit)
        return;
    // Columns count characters, so a character outside the BMP counts once.
    const auto length = int(value.toUcs4().size());
    if (length > limit)
        throw InputError(textTooLongMessage(field, limit, length));
}

} // namespace cropdesk::db
