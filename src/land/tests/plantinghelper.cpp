// Plants as a second workstation would, on an account set of the backend under test, and prints
// "A" for each accepted planting and "R" for each refusal.
// Arguments: account-set name, SQLite data folder, then "plotKey:lotKey" pairs to plant 10 of each
// lot on its plot, or "issue:lotKey" to issue 10 of it in the stock window's way instead.

#include "db/connection.h"
#include "db/dberror.h"
#include "land/planting.h"
#include "stock/materialsissue.h"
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
        stock::MaterialsIssue issue(connection);
        for (const QString& pair : arguments.mid(3)) {
            const qint64 lot = pair.section(':', 1, 1).toLongLong();
            bool accepted = false;
            if (pair.startsWith(QStringLiteral("issue:"))) {
                accepted = issue
                               .issue(lot, 10.0,
                                      {stock::MaterialsIssue::kNewIssue,
                                       QStringLiteral("李四"),
                                       QDate(2026, 6, 15),
                                       {}})
                               .issued();
            } else {
                const land::PlantingEntry entry{pair.section(':', 0, 0).toLongLong(), lot,
                                                QStringLiteral("10"), QDate(2026, 9, 1),
                                                QStringLiteral("李四")};
                accepted = planting.plant(entry, QDateTime(QDate(2026, 6, 15), QTime(9, 0))).accepted();
            }
            std::printf(accepted ? "A\n" : "R\n");
        }
    } catch (const db::Error& error) {
        std::printf("Failed %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
