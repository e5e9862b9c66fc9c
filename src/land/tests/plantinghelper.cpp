// Plants as a second workstation would, on an account set of the backend under test, and prints
// "A" for each accepted planting and "R" for each refusal.
// Arguments: account-set name, SQLite data folder, then "plotKey:lotKey" pairs to plant 10 of each.

#include "db/connection.h"
#include "db/dberror.h"
#include "land/planting.h"
#include "testbackend.h"

#include <QCoreApplication>
#include <cstdio>

using namespace cropdesk;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    testing::pinEnvironment();
    db::ServerLocation location = testing::locationUnderTest();
    if (testing::backendUnderTest() == db::Backend::Sqlite)
        location.dataFolder = arguments.at(2);
    try {
        db::Connection connection = db::Connection::open(location, arguments.at(1));
        land::Planting planting(connection);
        for (const QString& pair : arguments.mid(3)) {
            const land::PlantingEntry entry{pair.section(':', 0, 0).toLongLong(), pair.section(':', 1, 1).toLongLong(),
                                            QStringLiteral("10"), QDate(2026, 9, 1), QStringLiteral("李四")};
            const db::Outcome outcome =
                planting.plant(entry, QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
            std::printf(outcome.accepted() ? "A\n" : "R\n");
        }
    } catch (const db::Error& error) {
        std::printf("Failed %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
