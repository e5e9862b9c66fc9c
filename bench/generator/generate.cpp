#include "db/dberror.h"
// Creates an account set and fills it with the large book, for trying the program on it by hand.
//   bench_generate NAME [--backend sqlite|postgresql] [--folder DIR] [--scale FACTOR]
// SQLite files go to DIR (default: the current folder); PostgreSQL is found through
// CROPDESK_PG_HOST, _PORT, _USER and _PASSWORD. The administrator's password is "1".

#include "db/connection.h"
#include "generator/largebook.h"
#include "schema/accountsetcreator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

using namespace cropdesk;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("account set, e.g. 种植业_大帐套"));
    parser.addOption({QStringLiteral("backend"), QStringLiteral("sqlite or postgresql"), QStringLiteral("backend"),
                      QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("folder of SQLite account sets"),
                      QStringLiteral("folder"), QDir::currentPath()});
    parser.addOption(
        {QStringLiteral("scale"), QStringLiteral("size of the book, 1 = full"), QStringLiteral("factor"), QStringLiteral("1")});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString name = parser.positionalArguments().constFirst();
    const db::Backend backend = parser.value(QStringLiteral("backend")) == QLatin1String("postgresql")
                                    ? db::Backend::Postgresql
                                    : db::Backend::Sqlite;
    const db::ServerLocation location = bench::benchLocation(backend, parser.value(QStringLiteral("folder")));
    QTextStream out(stdout);
    try {
        const schema::CreationOutcome outcome = schema::createAccountSet(location, name, QStringLiteral("1"));
        if (!outcome.created()) {
            out << outcome.message << Qt::endl;
            return 1;
        }
        db::Connection connection = db::Connection::open(location, name);
        const bench::BookSize size = bench::BookSize().scaled(parser.value(QStringLiteral("scale")).toDouble());
        for (const bench::TableFill& fill : bench::generateLargeBook(connection, size, QDate::currentDate()))
            out << QStringLiteral("%1 %2 rows %3 ms").arg(fill.table, -12).arg(fill.rows, 9).arg(fill.ms, 7)
                << Qt::endl;
    } catch (const db::Error& error) {
        out << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
