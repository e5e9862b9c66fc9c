/*
 * Decides which backend and server the tests run on from environment variables, builds matching
 * hjpz.ini settings, and makes uniquely named scratch account sets that are dropped again.
 * locationUnderTest feeds both configUnderTest and ScratchAccountSet, so they agree on the SQLite
 * folder or PostgreSQL server.
 */
#include "testbackend.h"

#include "core/clock.h"
#include "core/hjpzconfig.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "schema/accountsetcreator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QtGlobal>
#include <atomic>

namespace cropdesk::testing {

void pinEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    core::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 30, 0)));
}

db::Backend backendUnderTest()
{
    const QByteArray name = qgetenv("CROPDESK_TEST_BACKEND");
    // An unset or empty variable means SQLite; any other unknown value stops the process through
    // qFatal.
    if (name.isEmpty() || name == "sqlite")
        return db::Backend::Sqlite;
    if (name == "postgresql")
        return db::Backend::Postgresql;
    qFatal("CROPDESK_TEST_BACKEND must be sqlite or postgresql, not %s", name.constData());
}

QString backendLabel()
{
    return backendUnderTest() == db::Backend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

db::ServerLocation locationUnderTest()
{
    db::ServerLocation location;
    location.backend = backendUnderTest();
    if (location.backend == db::Backend::Sqlite) {
        // Static, so every call in one process gets the same folder and later calls find account
        // sets made earlier; it is removed when the process exits.
        static QTemporaryDir folder;
        if (!folder.isValid())
            qFatal("cannot make a temporary folder for the SQLite account sets");
        location.dataFolder = folder.path();
        return location;
    }
    location.host = qEnvironmentVariable("CROPDESK_PG_HOST");
    if (location.host.isEmpty())
        qFatal("PostgreSQL tests need CROPDESK_PG_HOST, CROPDESK_PG_PORT, CROPDESK_PG_USER and "
               "CROPDESK_PG_PASSWORD (scripts/test starts a server and sets them)");
    // An unset or non-numeric port reads as 0 and falls back to 5432.
    location.port = qEnvironmentVariableIntValue("CROPDESK_PG_PORT");
    if (location.port == 0)
        location.port = 5432;
    location.user = qEnvironmentVariable("CROPDESK_PG_USER");
    location.password = qEnvironmentVariable("CROPDESK_PG_PASSWORD");
    return location;
}

core::HjpzConfig configUnderTest()
{
    const db::ServerLocation location = locationUnderTest();
    core::HjpzConfig config;
    config.serverIp = QStringLiteral("127.0.0.1");
    config.serverName = QStringLiteral("TEST\\HOME");
    config.backend = location.backend;
    config.dataFolder = location.dataFolder;
    config.host = location.host;
    config.port = location.port;
    config.user = location.user;
    // The password stays out of the config and goes into this process's environment only when one
    // is set.
    if (!location.password.isEmpty())
        qputenv("PGPASSWORD", location.password.toUtf8());
    return config;
}

QString uniqueAccountSetName()
{
    // Process id plus a counter, e.g. the third name in process 4711 is 种植业_t4711x3; the atomic
    // keeps names distinct across threads.
    static std::atomic<int> counter{0};
    return QStringLiteral("种植业_t%1x%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

ScratchAccountSet::ScratchAccountSet() : m_name(uniqueAccountSetName()), m_location(locationUnderTest())
{
    const auto outcome =
        schema::createAccountSet(m_location, m_name, core::HjpzConfig::defaultInitialPassword());
    if (!outcome.created())
        qFatal("cannot create the test account set: %s", qPrintable(outcome.message));
}

ScratchAccountSet::~ScratchAccountSet()
{
    // The own connection is closed before the drop; a failed drop only warns, so the destructor
    // does not throw.
    m_connection.close();
    try {
        db::Dialect::of(m_location.backend).dropDatabase(m_location, m_name);
    } catch (const db::Error& error) {
        qWarning("could not drop %s: %s", qPrintable(m_name), qPrintable(error.message()));
    }
}

db::Connection& ScratchAccountSet::connection()
{
    // Opened on first use and reopened if closed, so repeated calls hand back one open connection.
    if (!m_connection.isOpen())
        m_connection = db::Connection::open(m_location, m_name);
    return m_connection;
}

db::Connection ScratchAccountSet::openAnother() const
{
    // Each call opens a separate connection that the caller owns.
    return db::Connection::open(m_location, m_name);
}

} // namespace cropdesk::testing
