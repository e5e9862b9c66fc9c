// Sells from one lot on an account set of the backend under test, one unit at a time, as a second
// workstation would, and prints "A <number>" for each accepted sale and "R" for each refusal.
// Arguments: account-set name, SQLite data folder, lot row key, attempts.

#include "db/connection.h"
#include "db/dberror.h"
#include "sales/sales.h"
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
    sales::SaleEntry entry;
    entry.slipNumber = sales::Sales::kNewSlip;
    entry.lot = arguments.at(3).toLongLong();
    entry.unit = QStringLiteral("株");
    entry.priceText = QStringLiteral("2");
    entry.quantityText = QStringLiteral("1");
    entry.soldOn = QDate(2026, 6, 15);
    entry.customer = QStringLiteral("花语公司");
    const int attempts = arguments.at(4).toInt();
    try {
        db::Connection connection = db::Connection::open(location, arguments.at(1));
        sales::Sales sales(connection);
        for (int i = 0; i < attempts; ++i) {
            const sales::SaleResult result = sales.sell(entry);
            if (result.sold())
                std::printf("A %s\n", qPrintable(result.slipNumber));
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
