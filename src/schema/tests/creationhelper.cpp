// Creates one account set on the backend under test and prints each step it reaches. At the step
// named on the command line it stops until a line arrives on stdin, so a test can kill it there
// or let it go on. Arguments: account-set name, step (or "none"), SQLite data folder.

#include "schema/accountsetcreator.h"
#include "testbackend.h"

#include "db/dberror.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace cropdesk;

namespace {
const char* stepName(schema::CreationStep step)
{
    switch (step) {
    case schema::CreationStep::WorkDatabaseMade:
        return "WorkDatabaseMade";
    case schema::CreationStep::TablesMade:
        return "TablesMade";
    case schema::CreationStep::Built:
        return "Built";
    }
    return "?";
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QString name = arguments.at(1);
    const QString stopAt = arguments.at(2);
    db::ServerLocation location;
    if (testing::backendUnderTest() == db::Backend::Sqlite)
        location.dataFolder = arguments.at(3);
    else
        location = testing::locationUnderTest();

    try {
        const auto outcome = schema::createAccountSet(location, name, QStringLiteral("1"), [&](schema::CreationStep step) {
            std::printf("%s\n", stepName(step));
            std::fflush(stdout);
            if (stopAt == QLatin1String(stepName(step))) {
                std::string line;
                std::getline(std::cin, line);
            }
        });
        std::printf("%s\n", outcome.created() ? "Created" : "NotCreated");
    } catch (const db::Error& error) {
        std::printf("Failed %s\n", error.what());
        return 1;
    }
    return 0;
}
