/*
 * Carries out the first-time setup. It reads any existing hjpz.ini in the chosen folder and
 * overwrites its server address, server name and store settings with this machine's values and the
 * options. It then checks the initial password, writes the file back and creates the initial
 * account set in that store. Every failure, including a db::Error thrown by the creation, comes
 * back as a false result with its message instead of an exception.
 */
#include "initialsetup.h"

#include "db/dberror.h"
#include "schema/accountsetcreator.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

namespace cropdesk::envsetup {

namespace {

// The first IPv4 address of an interface that is up and not the loopback.
QString localIpAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = nic.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    // Without such an interface, for example on a machine with only the loopback up, the loopback
    // address is written so the configuration still gets an address.
    return QStringLiteral("127.0.0.1");
}

} // namespace

QString initialAccountSet()
{
    return QStringLiteral("种植业_测试");
}

InitialSetupResult runInitialSetup(const InitialSetupOptions& options)
{
    const QString path = QDir(options.folder).filePath(core::HjpzConfig::fileName());
    core::HjpzConfig config = core::HjpzConfig::read(path);
    config.serverIp = localIpAddress();
    config.serverName = QSysInfo::machineHostName() + QStringLiteral("\\HOME");
    config.backend = options.backend;
    config.dataFolder = options.backend == db::Backend::Sqlite ? options.dataFolder : QString();
    config.host = options.host;
    config.port = options.port;
    config.user = options.user;

    // The administrator could never type a longer password into the login window.
    if (const auto problem = config.initialPasswordProblem(path))
        return {false, *problem};
    QString error;
    if (!config.write(path, &error))
        return {false, error};

    try {
        const auto outcome =
            schema::createAccountSet(config.location(options.folder), initialAccountSet(), config.initialPassword);
        return {outcome.created(), outcome.message};
    } catch (const db::Error& failure) {
        return {false, failure.message()};
    }
}

} // namespace cropdesk::envsetup
