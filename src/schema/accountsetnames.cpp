/*
 * Checks and builds account-set names: a full name is the fixed prefix followed by what the user
 * typed. A typed name is refused when it is empty, when any character is not a letter or digit, or
 * when the full name is over 63 UTF-8 bytes. The listing rule is a plain substring test on a
 * database or file name.
 */
#include "schema/accountsetnames.h"

namespace cropdesk::schema::AccountSetNames {

namespace {
// PostgreSQL cuts longer database names without a word; refuse them instead.
constexpr int kMaxNameBytes = 63;
} // namespace

QString prefix()
{
    return QStringLiteral("种植业_");
}

QString fullName(const QString& typedName)
{
    return prefix() + typedName;
}

std::optional<QString> problemWithTypedName(const QString& typedName)
{
    if (typedName.isEmpty())
        return QStringLiteral("请输入帐套名称！");
    for (const QChar c : typedName) {
        if (!c.isLetterOrNumber())
            return QStringLiteral("帐套名称只能由数字或字母组成，不能含有空格、引号、分号、点、斜杠等符号，请重新输入！");
    }
    // The limit applies to the whole name in UTF-8. The prefix alone takes 10 bytes (three 3-byte
    // characters and an underscore), so 53 are left for the typed part, for example 17 Chinese
    // characters at 51 bytes.
    if (fullName(typedName).toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("帐套名称太长，请输入较短的名称！");
    return std::nullopt;
}

std::optional<QString> problemWithFullName(const QString& name)
{
    if (!name.startsWith(prefix()))
        return QStringLiteral("帐套名称必须以“%1”开头！").arg(prefix());
    return problemWithTypedName(name.mid(prefix().size()));
}

bool isListed(const QString& name)
{
    // SQL LIKE '%种植业_%': the underscore stands for any one character.
    const QString stem = QStringLiteral("种植业");
    const qsizetype at = name.indexOf(stem);
    // Only the first occurrence of the stem is looked at. "x种植业" ends with the stem and is not
    // listed, while "种植业_a" has a character after it and is listed.
    if (at >= 0 && at + stem.size() < name.size())
        return true;
    return name.contains(QLatin1String("tillora"), Qt::CaseInsensitive);
}

} // namespace cropdesk::schema::AccountSetNames
