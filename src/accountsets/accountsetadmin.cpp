/*
 * Lists, creates and removes the account sets at one server location, knowing which set this
 * client is using, m_current. Removal goes through checkRemoval's rules, then a check that the
 * name is listed, then a drop that the dialect refuses while another client uses the set; every
 * refusal carries one of the user-facing messages built by the static text functions.
 */
#include "accountsets/accountsetadmin.h"

#include "core/accountsets.h"
#include "db/dialect.h"
#include "schema/accountsetnames.h"

namespace cropdesk::accountsets {

AccountSetAdmin::AccountSetAdmin(db::ServerLocation location, QString current)
    : m_location(std::move(location)), m_current(std::move(current))
{
}

QStringList AccountSetAdmin::list() const
{
    return core::listAccountSets(m_location);
}

schema::CreationOutcome AccountSetAdmin::create(const QString& typedName,
                                                const QString& initialPassword) const
{
    // A typed name with a problem is refused before anything is created; otherwise the typed name
    // is expanded to the full account set name.
    if (const auto problem = schema::AccountSetNames::problemWithTypedName(typedName))
        return {schema::CreationOutcome::Status::InvalidName, *problem};
    return schema::createAccountSet(m_location, schema::AccountSetNames::fullName(typedName),
                                    initialPassword);
}

db::Outcome AccountSetAdmin::checkRemoval(const QStringList& listed, const QString& name) const
{
    // The checks run in this order, so an only remaining set reports that first; an empty `listed`
    // skips this check.
    if (listed.size() == 1)
        return db::Outcome::refused(lastOneText());
    if (name.isEmpty())
        return db::Outcome::refused(noneSelectedText());
    if (name == m_current)
        return db::Outcome::refused(currentText(name));
    return {};
}

db::Outcome AccountSetAdmin::remove(const QString& name) const
{
    // Passing an empty list skips the last-one check, so only the empty-name and current-set rules
    // apply here.
    if (const db::Outcome refused = checkRemoval({}, name); !refused.accepted())
        return refused;
    // Only a listed account set: the name then comes from the server or the data folder itself
    // and names nothing else there.
    if (!list().contains(name))
        return db::Outcome::refused(noneSelectedText());
    // A false result means the set is in use elsewhere and nothing was removed.
    if (!db::Dialect::of(m_location.backend).dropDatabaseUnlessInUse(m_location, name))
        return db::Outcome::refused(inUseText(name));
    return db::Outcome::finished(removedText(name));
}

QString AccountSetAdmin::lastOneText()
{
    return QStringLiteral("现在是最后一个帐套了，请先增加一个有效帐套后再删除，否则将无法登陆系统！");
}

QString AccountSetAdmin::noneSelectedText()
{
    return QStringLiteral("请先选择帐套，然后删除帐套！");
}

QString AccountSetAdmin::currentText(const QString& name)
{
    return QStringLiteral("帐套%1是当前正在使用的帐套，不能删除！请登录其它帐套后再删除。").arg(name);
}

QString AccountSetAdmin::inUseText(const QString& name)
{
    return QStringLiteral("帐套%1正在被其它客户端使用，不能删除！请在其它客户端退出此帐套后再删除。")
        .arg(name);
}

QString AccountSetAdmin::removedText(const QString& name)
{
    return QStringLiteral("删除帐套") + name + QStringLiteral("成功！");
}

QString AccountSetAdmin::notListedText(const QString& name)
{
    return QStringLiteral("帐套%1不存在，请重新选择！").arg(name);
}

} // namespace cropdesk::accountsets
