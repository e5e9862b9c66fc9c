/*
 * Lists and opens the account sets on a configured server. Both listing functions ask the
 * backend's dialect for its databases and keep only names the account-set naming rules accept.
 * listAccountSets turns any db::Error into an empty list; readAccountSets turns it into a DbError
 * with a reason in Chinese. openAccountSet and openServer differ only in naming a database or
 * none.
 */
#include "core/accountsets.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "schema/accountsetnames.h"

#include <QDir>

namespace cropdesk::core {

namespace {

QStringList listedOnly(const QStringList& all)
{
    QStringList names;
    for (const QString& name : all) {
        if (schema::AccountSetNames::isListed(name))
            names << name;
    }
    return names;
}

// The driver speaks English; the usual reasons are told in Chinese, anything else as it came.
QString reasonOf(const QString& driverText)
{
    // Each check is a case-insensitive substring search of the driver's English message.
    const auto says = [&](const char* words) { return driverText.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // Login failures are tested first, so a message naming both a failed login and a refused
    // connection is reported as a login failure.
    if (says("password authentication failed") || says("no password supplied") ||
        (says("role") && says("does not exist")) || says("authentication failed"))
        return QStringLiteral("登录名或密码不正确");
    if (says("connection refused"))
        return QStringLiteral("服务器拒绝连接，此端口上没有数据库服务");
    if (says("timeout") || says("timed out"))
        return QStringLiteral("连接超时，服务器没有响应");
    if (says("could not translate host name") || says("name or service not known"))
        return QStringLiteral("找不到此主机名");
    // The fallback points the reader to the raw driver text, which readAccountSets appends as %4.
    return QStringLiteral("服务器返回的原因见下");
}

} // namespace

QStringList listAccountSets(const db::ServerLocation& location)
{
    try {
        return listedOnly(db::Dialect::of(location.backend).listDatabases(location));
    } catch (const db::Error&) {
        return {};
    }
}

QStringList readAccountSets(const db::ServerLocation& location)
{
    // For SQLite only the folder is checked up front; errors from listDatabases pass through
    // unwrapped.
    if (location.backend == db::Backend::Sqlite) {
        if (location.dataFolder.isEmpty() || !QDir(location.dataFolder).exists())
            throw db::DbError(QStringLiteral("数据目录“%1”不存在，请检查hjpz.ini中的数据目录！").arg(location.dataFolder));
        return listedOnly(db::Dialect::of(location.backend).listDatabases(location));
    }
    try {
        return listedOnly(db::Dialect::of(location.backend).listDatabases(location));
    } catch (const db::Error& failure) {
        // %1 is the host, %2 the port, %3 the translated reason and %4 the trimmed driver message
        // on its own line.
        throw db::DbError(QStringLiteral("无法连接数据库服务器 %1:%2：%3。请检查服务器是否已启动，以及hjpz.ini中的"
                                         "地址、端口和登录设置！\n%4")
                              .arg(location.host, QString::number(location.port), reasonOf(failure.message()),
                                   failure.message().trimmed()));
    }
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
