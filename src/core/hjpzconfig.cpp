#include "core/hjpzconfig.h"

#include "core/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace cropdesk::core {

namespace {
const QString kIpSection = QStringLiteral("服务器ip");
const QString kIpKey = QStringLiteral("ip");
const QString kNameSection = QStringLiteral("SQL服务器名称");
const QString kNameKey = QStringLiteral("服务器名称");
const QString kStoreSection = QStringLiteral("数据库");
const QString kBackendKey = QStringLiteral("类型");
const QString kFolderKey = QStringLiteral("数据目录");
const QString kHostKey = QStringLiteral("主机");
const QString kPortKey = QStringLiteral("端口");
const QString kUserKey = QStringLiteral("用户");
const QString kPasswordKey = QStringLiteral("初始密码");
const QString kSqlite = QStringLiteral("SQLite");
const QString kPostgresql = QStringLiteral("PostgreSQL");
} // namespace

QString HjpzConfig::defaultInitialPassword()
{
    return QStringLiteral("1");
}

QString HjpzConfig::fileName()
{
    return QStringLiteral("hjpz.ini");
}

HjpzConfig HjpzConfig::read(const QString& path)
{
    IniFile ini(path);
    ini.load();
    HjpzConfig config;
    config.serverIp = ini.value(kIpSection, kIpKey);
    config.serverName = ini.value(kNameSection, kNameKey);
    const QString backend = ini.value(kStoreSection, kBackendKey);
    config.backend = backend.compare(kSqlite, Qt::CaseInsensitive) == 0 ? db::Backend::Sqlite : db::Backend::Postgresql;
    config.dataFolder = ini.value(kStoreSection, kFolderKey);
    config.host = ini.value(kStoreSection, kHostKey);
    bool portOk = false;
    const int port = ini.value(kStoreSection, kPortKey).toInt(&portOk);
    if (portOk && port > 0 && port < 65536)
        config.port = port;
    config.user = ini.value(kStoreSection, kUserKey);
    const QString password = ini.value(kStoreSection, kPasswordKey);
    if (!password.isEmpty())
        config.initialPassword = password;
    return config;
}

bool HjpzConfig::write(const QString& path, QString* error) const
{
    IniFile ini(path);
    if (!ini.load()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    ini.setValue(kIpSection, kIpKey, serverIp);
    ini.setValue(kNameSection, kNameKey, serverName);
    const bool sqlite = backend == db::Backend::Sqlite;
    ini.setValue(kStoreSection, kBackendKey, sqlite ? kSqlite : kPostgresql);
    if (sqlite) {
        ini.setValue(kStoreSection, kFolderKey, dataFolder);
    } else {
        ini.setValue(kStoreSection, kHostKey, host);
        ini.setValue(kStoreSection, kPortKey, QString::number(port));
        ini.setValue(kStoreSection, kUserKey, user);
    }
    ini.setValue(kStoreSection, kPasswordKey, initialPassword);
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

db::ServerLocation HjpzConfig::location(const QString& baseFolder) const
{
    db::ServerLocation location;
    location.backend = backend;
    if (!dataFolder.isEmpty())
        location.dataFolder = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(dataFolder));
    location.host = host.isEmpty() ? serverIp : host;
    location.port = port;
    location.user = user;
    return location;
}

} // namespace cropdesk::core
