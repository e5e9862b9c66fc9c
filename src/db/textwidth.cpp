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

void checkTextWidth(const QString& field, const QString& value, int limit)
{
    if (limit <= 0 || value.size() <= limit)
        return;
    // Columns count characters, so a character outside the BMP counts once.
    const auto length = int(value.toUcs4().size());
    if (length > limit)
        throw InputError(textTooLongMessage(field, limit, length));
}

} // namespace cropdesk::db
