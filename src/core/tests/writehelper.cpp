// Writes hjpz.ini with the server 10.9.9.9 into the file named on the command line and prints
// "Written" once every byte is out but the file not yet in place; with "stop" as the second
// argument it waits there until a line arrives on stdin, so a test can kill it there.

#include "core/hjpzconfig.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace cropdesk;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    core::HjpzConfig config;
    config.serverIp = QStringLiteral("10.9.9.9");
    config.backend = db::Backend::Sqlite;
    config.dataFolder = QStringLiteral("data");
    QString error;
    const bool ok = config.write(arguments.at(1), &error, [&] {
        std::printf("Written\n");
        std::fflush(stdout);
        if (arguments.at(2) == QLatin1String("stop")) {
            std::string line;
            std::getline(std::cin, line);
        }
    });
    std::printf("%s\n", ok ? "Saved" : qPrintable(error));
    return ok ? 0 : 1;
}
