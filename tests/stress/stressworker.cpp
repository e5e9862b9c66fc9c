// One workstation of the stress load: runs seeded actions on an account set of the backend
// named by CROPDESK_TEST_BACKEND and prints one line per action.
// Arguments: account set, SQLite data folder, worker number, actions, seed, full|writes.

#include "db/connection.h"
#include "db/dberror.h"
#include "stressload.h"
#include "testbackend.h"

#include <QCoreApplication>
#include <cstdio>

using namespace cropdesk;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 7) {
        std::fprintf(stderr,
                     "usage: stress_worker <account set> <folder> <worker> <actions> <seed> full|writes\n");
        return 2;
    }
    testing::pinEnvironment();
    db::ServerLocation location = testing::locationUnderTest();
    if (location.backend == db::Backend::Sqlite)
        location.dataFolder = arguments.at(2);
    try {
        db::Connection connection = db::Connection::open(location, arguments.at(1));
        stress::runWorker(
            connection, arguments.at(3).toInt(), arguments.at(4).toInt(), arguments.at(5).toUInt(),
            arguments.at(6) == QLatin1String("writes") ? stress::Mix::Writes : stress::Mix::Full, stdout);
    } catch (const db::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
