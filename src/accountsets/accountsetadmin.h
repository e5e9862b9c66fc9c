#pragma once

#include "db/outcome.h"
#include "db/serverlocation.h"
#include "schema/accountsetcreator.h"

#include <QString>
#include <QStringList>

namespace cropdesk::accountsets {

// Lists, creates and deletes the account sets at one location, for a user logged into
// `current`, which stays untouched whatever is created or deleted.
class AccountSetAdmin
{
public:
    AccountSetAdmin(db::ServerLocation location, QString current);

    // The account sets by the naming rules, in name order; empty when the server cannot be
    // reached, as at login.
    QStringList list() const;

    // "种植业_" + `typedName` with its 33 tables and seed rows. A name against the naming rules
    // or one that exists is refused before anything is touched; a creation that fails leaves
    // nothing behind. Throws DbError.
    schema::CreationOutcome create(const QString& typedName, const QString& initialPassword) const;

    // The refusals before the question "你确定删除此帐套吗？": the last account set, none
    // selected, the one the user works in.
    db::Outcome checkRemoval(const QStringList& listed, const QString& name) const;
    // Drops `name` (on SQLite its file with the files beside it). Refused while another
    // workstation works in it. Throws DbError.
    db::Outcome remove(const QString& name) const;

    static QString lastOneText();
    static QString noneSelectedText();
    static QString currentText(const QString& name);
    static QString inUseText(const QString& name);
    static QString removedText(const QString& name);
    // For a name that is not (or no longer) among the account sets.
    static QString notListedText(const QString& name);

private:
    db::ServerLocation m_location;
    QString m_current;
};

} // namespace cropdesk::accountsets
