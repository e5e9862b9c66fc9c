// Times the summary over several account sets (信息汇总): branches that each hold a book of the
// large-book shape, summed by the service and by the window, next to the floor: the same
// statements run straight through QSqlQuery on one connection per account set, rows read and
// dropped, nothing combined.
//   bench_summary [--backend sqlite|postgresql] [--sets N] [--scale FACTOR] [--repeat N]
//                 [--folder DIR] [--keep]
// --keep leaves the account sets (种植业_汇总0, 1, ...) in place and uses them again next time.
// PostgreSQL is found through CROPDESK_PG_HOST, _PORT, _USER and _PASSWORD (scripts/bench starts
// the private test server and sets them).

#include "accountsets/crosssummary.h"
#include "accountsets/screens/txxhzf.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "generator/largebook.h"
#include "schema/accountsetcreator.h"
#include "ui/appcontext.h"
#include "ui/datagrid.h"
#include "ui/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>

using namespace cropdesk;

namespace {

// One stream on stdout, created on first use and shared by every caller, so the generation line
// and the table rows go out in order.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A message box would block; any that appears is printed.
class BenchMessages final : public ui::Messages
{
public:
    // Each notice, warning or error becomes a warning line in the log instead of a dialog.
    void information(QWidget*, const QString& text, const QString& = {}) override { report(text); }
    void warning(QWidget*, const QString& text, const QString& = {}) override { report(text); }
    void error(QWidget*, const QString& text, const QString&) override { report(text); }
    // Questions are answered yes at once, so any confirmation in the window goes ahead without
    // waiting for a person.
    bool askOkCancel(QWidget*, const QString&, const QString& = defaultQuestionTitle()) override
    {
        return true;
    }
    bool askYesNo(QWidget*, const QString&, const QString& = defaultQuestionTitle()) override { return true; }

private:
    static void report(const QString& text) { qWarning("message box: %s", qPrintable(text)); }
};

struct Timing
{
    // Wall-clock ms of the first run, and the median of the runs after it.
    double first = 0;
    double median = 0;
    double cpu = 0; // median processor time of this process, all its threads together
};

// Sorts a copy and takes the middle value, or the mean of the two middle ones for an even count:
// 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5. Callers pass at least one value, because repeat is at least
// 1.
double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Processor time used so far by the whole process, in ms, read from the POSIX per-process clock.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The first run and the median of `repeat` runs after it, in ms. On a machine shared with other
// work the processor time shows what the run itself costs.
Timing timed(int repeat, const std::function<void()>& work)
{
    QList<double> runs;
    QList<double> cpu;
    // Runs repeat + 1 times: with repeat 5 there are six runs, the first reported on its own and
    // the median taken over the other five.
    for (int i = 0; i <= repeat; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double before = cpuMs();
        work();
        runs << double(clock.nsecsElapsed()) / 1e6;
        cpu << cpuMs() - before;
    }
    const double first = runs.takeFirst();
    // The first run's processor time is dropped and not reported, so cpu holds only the runs the
    // median covers.
    cpu.removeFirst();
    return {first, medianOf(runs), medianOf(cpu)};
}

// The statements the summary runs on each account set, as plain SQL with their values.
const QList<std::pair<QString, QVariantList>>& floorStatements()
{
    // Statements that list rows end in ORDER BY the dialect's row key, so each read returns rows
    // in a fixed order.
    const QString byEntry = QStringLiteral(" ORDER BY ") + db::Dialect::rowKey();
    const QString planting =
        QStringLiteral("SELECT 土地面积, 类型, 名称, 规格, 数量, 单位, 种植时间, 采收时间 FROM cpzz WHERE ");
    // Built once on the first call; byEntry and planting are used only then. The zj statement sums
    // amounts as whole cents in BIGINT, so 12.34 counts as 1234. It gives the total, the positive
    // part and the negative part per type; a CASE without ELSE gives NULL for the other rows, and
    // sum skips those. The cpzz statements split planting rows on 土地面积 <> 0 and = 0.
    static const QList<std::pair<QString, QVariantList>> all{
        {QStringLiteral("SELECT 姓名, 性别, 出生年月, 所属类型, 所属部门, 职务, 职称, 学历 FROM zgxx") +
             byEntry,
         {}},
        {QStringLiteral("SELECT 姓名, 性别, 年龄 FROM lg") + byEntry, {}},
        {QStringLiteral("SELECT 土地类型, sum(面积), sum(每生产周期租金) FROM td GROUP BY 土地类型"), {}},
        {QStringLiteral("SELECT 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 入库时间, 备注 FROM sprk") +
             byEntry,
         {}},
        {QStringLiteral(
             "SELECT 产品类型, 名称, 加工后名称, 数量, 单位, 等级, 规格, 入库时间, 保质期至 FROM cprk") +
             byEntry,
         {}},
        {QStringLiteral("SELECT 类型, CAST(sum(CAST(round(金额 * 100) AS BIGINT)) AS BIGINT), "
                        "CAST(sum(CASE WHEN 金额 > 0 THEN CAST(round(金额 * 100) AS BIGINT) END) AS BIGINT), "
                        "CAST(sum(CASE WHEN 金额 < 0 THEN CAST(round(金额 * 100) AS BIGINT) END) AS BIGINT) "
                        "FROM zj GROUP BY 类型"),
         {}},
        {planting + QStringLiteral("备注 = ? AND 土地面积 <> ?") + byEntry,
         {QStringLiteral("原始种植信息"), 0}},
        {planting + QStringLiteral("备注 = ? AND 土地面积 <> ?") + byEntry, {QStringLiteral("实际信息"), 0}},
        {QStringLiteral("SELECT 类型, 名称, 规格, 数量, 单位, 种植时间, 采收时间 FROM cpzz WHERE 备注 = ? "
                        "AND 土地面积 = ?") +
             byEntry,
         {QStringLiteral("实际信息"), 0}},
    };
    return all;
}

// Gathers the count of non-null values read, so every value fetched goes into a result that is
// kept past the loop.
qint64 g_sink = 0;

// Reads every value of every row of the statements on each account set; the rows read.
qint64 floorRun(const db::ServerLocation& location, const QStringList& names)
{
    qint64 rows = 0;
    for (const QString& name : names) {
        // A fresh connection per account set on every run, so opening it is part of the timed
        // floor.
        const db::Connection connection = db::Connection::open(location, name);
        for (const auto& [sql, params] : floorStatements()) {
            // One forward-only query per statement; each row is fetched once and not kept.
            QSqlQuery query(connection.handle());
            query.setForwardOnly(true);
            bool ok = query.prepare(sql);
            for (const QVariant& value : params)
                query.addBindValue(value);
            // A failed prepare or exec stops the program with the driver's message and the SQL.
            if (!ok || !query.exec())
                qFatal("floor: %s\n%s", qPrintable(query.lastError().text()), qPrintable(sql));
            const int width = query.record().count();
            while (query.next()) {
                for (int i = 0; i < width; ++i)
                    g_sink += query.value(i).isNull() ? 0 : 1;
                ++rows;
            }
        }
    }
    return rows;
}

// Prints one row of the Markdown table; the floor and ratio cells show a dash on the floor row
// itself.
void row(const QString& what, const Timing& timing, const QString& floor = QStringLiteral("–"),
         const QString& ratio = QStringLiteral("–"))
{
    out() << QStringLiteral("| %1 | %2 / %3 | %4 | %5 | %6 |")
                 .arg(what, QString::number(timing.first, 'f', 0), QString::number(timing.median, 'f', 0),
                      QString::number(timing.cpu, 'f', 0), floor, ratio)
          << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    // Runs without a display; the window below is still built and shown offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("backend"), QStringLiteral("sqlite or postgresql"),
                      QStringLiteral("backend"), QStringLiteral("sqlite")});
    parser.addOption({QStringLiteral("sets"), QStringLiteral("account sets summed"), QStringLiteral("n"),
                      QStringLiteral("10")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("size of each book, 1 = full"),
                      QStringLiteral("factor"), QStringLiteral("0.1")});
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("runs per median"), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("folder"),
                      QStringLiteral("folder of the SQLite account sets (default: a temporary one)"),
                      QStringLiteral("folder")});
    parser.addOption(
        {QStringLiteral("keep"), QStringLiteral("keep the account sets, and use them again next time")});
    parser.process(app);

    // Any backend other than postgresql, including a misspelling, means SQLite.
    const bool postgres = parser.value(QStringLiteral("backend")) == QLatin1String("postgresql");
    QTemporaryDir temporary;
    // Without --folder the SQLite sets go to a temporary folder that is removed when main ends, so
    // for SQLite --keep has a lasting effect only together with --folder.
    const QString folder =
        parser.isSet(QStringLiteral("folder")) ? parser.value(QStringLiteral("folder")) : temporary.path();
    const bool keep = parser.isSet(QStringLiteral("keep"));
    const db::ServerLocation location =
        bench::benchLocation(postgres ? db::Backend::Postgresql : db::Backend::Sqlite, folder);
    // libpq and its tools read the password from PGPASSWORD.
    if (postgres)
        qputenv("PGPASSWORD", location.password.toUtf8());
    // At least one set and one repeat; text that toInt cannot read gives 0 and so becomes 1.
    const int sets = std::max(1, parser.value(QStringLiteral("sets")).toInt());
    const double scale = parser.value(QStringLiteral("scale")).toDouble();
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    const bench::BookSize size = bench::BookSize().scaled(scale);

    QStringList names;
    for (int i = 0; i < sets; ++i)
        names << (keep ? QStringLiteral("种植业_汇总%1").arg(i)
                       : QStringLiteral("种植业_汇总%1x%2").arg(QCoreApplication::applicationPid()).arg(i));
    const db::Dialect& dialect = db::Dialect::of(location.backend);
    int status = 0;
    try {
        QElapsedTimer generating;
        generating.start();
        for (int i = 0; i < sets; ++i) {
            // An existing set is reused as it is only with --keep; its book is not generated
            // again.
            if (keep && dialect.databaseExists(location, names.at(i)))
                continue;
            if (!schema::createAccountSet(location, names.at(i), QStringLiteral("1")).created())
                qFatal("cannot create %s", qPrintable(names.at(i)));
            // The last argument to generateLargeBook differs per set: 2016 for the first, 2017 for
            // the second, and so on.
            db::Connection connection = db::Connection::open(location, names.at(i));
            // Each branch its own book.
            bench::generateLargeBook(connection, size, QDate(2026, 6, 15), 2016 + i);
        }
        // The time covers creating and filling every set, and comes close to zero when all the
        // sets are reused with --keep.
        out() << QStringLiteral("%1: %2 account sets of the large book at scale %3, generated in %4 s")
                     .arg(postgres ? QStringLiteral("PostgreSQL 15") : QStringLiteral("SQLite"))
                     .arg(sets)
                     .arg(scale)
                     .arg(double(generating.elapsed()) / 1000, 0, 'f', 1)
              << Qt::endl;

        qint64 floorRows = 0;
        // The floor is timed first, then the service, then the window, all on the same sets; each
        // Timing has its own first run.
        const Timing floor = timed(repeat, [&] { floorRows = floorRun(location, names); });
        const accountsets::CrossSummary summary(location);
        qint64 shownRows = 0;
        const Timing service = timed(repeat, [&] {
            const accountsets::Summary result = summary.summarise(names);
            // Reset on each run, so the count printed is that of the last run rather than a sum
            // over runs.
            shownRows = 0;
            for (const accountsets::SummaryTab& tab : result.tabs)
                shownRows += tab.rows.size();
        });

        core::Session session;
        BenchMessages messages;
        core::HjpzConfig config;
        config.backend = location.backend;
        config.dataFolder = location.dataFolder;
        config.host = location.host;
        config.port = location.port;
        config.user = location.user;
        // The window gets the bench's message handler and a config that points at the same server
        // and folder as the sets.
        ui::AppContext context{session, messages, QCoreApplication::applicationDirPath(), config, {}};
        accountsets::Txxhzf window(context);
        window.show();
        // Lets the shown window handle its pending events before its children are searched.
        QCoreApplication::processEvents();
        ui::DataGrid* list = nullptr;
        // The account set list is the grid named 帐套; if several grids carry that name, the last
        // one found is used.
        for (ui::DataGrid* grid : window.findChildren<ui::DataGrid*>()) {
            if (grid->accessibleName() == QStringLiteral("帐套"))
                list = grid;
        }
        // Selects every row whose first column is one of the bench's set names, a whole row at a
        // time.
        for (int at = 0; at < list->model()->rowCount(); ++at) {
            if (names.contains(list->model()->index(at, 0).data().toString()))
                list->selectionModel()->select(list->model()->index(at, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QPushButton* sum = nullptr;
        // The summing button is found by its caption 汇总数据.
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("汇总数据"))
                sum = button;
        }
        // Each run clicks and then processes events, so the work the click leaves queued is timed
        // too.
        const Timing screen = timed(repeat, [&] {
            sum->click();
            QCoreApplication::processEvents();
        });

        // Service median over floor median: 300 ms against 120 ms prints 2.50.
        const QString ratio = QString::number(service.median / floor.median, 'f', 2);
        out() << QStringLiteral("| measure | ms (first / median) | processor ms | floor | ratio |")
              << Qt::endl
              << QStringLiteral("|---|---:|---:|---:|---:|") << Qt::endl;
        row(QStringLiteral("floor: the statements on each account set, %1 rows read").arg(floorRows), floor);
        row(QStringLiteral("CrossSummary::summarise, %1 rows combined into %2").arg(floorRows).arg(shownRows),
            service, QString::number(floor.median, 'f', 0), ratio);
        row(QStringLiteral("Txxhzf: 汇总数据 with every tab filled"), screen,
            QString::number(floor.median, 'f', 0), QString::number(screen.median / floor.median, 'f', 2));
    } catch (const db::Error& error) {
        qCritical("%s", qPrintable(error.message()));
        status = 1;
    }
    // Also reached after a db::Error, since the catch only sets the status; with --keep the sets
    // stay for the next run.
    if (!keep) {
        for (const QString& name : names)
            dialect.dropDatabase(location, name);
    }
    return status;
}
