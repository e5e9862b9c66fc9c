/*
 * Prepares the first installation. It derives default options from where the program may write and
 * updates hjpz.ini through HjpzConfig. It creates the first account set on the chosen backend and
 * writes the file only after that creation succeeds or finds the set already there. serverProblem
 * probes a server by listing its databases. Both runInitialSetup and serverProblem build their
 * location through locationOf, which puts the password from the options over whatever the
 * configuration supplies.
 */
#include "envsetup/initialsetup.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "schema/accountsetcreator.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

namespace cropdesk::envsetup {

namespace {

db::ServerLocation locationOf(const InitialSetupOptions& options, const core::HjpzConfig& config)
{
    db::ServerLocation location = config.location(options.folder);
    location.password = options.password;
    return location;
}

} // namespace

QString localIpAddress()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nic : interfaces) {
        const auto flags = nic.flags();
        // Interfaces are taken in the order Qt lists them, and the first IPv4 address on one that
        // is up and not the loopback wins.
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = nic.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

InitialSetupOptions defaultOptions(const QString& programFolder)
{
    InitialSetupOptions options;
    options.folder = core::HjpzConfig::writableFolder(programFolder);
    // When writableFolder gives a folder other than the program's own, the account sets move from
    // the relative "data" default to the user's data folder.
    if (options.folder != QFileInfo(programFolder).absoluteFilePath())
        options.dataFolder = core::HjpzConfig::userDataFolder();
    return options;
}

QString writtenTo(const QString& file)
{
    return QStringLiteral("已写入配置文件 %1").arg(QDir::toNativeSeparators(file));
}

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
    // A server backend keeps no data folder, so the key is cleared for PostgreSQL.
    config.dataFolder = options.backend == db::Backend::Sqlite ? options.dataFolder : QString();
    config.host = options.host;
    config.port = options.port;
    config.user = options.user;

    // The file is held to the programs' own rules before anything is made: as it stands (what
    // is wrong in it would stay wrong) and as it will be written (the keys this run sets).
    if (!config.problem.isEmpty())
        return {false, config.problem, {}};
    if (const QString problem = config.problemOnceWritten(path); !problem.isEmpty())
        return {false, problem, {}};
    if (!QDir().mkpath(options.folder))
        return {false, QStringLiteral("无法建立目录 %1！").arg(QDir::toNativeSeparators(options.folder)), {}};

    try {
        const auto outcome =
            schema::createAccountSet(locationOf(options, config), initialAccountSet(), config.initialPassword);
        // Run again (the server's address changed, say): the file takes the current address
        // even though the account set is there already, and the step still reports that.
        if (!outcome.created() && outcome.status != schema::CreationOutcome::Status::AlreadyExists)
            return {false, outcome.message, {}};
        QString error;
        if (!config.write(path, &error))
            return {false, error, {}};
        // On a rerun that finds the account set already there, the file is still written, but ok
        // is false and the message is the creation's own.
        return {outcome.created(), outcome.message, path};
    } catch (const db::Error& failure) {
        // Any db::Error from the creation or its connections becomes a failed result, so the
        // caller gets a message instead of an exception.
        return {false, failure.message(), {}};
    }
}

std::optional<QString> serverProblem(const InitialSetupOptions& options)
{
    // The embedded store needs no probe, so SQLite reports no problem without connecting.
    if (options.backend == db::Backend::Sqlite)
        return std::nullopt;
    core::HjpzConfig config;
    config.backend = options.backend;
    config.serverIp = localIpAddress();
    config.host = options.host;
    config.port = options.port;
    config.user = options.user;
    try {
        // Listing databases is the probe: it throws when the host, port, user or password do not
        // lead to a working login; the list itself is discarded.
        db::Dialect::of(options.backend).listDatabases(locationOf(options, config));
        return std::nullopt;
    } catch (const db::Error& failure) {
        return failure.message();
    }
}

} // namespace cropdesk::envsetup
