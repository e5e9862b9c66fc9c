// Issues from one lot on an account set of the backend under test, one unit at a time, as a second
// workstation would, and prints "A <number>" for each accepted issue and "R" for each refusal.
// Arguments: account-set name, SQLite data folder, lot row key, attempts.

#include "db/connection.h"
#include "db/dberror.h"
#include "stock/materialsissue.h"
#include "testbackend.h"

#include <QCoreApplication>
#include <cstdio>

using namespace cropdesk;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    testing::pinEnvironment();
    db::ServerLocation location = testing::locationUnderTest();
    if (testing::backendUnderTest() == db::Backend::Sqlite)
        location.dataFolder = arguments.at(2);
    const qint64 lot = arguments.at(3).toLongLong();
    const int attempts = arguments.at(4).toInt();
    try {
        db::Connection connection = db::Connection::open(location, arguments.at(1));
        stock::MaterialsIssue issue(connection);
        const stock::IssueDetails details{stock::MaterialsIssue::kNewIssue, QStringLiteral("李四"),
                                          QDate(2026, 6, 15), {}};
        for (int i = 0; i < attempts; ++i) {
            const stock::IssueResult result = issue.issue(lot, 1.0, details);
            if (result.issued())
                std::printf("A %s\n", qPrintable(result.issueNumber));
            else
                std::printf("R\n");
        }
    } catch (const db::Error& error) {
        std::printf("Failed %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
