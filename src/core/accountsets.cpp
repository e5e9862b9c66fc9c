#include "core/accountsets.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "schema/accountsetnames.h"

namespace cropdesk::core {

QStringList listAccountSets(const db::ServerLocation& location)
{
    QStringList names;
    try {
        const QStringList all = db::Dialect::of(location.backend).listDatabases(location);
        for (const QString& name : all) {
            if (schema::AccountSetNames::isListed(name))
                names << name;
        }
    } catch (const db::Error&) {
        return {};
    }
    return names;
}

db::Connection openAccountSet(const db::ServerLocation& location, const QString& name)
{
    return db::Connection::open(location, name);
}

db::Connection openServer(const db::ServerLocation& location)
{
    return db::Connection::open(location, {});
}

} // namespace cropdesk::core
