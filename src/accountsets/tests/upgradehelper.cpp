// Upgrades one account set on the backend under test and prints each point it reaches. At the
// point named on the command line it stops until a line arrives on stdin, so a test can kill it
// there. Arguments: account-set name, point (or "none"), SQLite data folder, backup folder.

#include "accountsets/upgrade.h"
#include "testbackend.h"

#include "db/dberror.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace cropdesk;

namespace {
const char* pointName(accountsets::UpgradePoint point)
{
    switch (point) {
    case accountsets::UpgradePoint::BackedUp:
        return "BackedUp";
    case accountsets::UpgradePoint::StepsRun:
        return "StepsRun";
    }
    return "?";
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    const QString stopAt = arguments.at(2);
    db::ServerLocation location = testing::locationUnderTest();
    if (location.backend == db::Backend::Sqlite)
        location.dataFolder = arguments.at(3);
    try {
        const auto outcome = accountsets::upgradeAccountSet(
            location, arguments.at(1), arguments.at(4), {}, [&](accountsets::UpgradePoint point) {
                std::printf("%s\n", pointName(point));
                std::fflush(stdout);
                if (stopAt == QLatin1String(pointName(point))) {
                    std::string line;
                    std::getline(std::cin, line);
                }
            });
        std::printf("%s\n", outcome.status == accountsets::UpgradeOutcome::Status::Upgraded ? "Upgraded" : "NotUpgraded");
    } catch (const db::Error& error) {
        std::printf("Failed %s\n", error.what());
        return 1;
    }
    return 0;
}
