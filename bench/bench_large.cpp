// Times the screens and actions of the system on a large book (a million funds rows, two hundred
// thousand materials lines, ...) and, next to each, its floor: the same SQL statements run
// straight through QSqlQuery with no service or screen around them.
//   bench_large [--backend sqlite|postgresql] [--scale FACTOR] [--repeat N] [--keep]
// PostgreSQL is found through CROPDESK_PG_HOST, _PORT, _USER and _PASSWORD (scripts/bench starts
// the private test server and sets them).

#include "accountsets/screens/datamanagement.h"
#include "accountsets/tablecopy.h"
#include "accountsets/upgrade.h"
#include "core/clock.h"
#include "core/login.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "export/tableexport.h"
#include "finance/fundsledger.h"
#include "finance/screens/tcwf.h"
#include "generator/largebook.h"
#include "land/landoverview.h"
#include "land/landregister.h"
#include "land/workrecords.h"
#include "land/screens/tgzrzf.h"
#include "land/screens/ttdxxf.h"
#include "land/screens/tzhxxf.h"
#include "personnel/personnel.h"
#include "personnel/screens/trsdaf.h"
#include "report/pagepainter.h"
#include "sales/sales.h"
#include "sales/screens/tcpkcf.h"
#include "schema/accountsetcreator.h"
#include "schema/passwordhash.h"
#include "schema/tables.h"
#include "schema/versions.h"
#include "stock/documentnumbers.h"
#include "stock/documents/tspkcbbf.h"
#include "stock/materialsissue.h"
#include "stock/materialsstock.h"
#include "stock/screens/trkf.h"
#include "stock/screens/tspckf.h"
#include "stock/screens/tcprkf.h"
#include "sales/screens/tkhglf.h"
#include "land/screens/tcpzzf.h"
#include "land/screens/tcpdcf.h"
#include "land/screens/trctxf.h"
#include "land/screens/ttdfpf.h"
#include "finance/screens/tcbglf.h"
#include "personnel/screens/tlggzf.h"
#include "stock/screens/tgysf.h"
#include "ui/appcontext.h"
#include "ui/backgroundread.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <optional>

using namespace cropdesk;

namespace {

// The one password of every account set the bench makes: createAccountSets and fillBook create
// with it, createBare hashes it, and openAndLogIn logs in with it, so all of them must stay equal.
const QString kPassword = QStringLiteral("bench");
// The department the login and the login floor use; createBare seeds the administrator row under
// this same name, and the lookups of openAndLogIn's floor bind it.
const QString kDepartment = QStringLiteral("办公室");
const QString kAdministrator = QStringLiteral("系统管理员");

// One stream on stdout for every printed line, made on first use; the sections flush it themselves
// after printing, so progress shows while the bench is still running.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Message boxes would block; the bench counts them and prints the unexpected ones.
class BenchMessages final : public ui::Messages
{
public:
    // Information boxes are swallowed but their text is kept, because backupAndRestore decides
    // success by comparing last() with the expected message.
    void information(QWidget*, const QString& text, const QString& = {}) override { m_last = text; }
    void warning(QWidget*, const QString& text, const QString& = {}) override { report(text); }
    void error(QWidget*, const QString& text, const QString&) override { report(text); }
    // Both questions answer yes, so every confirmation a service or window asks for goes ahead
    // without stopping the run.
    bool askOkCancel(QWidget*, const QString&, const QString& = defaultQuestionTitle()) override { return true; }
    bool askYesNo(QWidget*, const QString&, const QString& = defaultQuestionTitle()) override { return true; }
    const QString& last() const { return m_last; }

private:
    // Warnings and errors go to the Qt log instead of a dialog; the bench keeps running after
    // them, so a surprise shows only in the output.
    static void report(const QString& text) { qWarning("message box: %s", qPrintable(text)); }
    QString m_last;
};

// ---- measuring ----

double msSince(const QElapsedTimer& clock)
{
    // Nanoseconds to milliseconds with fractions kept; 2,500,000 ns gives 2.5 ms, so
    // sub-millisecond floors still yield a usable ratio.
    return double(clock.nsecsElapsed()) / 1e6;
}

// Wall-clock time of one call of `work`, in milliseconds; whatever `work` leaves pending in the
// event loop is not counted unless `work` processes it.
double timeOnce(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return msSince(clock);
}

// Takes the list by value, so sorting leaves the caller's list alone. An odd count picks the
// middle value; an even one averages the two middles: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives
// (2 + 3) / 2 = 2.5. The list must not be empty; main clamps the repeat count to at least 1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The median of `repeat` runs.
double timeMedian(int repeat, const std::function<void()>& work)
{
    // Each run is timed on its own, so one slow run moves the median less than it would move a
    // mean.
    QList<double> times;
    for (int i = 0; i < repeat; ++i)
        times << timeOnce(work);
    return median(times);
}

// Resident and peak memory of this process in MB, from /proc/self/status.
struct Memory
{
    // Both in MB; they stay 0 when /proc/self/status cannot be read, so a Row's memory columns
    // then show differences of zero.
    double rss = 0;
    double peak = 0;
};

// A line such as "VmRSS:   204800 kB" is squeezed by simplified() to three words; the second word
// in kB over 1024 gives MB, here 200. VmRSS is the resident size, VmHWM its high-water mark.
Memory memoryNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    Memory memory;
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    // Lines with fewer than two words, such as the empty one after the final newline, are skipped.
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts.at(0) == "VmRSS:")
            memory.rss = parts.at(1).toDouble() / 1024;
        else if (parts.at(0) == "VmHWM:")
            memory.peak = parts.at(1).toDouble() / 1024;
    }
    return memory;
}

// Lets the peak start again from the present resident size (Linux: "5" to clear_refs).
void resetPeak()
{
    // When the file cannot be opened nothing is written, and the peak then still holds whatever
    // earlier work pushed it to.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// One line of the final table; an absent optional prints as "-" and leaves the ratio empty.
struct Row
{
    // The text of the first column, naming the measure.
    QString what;
    // Timed before the repeats, so caches, prepared statements and lazily made objects are still
    // cold.
    std::optional<double> first; // the first (cold) run
    double ms = 0;               // median of the repeats
    std::optional<double> floor; // median of the same SQL straight through QSqlQuery
    // rss is the resident growth over the measure; peak is the high-water mark above the resident
    // size at its start, both in MB.
    std::optional<Memory> added; // added resident memory and the peak above the start
    QString note;
};

// All rows of the run, in the order the measures add them; printTable prints them after run()
// returns.
QList<Row>& rows()
{
    static QList<Row> all;
    return all;
}

// ---- the floor: plain QSqlQuery ----

class Floor
{
public:
    // Holds the handle of the connection it is given, so the floor's statements run on that same
    // database connection as the service they are set against.
    explicit Floor(const db::Connection& connection) : m_db(connection.handle()) {}

    // Runs one statement with bound values and reads every value of every row; the row count.
    int run(const QString& sql, const QVariantList& params = {})
    {
        // Forward-only lets the driver hand rows over without keeping earlier ones for scrolling
        // back.
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        bool ok = false;
        // Without parameters the statement is executed directly, unprepared; with them it is
        // prepared and bound by position, in the order of `params`.
        if (params.isEmpty()) {
            ok = query.exec(sql);
        } else {
            ok = query.prepare(sql);
            for (const QVariant& value : params)
                query.addBindValue(value);
            // A failed prepare keeps `ok` false and exec() is not even tried.
            ok = ok && query.exec();
        }
        // Any failure ends the whole process with the driver's message and the statement, so a
        // floor is never a silently short number.
        if (!ok)
            qFatal("floor: %s\n%s", qPrintable(query.lastError().text()), qPrintable(sql));
        int count = 0;
        // The column count after exec; it is 0 for statements without a result set, such as INSERT
        // without RETURNING, so their rows loop reads nothing.
        const int width = query.record().count();
        while (query.next()) {
            for (int i = 0; i < width; ++i)
                m_sink += query.value(i).isNull() ? 0 : 1;
            ++count;
        }
        // The number of rows read, which only the callers that need it use.
        return count;
    }

private:
    QSqlDatabase m_db;
    // Counts non-null values read; only written, it exists to give the reads of each value a use.
    qint64 m_sink = 0;
};

// The first page as SqlPageModel would ask for it: ORDER BY only when the selection has an order,
// then LIMIT and OFFSET placeholders. With sql "SELECT * FROM zj WHERE 金额 < ?" and orderBy "时间" it
// becomes "SELECT * FROM zj WHERE 金额 < ? ORDER BY 时间 LIMIT ? OFFSET ?".
QString pageSql(const db::Selection& selection)
{
    return selection.sql + (selection.orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + selection.orderBy) +
           QStringLiteral(" LIMIT ? OFFSET ?");
}

QVariantList pageParams(const db::Selection& selection)
{
    // The selection's own parameters first, then page size and offset 0, matching the placeholder
    // order of pageSql; params {0} become {0, kPageSize, 0}.
    return selection.params + QVariantList{ui::SqlPageModel::kPageSize, 0};
}

// ---- the bench ----

class Bench
{
public:
    // The book's name carries this process's id, so two benches on one PostgreSQL server fill
    // different databases.
    Bench(const db::ServerLocation& location, int repeat, const bench::BookSize& size)
        : m_location(location), m_dialect(db::Dialect::of(location.backend)), m_repeat(repeat), m_size(size),
          m_name(QStringLiteral("种植业_bench%1").arg(QCoreApplication::applicationPid()))
    {
    }

    // The measures run in this order: the book and the login come first because every later
    // measure needs the session and data, and the upgrade comes last because it reshapes the book.
    void run()
    {
        // Runs one member measure unless --only was given without its name.
        const auto section = [this](const char* name, void (Bench::*measure)()) {
            if (m_only.isEmpty() || m_only.contains(QLatin1String(name)))
                (this->*measure)();
        };
        section("create", &Bench::createAccountSets);
        // fillBook and openAndLogIn run even when --only leaves them out, since connection() and
        // m_context do not exist without them.
        fillBook();
        openAndLogIn();
        section("funds", &Bench::fundsWindow);
        section("export", &Bench::exportFunds);
        section("personnel", &Bench::personnelWindow);
        section("receive", &Bench::receiveOne);
        section("materials", &Bench::materialsWindow);
        section("outbound", &Bench::outboundWindow);
        section("issue", &Bench::issueOne);
        section("sales", &Bench::salesWindow);
        section("sell", &Bench::sellOne);
        section("land", &Bench::landWindow);
        section("register", &Bench::registerPlots);
        section("workrecords", &Bench::workRecordsWindow);
        section("overview", &Bench::landOverview);
        section("others", &Bench::otherWindows);
        section("stockreport", &Bench::stockReport);
        section("backup", &Bench::backupAndRestore);
        section("upgrade", &Bench::upgradeFromVersion1);
    }

    // Only the named measures (all when empty); the book is always made.
    void setOnly(const QStringList& names) { m_only = names; }
    // When set, windowFirstView also prints a cost breakdown per window part (see printPartCosts).
    void setParts(bool parts) { m_parts = parts; }

    // The session goes first so its main connection is closed before the database is dropped;
    // PostgreSQL does not drop a database that still has open connections.
    void dropBook()
    {
        m_session.reset();
        m_dialect.dropDatabase(m_location, m_name);
    }

private:
    // Valid only after openAndLogIn has made m_session; dropBook and upgradeFromVersion1 reset it,
    // after which nothing may call this.
    db::Connection& connection() { return m_session->MainConnection; }

    // Three rounds, each making a fresh set the real way and then the bare way under the same
    // name, dropping it after each. The row's first is round one, its median and floor are over
    // the three rounds; m_repeat does not change the count.
    void createAccountSets()
    {
        QList<double> times, floors;
        for (int i = 1; i <= 3; ++i) {
            // Named after the process too: two benches on one server must not meet.
            const QString name =
                QStringLiteral("种植业_benchcreate%1x%2").arg(QCoreApplication::applicationPid()).arg(i);
            times << timeOnce([&] {
                if (!schema::createAccountSet(m_location, name, kPassword).created())
                    qFatal("cannot create %s", qPrintable(name));
            });
            m_dialect.dropDatabase(m_location, name);
            floors << timeOnce([&] { createBare(name); });
            m_dialect.dropDatabase(m_location, name);
        }
        rows() << Row{QStringLiteral("create an account set"), times.first(), median(times), median(floors), {},
                      QStringLiteral("floor: the DDL and seed rows, no password hash")};
    }

    // The statements schema::createAccountSet runs, with a ready hash instead of hashing.
    void createBare(const QString& name)
    {
        // Static, so the hash is made on the first call only and the later rounds time none of it.
        static const QString hash = schema::PasswordHash::hash(kPassword);
        m_dialect.createDatabase(m_location, name);
        db::Connection bare = db::Connection::open(m_location, name);
        Floor floor(bare);
        // The whole schema and its seed rows go into one transaction, ended by the COMMIT at the
        // end, as one unit of work.
        floor.run(m_dialect.beginStatement());
        // Each stored table may need several statements for this dialect; they run in the order
        // createStatements returns them.
        for (const schema::Table& table : schema::storedTables()) {
            for (const QString& statement : schema::createStatements(table, bare.dialect()))
                floor.run(statement);
        }
        // The version row is written with the current schema version, the value
        // upgradeFromVersion1 later checks against 1.
        floor.run(QStringLiteral("INSERT INTO cropdesk_version (\"版本\") VALUES (?)"), {schema::kSchemaVersion});
        for (const char* work : {"种植", "采收/出圃"})
            floor.run(QStringLiteral("INSERT INTO lggz (\"工作\") VALUES (?)"), {QString::fromUtf8(work)});
        for (const char* department : {"办公室", "财务部", "运营部", "生产部门"})
            floor.run(QStringLiteral("INSERT INTO bm (\"部门名称\",\"人员管理权限\",\"资金管理权限\",\"生产数据权限\","
                                     "\"生产管理权限\",\"进销存管理权限\",\"客户关系管理权限\",\"单位名称\",\"单位地址\") "
                                     "VALUES (?,?,?,?,?,?,?,?,?)"),
                      {QString::fromUtf8(department), QStringLiteral("是"), QStringLiteral("是"), QStringLiteral("是"),
                       QStringLiteral("是"), QStringLiteral("是"), QStringLiteral("是"), schema::seedUnitName(),
                       schema::seedUnitAddress()});
        // The administrator row gets a hash made beforehand, the part the floor note says is left
        // out.
        floor.run(QStringLiteral("INSERT INTO zgxx (\"姓名\",\"所属部门\",\"密码\") VALUES (?,?,?)"),
                  {kAdministrator, kDepartment, hash});
        floor.run(QStringLiteral("INSERT INTO gzxx (\"姓名\",\"所属部门\",\"发放工资时间\") VALUES (?,?,?)"),
                  {kAdministrator, kDepartment, db::dateValue(QDate(2008, 8, 8))});
        for (const char* type : {"退休职工", "返聘职工", "病休职工", "在职正式职工", "在职临时职工", "外聘职工"})
            floor.run(QStringLiteral("INSERT INTO rylx (\"人员类型\") VALUES (?)"), {QString::fromUtf8(type)});
        floor.run(QStringLiteral("COMMIT"));
    }

    // Makes the book the measures run on under m_name, then fills it through a connection of its
    // own, which closes when this returns.
    void fillBook()
    {
        if (!schema::createAccountSet(m_location, m_name, kPassword).created())
            qFatal("cannot create %s", qPrintable(m_name));
        db::Connection loader = db::Connection::open(m_location, m_name);
        QElapsedTimer clock;
        clock.start();
        out() << "generating the book:";
        // Each fill reports table, row count and milliseconds; they print on one line, for example
        // " zj 1000000 rows 41234 ms;".
        for (const bench::TableFill& fill : bench::generateLargeBook(loader, m_size, core::Clock::today()))
            out() << QStringLiteral(" %1 %2 rows %3 ms;").arg(fill.table).arg(fill.rows).arg(fill.ms);
        // Milliseconds to seconds with one decimal: 83,456 ms prints as "83.5 s in all".
        out() << QStringLiteral(" %1 s in all\n").arg(double(clock.elapsed()) / 1000, 0, 'f', 1);
        // The server's own upkeep after a million inserts (autovacuum's passes over the new rows)
        // would otherwise run during the measures; an office server has done it long before.
        if (m_location.backend == db::Backend::Postgresql) {
            QElapsedTimer upkeep;
            upkeep.start();
            db::execute(loader, QStringLiteral("VACUUM (ANALYZE)"));
            out() << QStringLiteral("VACUUM (ANALYZE) %1 s\n").arg(double(upkeep.elapsed()) / 1000, 0, 'f', 1);
        }
        // Flushed so the generation report shows before the long measures start.
        out().flush();
    }

    // Times a full open-and-login: each run makes a new Session and a new main connection, lists
    // the departments and the people of the first, then logs in as the first person of
    // kDepartment. Failure ends the process.
    void openAndLogIn()
    {
        auto logIn = [this] {
            m_session = std::make_unique<core::Session>();
            m_session->AccountSet = m_name;
            m_session->MainConnection = db::Connection::open(m_location, m_name);
            const QStringList departments = core::Login::departments(connection());
            const QStringList people = core::Login::people(connection(), departments.value(0));
            if (core::Login::logIn(*m_session, kDepartment, people.value(0), kPassword) !=
                core::Login::Outcome::LoggedIn)
                qFatal("cannot log in");
        };
        // Ordering by the dialect's row key keeps rows in insertion order; min(key) per group
        // orders groups by their first row.
        const QString rowKey = db::Dialect::rowKey();
        // The four reads of a login, each on a fresh plain connection like the real login's:
        // departments, the people of one, the stored password, then the permission columns of the
        // department.
        auto floor = [&] {
            db::Connection plain = db::Connection::open(m_location, m_name);
            Floor sql(plain);
            sql.run(QStringLiteral("SELECT 所属部门 FROM zgxx GROUP BY 所属部门 ORDER BY min(%1)").arg(rowKey));
            sql.run(QStringLiteral("SELECT 姓名 FROM zgxx WHERE 所属部门 = ? GROUP BY 姓名 ORDER BY min(%1)").arg(rowKey),
                    {kDepartment});
            sql.run(QStringLiteral("SELECT 密码 FROM zgxx WHERE 所属部门 = ? AND 姓名 = ? ORDER BY %1 LIMIT 1").arg(rowKey),
                    {kDepartment, kAdministrator});
            sql.run(QStringLiteral("SELECT 人员管理权限, 资金管理权限, 生产数据权限, 生产管理权限, 进销存管理权限, "
                                   "客户关系管理权限 FROM bm WHERE 部门名称 = ? ORDER BY %1 LIMIT 1")
                        .arg(rowKey),
                    {kDepartment});
        };
        // One cold run, then the median of m_repeat more; the floor is a median of its own
        // m_repeat runs.
        const double first = timeOnce(logIn);
        const double ms = timeMedian(m_repeat, logIn);
        rows() << Row{QStringLiteral("open the account set and log in"), first, ms, timeMedian(m_repeat, floor), {},
                      QStringLiteral("Argon2id verify is in the figure, not in the floor")};
        // Built from the session left by the last timed login; every window and DataManagement
        // later takes it.
        m_context = std::make_unique<ui::AppContext>(
            ui::AppContext{*m_session, m_messages, QCoreApplication::applicationDirPath(), {}, {}});
    }

    // A window's first view: made hidden at start as the main window does, then shown (refresh and
    // first paint). `floor` runs the statements the view needs, each once.
    // Figures over whole tables arrive after the first view (read off the interface thread);
    // `filled` then says what the window shows when they are in, or why it is wrong.
    struct LateFigures
    {
        // The statements behind the late figures, timed against their arrival.
        std::function<void()> floor;
        // Returns an empty string when the window shows the expected figure, otherwise the reason,
        // which ends the run.
        std::function<QString(QWidget*)> check;
        QString note;
    };

    // The label must exist under the object name "status"; findChild returning none would be
    // dereferenced here.
    static std::function<QString(QWidget*)> statusShows(const QString& expected)
    {
        return [expected](QWidget* window) {
            const QString shown = window->findChild<QLabel*>(QStringLiteral("status"))->text();
            return shown == expected ? QString() : QStringLiteral("status shows %1, not %2").arg(shown, expected);
        };
    }

    // The floor of a window's first view: the first pages of its grids alone, each read into a
    // bare grid of the same size and place in a plain window, shown and painted (a grid on a
    // hidden page is read, not painted). Whatever the window costs above it is its own fields,
    // lists, labels and buttons. Empty when the window shows no grid.
    std::optional<double> pagesAlone(QWidget* window)
    {
        // What one grid showed: its selection, its place relative to the window, and whether it
        // was visible.
        struct Page
        {
            db::Selection selection;
            QRect geometry;
            bool shown;
        };
        QList<Page> pages;
        // Only grids whose source model is a SqlPageModel count; other grids have no selection to
        // read again.
        for (auto* grid : window->findChildren<ui::DataGrid*>()) {
            auto* model = qobject_cast<ui::SqlPageModel*>(grid->sourceModel());
            // A grid that shows nothing yet (the sales of a customer not chosen) has no page.
            if (model && !model->selection().sql.isEmpty())
                pages << Page{model->selection(), QRect(grid->mapTo(window, QPoint(0, 0)), grid->size()),
                              grid->isVisible()};
        }
        if (pages.isEmpty())
            return std::nullopt;
        // A plain widget of the window's size holds one bare DataGrid per page at the recorded
        // place, shown or hidden as the original was, so reading and painting cost the same but no
        // window logic runs.
        QWidget plain;
        plain.resize(window->size());
        QList<ui::SqlPageModel*> models;
        for (const Page& page : pages) {
            auto* grid = new ui::DataGrid(&plain);
            auto* model = new ui::SqlPageModel(grid);
            grid->setModel(model);
            grid->setGeometry(page.geometry);
            grid->setVisible(page.shown);
            models << model;
        }
        // Hiding before setting the selections and showing again after repeats the
        // hidden-then-shown path of the real window; processEvents lets the paint happen inside
        // the timing.
        const auto view = [&] {
            plain.hide();
            for (qsizetype i = 0; i < pages.size(); ++i)
                models[i]->setSelection(connection(), pages[i].selection);
            plain.show();
            QApplication::processEvents();
        };
        // One untimed view first, so the median is over warm runs only.
        view();
        return timeMedian(m_repeat, view);
    }

    // What showing `window` costs without each of its parts (and their parts), one level down:
    // where a first view spends what it spends above its grids.
    void printPartCosts(QWidget* window)
    {
        // One measure of the whole window: hide and let the hide be processed outside the timing,
        // then time show plus event processing, then wait for the background reads before the next
        // run.
        const auto view = [&] {
            QList<double> views;
            for (int i = 0; i < m_repeat; ++i) {
                window->hide();
                QApplication::processEvents();
                views << timeOnce([&] {
                    window->show();
                    QApplication::processEvents();
                });
                // The return value is ignored here; a read that does not settle only lengthens the
                // next run.
                ui::BackgroundRead::settle(600000);
            }
            return median(views);
        };
        out() << what(window) << ": " << QString::number(view(), 'f', 2) << " ms\n";
        // Each visible direct child is hidden in turn, the window measured without it, and the
        // child shown again. Recursion stops after depth 2, so parts and their parts are covered,
        // and output indents two spaces per level.
        const std::function<void(QWidget*, int)> without = [&](QWidget* parent, int depth) {
            for (QWidget* part : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // A hidden part costs nothing to leave out, so it is not measured.
                if (!part->isVisible())
                    continue;
                part->hide();
                const double ms = view();
                part->show();
                out() << QString(depth * 2, QLatin1Char(' ')) << "without " << what(part) << ": "
                      << QString::number(ms, 'f', 2) << " ms\n";
                if (depth < 2)
                    without(part, depth + 1);
            }
        };
        without(window, 1);
        out().flush();
    }

    // Class name plus the accessible name, or the object name when that is empty, e.g.
    // "QPushButton 查询"; either may be empty, leaving just the class and a space.
    static QString what(QWidget* widget)
    {
        return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
               (widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName());
    }

    // Five timings in order: making the window hidden, the first show with its event processing,
    // the first show plus waiting for the background figures, then m_repeat shows and arrivals.
    // Memory is sampled around making and the first view only. The window is kept hidden in
    // m_lastWindow, so a caller can use it afterwards.
    template <typename Window>
    void windowFirstView(const QString& what, const std::function<void()>& floor, const QString& note,
                         const std::optional<LateFigures>& late = std::nullopt)
    {
        // Events left by the previous measure are handled before the memory baseline is taken.
        QApplication::processEvents();
        resetPeak();
        const Memory before = memoryNow();
        std::unique_ptr<Window> window;
        const double made = timeOnce([&] { window = std::make_unique<Window>(*m_context); });
        const auto settle = [] {
            // Waiting that ends without the figures stops the run; a timing would otherwise be
            // missing its end.
            if (!ui::BackgroundRead::settle(600000))
                qFatal("figures did not arrive");
        };
        const double first = timeOnce([&] {
            window->show();
            QApplication::processEvents();
        });
        // Time until the figures are in counts from the show, so it adds the first view's time to
        // the wait.
        const double filled = first + timeOnce(settle);
        const Memory after = memoryNow();
        QList<double> views, arrivals;
        // Each repeat starts its clock at show; the view ends after event processing, the arrival
        // after settle, both read off the same clock.
        for (int i = 0; i < m_repeat; ++i) {
            window->hide();
            QElapsedTimer clock;
            clock.start();
            window->show();
            QApplication::processEvents();
            views << double(clock.nsecsElapsed()) / 1e6;
            settle();
            arrivals << double(clock.nsecsElapsed()) / 1e6;
            // The figure's own repaint belongs to its arrival, not to the next view.
            QApplication::processEvents();
        }
        const double again = median(views);
        if (m_parts)
            printPartCosts(window.get());
        // The SQL floor is timed after all window runs, so the window sees the database as the
        // first view did.
        const double sqlFloor = timeMedian(m_repeat, floor);
        const std::optional<double> pages = pagesAlone(window.get());
        // Three cases. No page and note "pages": the text "no page at once". No page otherwise:
        // `note` as given. A page: the pages-alone text, with note's statements and their time
        // added unless note is "pages"; "floor: page of zj" at 3.24 ms reads "... painted (page of
        // zj: 3.2 ms)".
        const QString floorNote =
            !pages                      ? (note == QLatin1String("pages") ? QStringLiteral("no page at once") : note)
            : note == QLatin1String("pages") ? QStringLiteral("floor: the grids' first pages alone, read and painted")
                                             : QStringLiteral("floor: the grids' first pages alone, read and painted (%1: %2 ms)")
                                                   .arg(note.startsWith(QStringLiteral("floor: ")) ? note.mid(7) : note)
                                                   .arg(sqlFloor, 0, 'f', 1);
        // The make row has no cold run or floor: its only figure is the single construction time.
        rows() << Row{what + QStringLiteral(": make (hidden)"), {}, made, {}, {}, {}};
        // A window that shows no page at once has no floor to hold it against.
        const std::optional<double> floorMs =
            pages ? pages : note == QLatin1String("pages") ? std::nullopt : std::optional<double>(sqlFloor);
        rows() << Row{what + QStringLiteral(": first view"), first, again, floorMs,
                      Memory{after.rss - before.rss, after.peak - before.rss}, floorNote};
        if (late) {
            // Checked once after all repeats, on what the window shows last; a wrong figure ends
            // the run with the window's name.
            const QString wrong = late->check(window.get());
            if (!wrong.isEmpty())
                qFatal("%s: %s", qPrintable(what), qPrintable(wrong));
            rows() << Row{what + QStringLiteral(": figures in (from show)"), filled, median(arrivals),
                          timeMedian(m_repeat, late->floor), {}, late->note};
        }
        // Kept alive and hidden; callers that are done with it reset m_lastWindow.
        m_lastWindow = std::move(window);
        m_lastWindow->hide();
    }

    // Four rows: the window's make, its first view and its balance arriving, then the grid page
    // plus totals straight through the services, and the expenditure detail of the last seven
    // days.
    void fundsWindow()
    {
        finance::FundsLedger ledger(connection());
        const db::Selection all = ledger.allBookings();
        // Income and expenditure summed apart over the whole funds ledger; CASE without ELSE
        // leaves the other sign out of each sum.
        const QString totalsSql = QStringLiteral(
            "SELECT sum(CASE WHEN 金额 > 0 THEN 金额 END), sum(CASE WHEN 金额 < 0 THEN 金额 END) FROM zj");
        auto floor = [&] {
            Floor sql(connection());
            sql.run(pageSql(all), pageParams(all));
            sql.run(totalsSql);
        };
        auto pageFloor = [&] {
            Floor sql(connection());
            sql.run(pageSql(all), pageParams(all));
        };
        auto totalsFloor = [&] {
            Floor sql(connection());
            sql.run(totalsSql);
        };
        // The expected balance text is worked out from the ledger before the window opens, so the
        // check compares the window against the service itself.
        const QString balance = finance::balanceLabel(ledger.totals().balance()).text;
        auto balanceShown = [balance](QWidget* window) {
            const QString shown = window->findChild<QLabel*>(QStringLiteral("balance"))->text();
            return shown == balance ? QString() : QStringLiteral("balance shows %1, not %2").arg(shown, balance);
        };
        windowFirstView<finance::Tcwf>(QStringLiteral("funds window Tcwf"), pageFloor,
                                       QStringLiteral("floor: page of zj"),
                                       LateFigures{totalsFloor, balanceShown,
                                                   QStringLiteral("floor: totals over the ledger")});
        // The window is freed before the service measures so its background reads do not run
        // alongside them.
        m_lastWindow.reset();

        ui::SqlPageModel model;
        auto service = [&] {
            model.setSelection(connection(), ledger.allBookings());
            const finance::Totals totals = ledger.totals();
            // The balance text goes to the message sink, so the label text is made as the window
            // would make it.
            m_messages.information(nullptr, finance::balanceLabel(totals.balance()).text);
        };
        rows() << Row{QStringLiteral("funds: grid page + totals (service)"), timeOnce(service),
                      timeMedian(m_repeat, service), timeMedian(m_repeat, floor), {},
                      QStringLiteral("SqlPageModel + FundsLedger::totals")};

        // The range runs from seven days back to today; the floor's bounds are half-open, up to
        // the start of tomorrow, so all of today counts.
        const QDate to = core::Clock::today();
        const QDate from = to.addDays(-7);
        auto detail = [&] {
            const finance::DetailView view =
                ledger.detail(finance::Period::Range, finance::Direction::Expenditure, from, to);
            model.setSelection(connection(), view.rows);
        };
        // Made once outside the timing, so the floor reads exactly the selection the timed detail
        // builds.
        const finance::DetailView shape =
            ledger.detail(finance::Period::Range, finance::Direction::Expenditure, from, to);
        auto detailFloor = [&] {
            Floor sql(connection());
            sql.run(pageSql(shape.rows), pageParams(shape.rows));
            // The same income and expenditure sums, narrowed to the date range.
            sql.run(totalsSql + QStringLiteral(" WHERE 时间 >= ? AND 时间 < ?"),
                    {db::dateValue(from), db::dateValue(to.addDays(1))});
            // Expenditure per funds type within the range.
            sql.run(QStringLiteral("SELECT 类型, sum(金额) FROM zj WHERE 时间 >= ? AND 时间 < ? AND 金额 < 0 "
                                   "GROUP BY 类型"),
                    {db::dateValue(from), db::dateValue(to.addDays(1))});
        };
        rows() << Row{QStringLiteral("funds: 查看明细, last 7 days, expenditure"), timeOnce(detail),
                      timeMedian(m_repeat, detail), timeMedian(m_repeat, detailFloor), {},
                      QStringLiteral("FundsLedger::detail + first page")};
    }

    // The funds grid's whole query written to a file, as its context menu does; +peak shows the
    // rows are streamed, not held.
    void exportFunds()
    {
        // Exports the full funds selection once to XLSX and once to CSV, each in a fresh temporary
        // folder file, timing and memory-sampling each.
        finance::FundsLedger ledger(connection());
        const db::Selection all = ledger.allBookings();
        const QList<exporting::Column> columns = {{QStringLiteral("类型"), QStringLiteral("资金来源/用途")},
                                                  {QStringLiteral("金额"), QStringLiteral("金额")},
                                                  {QStringLiteral("时间"), QStringLiteral("时间"), true},
                                                  {QStringLiteral("备注"), QStringLiteral("备注")}};
        auto floor = [&] {
            Floor sql(connection());
            // The floor is the whole ordered query with no LIMIT, read once through the same
            // connection.
            sql.run(all.sql + QStringLiteral(" ORDER BY ") + all.orderBy, all.params);
        };
        const double floorMs = timeOnce(floor);
        QTemporaryDir folder;
        for (const auto format : {exporting::Format::Xlsx, exporting::Format::Csv}) {
            const bool excel = format == exporting::Format::Xlsx;
            const QString path = folder.filePath(excel ? QStringLiteral("zj.xlsx") : QStringLiteral("zj.csv"));
            // The peak is reset before each format, so the XLSX export's peak does not hide the
            // CSV one's.
            resetPeak();
            const Memory before = memoryNow();
            exporting::Result result;
            const double ms = timeOnce([&] {
                // The progress callback always returns true, so the export runs to the end.
                result = exporting::exportTable({&connection(), all, {}}, columns, format, path,
                                                [](qint64, qint64) { return true; });
            });
            const Memory after = memoryNow();
            if (!result.ok())
                qFatal("export: %s", qPrintable(result.error));
            // A single run per format, so first and median are the same figure; the file size is
            // in millions of bytes, 12,345,678 bytes giving "12.3 MB".
            rows() << Row{QStringLiteral("funds grid exported to %1 (%2 rows)")
                              .arg(excel ? QStringLiteral("XLSX") : QStringLiteral("CSV"))
                              .arg(result.rows),
                          ms, ms, floorMs, Memory{after.rss - before.rss, after.peak - before.rss},
                          QStringLiteral("%1 MB file; floor: the whole query read once")
                              .arg(double(QFileInfo(path).size()) / 1e6, 0, 'f', 1)};
        }
    }

    // The personnel window's first view, with the wage totals label checked against the Personnel
    // service once the figures arrive.
    void personnelWindow()
    {
        auto floor = [&] {
            Floor sql(connection());
            // One page of staff rows in key order, with the key first as column "rowkey".
            sql.run(QStringLiteral("SELECT %1 AS rowkey, * FROM zgxx ORDER BY %1 LIMIT 200 OFFSET 0")
                        .arg(db::Dialect::rowKey()));
        };
        const personnel::Personnel staff(connection(), QString());
        const QString totals = personnel::totalsLabel(staff.totals());
        auto totalsFloor = [&] {
            Floor sql(connection());
            QStringList sums;
            // Each wage column summed in cents through the dialect helpers, so the floor adds up
            // what the service adds up.
            for (const char* column : {"实发工资", "应发工资", "应扣工资"})
                sums << db::sumOfCents(db::centsOf(QString::fromUtf8(column)));
            sql.run(QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM gzxx"));
        };
        auto totalsShown = [totals](QWidget* window) {
            const QString shown = window->findChild<QLabel*>(QStringLiteral("totals"))->text();
            return shown == totals ? QString() : QStringLiteral("totals show %1, not %2").arg(shown, totals);
        };
        windowFirstView<personnel::Trsdaf>(QStringLiteral("personnel window Trsdaf"), floor,
                                           QStringLiteral("floor: one page of zgxx"),
                                           LateFigures{totalsFloor, totalsShown,
                                                       QStringLiteral("floor: wage sums over gzxx")});
        m_lastWindow.reset();
    }

    // Every call gives a new receipt line for the same fertiliser item; only the quantity changes,
    // 10 + i, so successive lines differ.
    stock::InboundLine lineToReceive(int i) const
    {
        stock::InboundLine line;
        line.receiptNumber = stock::MaterialsStock::kNewReceipt;
        line.supplier = QStringLiteral("昆明丰收农资有限公司");
        line.type = QStringLiteral("肥料");
        line.name = QStringLiteral("复合肥");
        line.spec = QStringLiteral("50公斤");
        line.unit = QStringLiteral("袋");
        line.priceText = QStringLiteral("120.5");
        line.quantityText = QString::number(10 + i);
        line.receivedOn = core::Clock::today();
        line.expiresOn = core::Clock::today().addYears(2);
        line.handledBy = QStringLiteral("李四");
        return line;
    }

    // Times a receipt through MaterialsStock::receive, against a floor of the statements of one
    // receipt in one transaction, then the number search alone.
    void receiveOne()
    {
        stock::MaterialsStock materials(connection());
        int i = 0;
        // The counter moves on each call, so the first run and every repeat receive a new line.
        auto receive = [&] {
            if (!materials.receive(lineToReceive(i++)).received())
                qFatal("receive refused");
        };
        const QString rowKey = db::Dialect::rowKey();
        // Transaction-scoped advisory locks are taken only on PostgreSQL and released by the
        // COMMIT.
        const bool locks = m_dialect.backend() == db::Backend::Postgresql;
        auto highest = [&](Floor& sql) { highestNumber(sql, QStringLiteral("sprk"), QStringLiteral("入库单号"), QStringLiteral("SPRK")); };
        const QString today = core::Clock::today().toString(QStringLiteral("yyyyMMdd"));
        int f = 0;
        auto floor = [&] {
            // The floor's lines use their own counter; its first run gets quantity 10 and amount
            // 10 × 120.5 = 1205.
            const stock::InboundLine line = lineToReceive(f++);
            const double quantity = line.quantityText.toDouble();
            const double amount = quantity * 120.5;
            Floor sql(connection());
            sql.run(m_dialect.beginStatement());
            if (locks)
                sql.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(4711)});
            highest(sql);
            // The counter has already moved, so the first floor number ends in 901, then 902 and
            // so on after today's date.
            const QString number = QStringLiteral("SPRK") + today + QString::number(900 + f);
            // The funds row books the cost as a negative amount, an expenditure.
            sql.run(QStringLiteral("INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("购买肥料"), -amount, db::dateValue(line.receivedOn), QStringLiteral("购买\"复合肥\"10袋")});
            sql.run(QStringLiteral("INSERT INTO sprk (入库单号, 供应商名称, 商品名称, 商品规格, 商品单价, 商品数量, 金额, "
                                   "入库时间, 经办人, 备注, 商品类型, 保质期至, 商品单位) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {number, line.supplier, line.name, line.spec, 120.5, quantity, amount,
                     db::dateValue(line.receivedOn), line.handledBy, QString(), line.type,
                     db::dateValue(line.expiresOn), line.unit});
            if (locks)
                sql.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(4712)});
            // Type and spec compared through COALESCE, so a NULL and an empty value find the same
            // stock item.
            const QString item =
                QStringLiteral(" WHERE COALESCE(商品类型, '') = ? AND 商品名称 = ? AND COALESCE(商品规格, '') = ?");
            // The item's existing total row is looked up first, then its quantity and amount
            // raised by this line.
            sql.run(QStringLiteral("SELECT ") + rowKey + QStringLiteral(" FROM spzrk") + item +
                        QStringLiteral(" ORDER BY ") + rowKey + QStringLiteral(" LIMIT 1"),
                    {line.type, line.name, line.spec});
            sql.run(QStringLiteral("UPDATE spzrk SET 商品数量 = COALESCE(商品数量, 0) + ?, 商品金额 = COALESCE(商品金额, 0) + ?") +
                        item,
                    {quantity, amount, line.type, line.name, line.spec});
            sql.run(QStringLiteral("COMMIT"));
        };
        const double first = timeOnce(receive);
        rows() << Row{QStringLiteral("receive one materials line"), first, timeMedian(m_repeat, receive),
                      timeMedian(m_repeat, floor), {}, QStringLiteral("number + funds row + line + total, one transaction")};
        const double highestMs = timeMedian(m_repeat, [&] {
            Floor sql(connection());
            highest(sql);
        });
        // The number search is its own service and floor: both figures are the same measure.
        rows() << Row{QStringLiteral("  of which: highest SPRK number"), {}, highestMs, highestMs, {},
                      QStringLiteral("DocumentNumbers::highest alone")};
    }

    // The two range reads of DocumentNumbers::highest: the newest number of the prefix, then the
    // longest and greatest of its date.
    void highestNumber(Floor& sql, const QString& table, const QString& column, const QString& prefix)
    {
        // The upper bound is the prefix with its fourth character raised by one: "SPRK" gives
        // "SPRL", so [SPRK, SPRL) holds every number starting with SPRK and can use an index on
        // the column.
        const QString next = prefix.left(3) + QChar(prefix.at(3).unicode() + 1);
        const QString range = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + column +
                              QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
        // The newest number is read on the main connection but outside the Floor, so it is timed
        // with the floor without adding rows to it.
        QSqlQuery query(connection().handle());
        query.prepare(QStringLiteral("SELECT ") + column + range + QStringLiteral(" ORDER BY ") + column +
                      QStringLiteral(" DESC LIMIT 1"));
        query.addBindValue(prefix);
        query.addBindValue(next);
        // The prefix must already have a number in the table; otherwise the run ends.
        if (!query.exec() || !query.next())
            qFatal("floor: no %s number", qPrintable(prefix));
        // Its first twelve characters, the four-letter prefix and the eight date digits, pick the
        // day whose numbers are searched next.
        const QString head = query.value(0).toString().left(12);
        // Length first, then text: "SPRK<day>10" sorts before "SPRK<day>9" as text but is longer,
        // so it comes out as the greatest. The binds are head as the lower bound, next, the length
        // 12 and head again.
        sql.run(QStringLiteral("SELECT ") + column + range + QStringLiteral(" AND substr(") + column +
                    QStringLiteral(", 1, ?) = ? ORDER BY length(") + column + QStringLiteral(") DESC, ") + column +
                    QStringLiteral(" DESC LIMIT 1"),
                {head, next, 12, head});
    }

    // The materials window's first view, then 查询/统计 inside it, then the same lines and summary
    // through the services for all lines and for one type over a year.
    void materialsWindow()
    {
        stock::MaterialsStock materials(connection());
        // A default query, which the row names take as all lines.
        const stock::InboundQuery all;
        const db::Selection lines = materials.lines(all);
        const db::Selection totals = materials.totals(stock::MaterialsStock::kAllTypes);
        const QString summaryAll = QStringLiteral("SELECT count(*), COALESCE(sum(金额), 0) FROM sprk");
        auto floor = [&] {
            Floor sql(connection());
            sql.run(pageSql(totals), pageParams(totals));
            sql.run(pageSql(lines), pageParams(lines));
        };
        auto summaryFloor = [&] {
            Floor sql(connection());
            sql.run(summaryAll);
        };
        const QString status = materials.summarise(all).statusLine;
        // Same status line check as the window: the summary is made by the service before the
        // window opens.
        windowFirstView<stock::Trkf>(QStringLiteral("materials window Trkf"), floor,
                                     QStringLiteral("floor: page of spzrk + page of sprk"),
                                     LateFigures{summaryFloor, statusShows(status), QStringLiteral("floor: count/sum")});

        // windowFirstView<stock::Trkf> left a Trkf in m_lastWindow, so the cast holds.
        auto* trkf = static_cast<stock::Trkf*>(m_lastWindow.get());
        // Shown again so query() runs on a visible window, as a click would.
        trkf->show();
        QApplication::processEvents();
        auto linesFloor = [&] {
            Floor sql(connection());
            sql.run(pageSql(lines), pageParams(lines));
            sql.run(summaryAll);
        };
        rows() << Row{QStringLiteral("materials: 查询/统计 in the window"), timeOnce([&] { trkf->query(); }),
                      timeMedian(m_repeat, [&] { trkf->query(); }), timeMedian(m_repeat, linesFloor), {},
                      QStringLiteral("Trkf::query(), all lines")};
        trkf->hide();
        m_lastWindow.reset();

        ui::SqlPageModel model;
        // The service path without a window: the model takes the page, the summary's status line
        // goes to the message sink.
        auto service = [&](const stock::InboundQuery& query) {
            model.setSelection(connection(), materials.lines(query));
            m_messages.information(nullptr, materials.summarise(query).statusLine);
        };
        rows() << Row{QStringLiteral("materials: lines()+summarise(), all"), timeOnce([&] { service(all); }),
                      timeMedian(m_repeat, [&] { service(all); }), timeMedian(m_repeat, linesFloor), {},
                      QStringLiteral("service + SqlPageModel")};

        // Both filters on: type 肥料 and the year back from today.
        stock::InboundQuery year;
        year.byType = year.byDate = true;
        year.type = QStringLiteral("肥料");
        year.to = core::Clock::today();
        year.from = year.to.addYears(-1);
        const db::Selection yearLines = materials.lines(year);
        // Bound in the order of the WHERE added below: from, the start of the day after today,
        // then the type.
        const QVariantList yearParams{db::dateValue(year.from), db::dateValue(year.to.addDays(1)), year.type};
        auto yearFloor = [&] {
            Floor sql(connection());
            sql.run(pageSql(yearLines), pageParams(yearLines));
            sql.run(summaryAll + QStringLiteral(" WHERE 入库时间 >= ? AND 入库时间 < ? AND 商品类型 = ?"), yearParams);
        };
        rows() << Row{QStringLiteral("materials: lines()+summarise(), 肥料 last year"), timeOnce([&] { service(year); }),
                      timeMedian(m_repeat, [&] { service(year); }), timeMedian(m_repeat, yearFloor), {},
                      QStringLiteral("by type and date")};
    }

    // The land window's first view against one page of plots and the unit names.
    void landWindow()
    {
        const db::Selection plots = land::LandRegister(connection()).list();
        auto floor = [&] {
            Floor sql(connection());
            sql.run(pageSql(plots), pageParams(plots));
            // Unit names trimmed and listed once each, ordered by their first row.
            sql.run(QStringLiteral("SELECT trim(单位名称) FROM bm GROUP BY trim(单位名称) ORDER BY min(%1)")
                        .arg(db::Dialect::rowKey()));
        };
        windowFirstView<land::Ttdxxf>(QStringLiteral("land window Ttdxxf"), floor,
                                      QStringLiteral("floor: page of td + units of bm"));
        m_lastWindow.reset();
    }

    // The work records window against its lists and its three grid pages.
    void workRecordsWindow()
    {
        land::WorkRecords records(connection());
        const db::Selection stock = records.stock();
        const db::Selection log = records.records();
        const db::Selection plantings = records.plantings();
        auto floor = [&] {
            Floor sql(connection());
            sql.run(QStringLiteral("SELECT trim(土地编号) FROM td GROUP BY trim(土地编号) ORDER BY min(%1)")
                        .arg(db::Dialect::rowKey()));
            sql.run(QStringLiteral("SELECT 工作 FROM lggz ORDER BY %1").arg(db::Dialect::rowKey()));
            // The people assigned to the plot value kUnrelatedPlot, compared after trimming.
            sql.run(QStringLiteral("SELECT 姓名 FROM tdfp WHERE trim(COALESCE(土地编号, '')) = ? ORDER BY %1")
                        .arg(db::Dialect::rowKey()),
                    {land::WorkRecords::kUnrelatedPlot});
            sql.run(pageSql(stock), pageParams(stock));
            sql.run(pageSql(log), pageParams(log));
            sql.run(pageSql(plantings), pageParams(plantings));
        };
        windowFirstView<land::Tgzrzf>(QStringLiteral("work records window Tgzrzf"), floor,
                                      QStringLiteral("floor: plots of td + lggz + tdfp + pages of sprk, gzjd, cpzz"));
        m_lastWindow.reset();
    }

    // The overview's first page of picture buttons, and its last page, over every plot.
    // The other windows of the book: their first views read pages and show their figures later,
    // so their floor is the pages alone.
    void otherWindows()
    {
        // A generic lambda templated on the window type, called with an explicit template
        // argument; each window gets an empty SQL floor and the note "pages", so its floor is the
        // pages-alone measure or none.
        const auto view = [this]<typename Window>(const QString& what) {
            windowFirstView<Window>(what, [] {}, QStringLiteral("pages"));
            m_lastWindow.reset();
        };
        view.template operator()<stock::Tcprkf>(QStringLiteral("product inbound window Tcprkf (20,000 lots)"));
        view.template operator()<sales::Tkhglf>(QStringLiteral("customer window Tkhglf (2,000 customers)"));
        view.template operator()<land::Tcpzzf>(QStringLiteral("planting window Tcpzzf (50,000 plots and plantings)"));
        view.template operator()<land::Tcpdcf>(QStringLiteral("survey window Tcpdcf (50,000 plantings)"));
        view.template operator()<land::Trctxf>(QStringLiteral("reminder window Trctxf (50,000 plots)"));
        view.template operator()<land::Ttdfpf>(QStringLiteral("plot allocation window Ttdfpf (50,000 plots)"));
        view.template operator()<finance::Tcbglf>(QStringLiteral("cost window Tcbglf (50,000 plantings)"));
        view.template operator()<personnel::Tlggzf>(QStringLiteral("temporary-worker wage window Tlggzf"));
        view.template operator()<stock::Tgysf>(QStringLiteral("supplier window Tgysf"));
    }

    // The overview's first view, with the page list checked against the service's page count, then
    // the service's last page against the same SQL at that offset.
    void landOverview()
    {
        // Plot numbers with the empty one left out, once each.
        const QString identifiers =
            QStringLiteral("SELECT 土地编号 FROM td WHERE 土地编号 <> '' GROUP BY 土地编号");
        // One page of plot numbers first, then for each whether any planting row names it, as 1 or
        // 0.
        const QString pageSql =
            QStringLiteral(
                "SELECT p.土地编号, CASE WHEN EXISTS (SELECT 1 FROM cpzz WHERE cpzz.土地编号 = p.土地编号) "
                "THEN 1 ELSE 0 END FROM (") +
            identifiers + QStringLiteral(" ORDER BY 土地编号 LIMIT ? OFFSET ?) p ORDER BY p.土地编号");
        auto floor = [&](int page, bool count) {
            Floor sql(connection());
            if (count)
                sql.run(QStringLiteral("SELECT count(*) FROM (") + identifiers + QStringLiteral(") p"));
            // Offset is page × kPerPage, so page 0 starts at the first plot.
            sql.run(pageSql, {land::LandOverview::kPerPage, page * land::LandOverview::kPerPage});
        };
        const land::LandOverview overview(connection());
        // The expected number of pages comes from the service's plot count.
        const int pages = land::LandOverview::pageCount(overview.plotCount());
        auto listed = [pages](QWidget* window) {
            // Stays -1 when no list has the accessible name 页, so a missing list also fails the
            // check.
            int shown = -1;
            for (const QComboBox* list : window->findChildren<QComboBox*>())
                if (list->accessibleName() == QStringLiteral("页"))
                    shown = list->count();
            return shown == pages ? QString() : QStringLiteral("%1 pages listed, not %2").arg(shown).arg(pages);
        };
        windowFirstView<land::Tzhxxf>(
            QStringLiteral("land overview Tzhxxf"), [&] { floor(0, false); },
            QStringLiteral("floor: first page of td, planted state by index from cpzz"),
            LateFigures{[&] {
                            Floor sql(connection());
                            sql.run(QStringLiteral("SELECT count(*) FROM (") + identifiers + QStringLiteral(") p"));
                        },
                        listed, QStringLiteral("floor: count of plots")});
        m_lastWindow.reset();

        // pages - 1 is the last page; a book with no plots would make it -1.
        const int last = pages - 1;
        auto service = [&] {
            // An empty last page ends the run, since its timing would not measure a real page.
            if (overview.page(last).isEmpty())
                qFatal("overview: last page empty");
        };
        rows() << Row{QStringLiteral("land overview: last page (service)"),
                      timeOnce(service),
                      timeMedian(m_repeat, service),
                      timeMedian(m_repeat, [&] { floor(last, false); }),
                      {},
                      QStringLiteral("LandOverview::page")};
    }

    // "新增" of an owner-run plot, and of a leased-in one whose rent is booked: the balance test
    // reads the sum of the whole ledger.
    void registerPlots()
    {
        // Two rows: registering an owner-run plot, then a leased-in one whose rent goes into the
        // funds ledger.
        land::LandRegister land(connection());
        const bool locks = m_dialect.backend() == db::Backend::Postgresql;
        int i = 0;
        // Every plot gets the unit 第一分场 and a number "新" plus n; area 12.5 and rent 800 are the
        // texts the floor binds as numbers.
        auto entry = [](int n, const QString& type) {
            return land::PlotEntry{QStringLiteral("第一分场"), QStringLiteral("新%1").arg(n), false,
                                   QStringLiteral("12.5"), type, QStringLiteral("800"), QStringLiteral("沙壤土")};
        };
        // The counter moves on each call, so each registration has a new number and passes the
        // duplicate check.
        auto registerOne = [&](const QString& type) {
            if (!land.add(entry(i++, type), true).accepted())
                qFatal("register refused");
        };
        const QString rowKey = db::Dialect::rowKey();
        int f = 0;
        auto floor = [&](bool rent) {
            // The floor's numbers start at 100000, apart from the service's which start at 0.
            const land::PlotEntry plot = entry(100000 + f++, rent ? land::LandRegister::kLeasedIn : land::LandRegister::kOwnRun);
            Floor sql(connection());
            sql.run(m_dialect.beginStatement());
            if (locks)
                sql.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(4713)});
            // The duplicate check: plots with this number in this unit.
            sql.run(QStringLiteral("SELECT count(*) FROM td WHERE 土地编号 = ? AND COALESCE(所属单位, '') = ?"),
                    {plot.number, plot.unit});
            if (rent) {
                if (locks)
                    sql.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(4714)});
                // The sums over the whole ledger, the read the balance test needs before the rent
                // is booked.
                sql.run(QStringLiteral("SELECT sum(CASE WHEN 金额 > 0 THEN 金额 END), sum(CASE WHEN 金额 < 0 THEN 金额 END) FROM zj"));
                // The rent of 800 booked as an expenditure of today.
                sql.run(QStringLiteral("INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)"),
                        {land::LandRegister::kRentType, -800.0, db::dateValue(core::Clock::today()),
                         land::LandRegister::rentNote(plot.unit, plot.number, plot.type)});
            }
            // The rent column gets a NULL double for an owner-run plot; RETURNING gives back the
            // new key as the register would read it.
            sql.run(QStringLiteral("INSERT INTO td (土地编号, 面积, 土壤性质, 土地类型, 每生产周期租金, 所属单位, 备注) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING ") + rowKey,
                    {plot.number, 12.5, plot.note, plot.type, rent ? QVariant(800.0) : QVariant(QMetaType(QMetaType::Double)),
                     plot.unit, land::LandRegister::kPlotMarker});
            sql.run(QStringLiteral("COMMIT"));
        };
        const auto ownRun = [&] { registerOne(land::LandRegister::kOwnRun); };
        rows() << Row{QStringLiteral("register one plot (新增, 自营地)"), timeOnce(ownRun), timeMedian(m_repeat, ownRun),
                      timeMedian(m_repeat, [&] { floor(false); }), {},
                      QStringLiteral("duplicate check + td row, one transaction")};
        const auto leasedIn = [&] { registerOne(land::LandRegister::kLeasedIn); };
        rows() << Row{QStringLiteral("register a leased-in plot, rent booked"), timeOnce(leasedIn),
                      timeMedian(m_repeat, leasedIn), timeMedian(m_repeat, [&] { floor(true); }), {},
                      QStringLiteral("+ balance over the ledger + zj row")};
    }

    // The outbound window against its three grid pages and the issue summary.
    void outboundWindow()
    {
        stock::MaterialsIssue issue(connection());
        const db::Selection lots = issue.lots({});
        const db::Selection issues = issue.issues({});
        const db::Selection damages = issue.damages();
        auto floor = [&] {
            Floor sql(connection());
            sql.run(pageSql(issues), pageParams(issues));
            sql.run(pageSql(lots), pageParams(lots));
            sql.run(pageSql(damages), pageParams(damages));
        };
        auto summaryFloor = [&] {
            Floor sql(connection());
            sql.run(QStringLiteral("SELECT count(*), COALESCE(sum(金额), 0) FROM sprk"));
        };
        windowFirstView<stock::Tspckf>(QStringLiteral("outbound window Tspckf"), floor,
                                       QStringLiteral("floor: page of spck + page of sprk + page of spps"),
                                       LateFigures{summaryFloor, statusShows(issue.summarise({}).statusLine),
                                                   QStringLiteral("floor: count/sum")});
        m_lastWindow.reset();
    }

    // Adds one lot, then times issuing one unit from it, against a floor of the statements of one
    // issue in one transaction.
    void issueOne()
    {
        // A lot large enough for every repeat, among the 200,000 of the book.
        db::execute(connection(),
                    QStringLiteral("INSERT INTO sprk (入库单号, 供应商名称, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, "
                                   "商品单价, 金额, 入库时间, 保质期至) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("SPRK201601011"), QStringLiteral("昆明丰收农资有限公司"), QStringLiteral("肥料"),
                     QStringLiteral("复合肥"), QStringLiteral("50公斤"), 1e6, QStringLiteral("袋"), 120.5, 1.205e8,
                     db::dateValue(core::Clock::today()), db::dateValue(core::Clock::today().addYears(2))});
        // The greatest key in sprk, taken as the lot just inserted.
        const qint64 lot =
            db::scalar(connection(), QStringLiteral("SELECT max(") + db::Dialect::rowKey() + QStringLiteral(") FROM sprk"))
                .toLongLong();
        stock::MaterialsIssue issue(connection());
        // kNewIssue and the handler, dated today, with the last field left empty.
        const stock::IssueDetails details{stock::MaterialsIssue::kNewIssue, QStringLiteral("李四"), core::Clock::today(), {}};
        auto service = [&] {
            if (!issue.issue(lot, 1.0, details).issued())
                qFatal("issue refused");
        };
        const bool locks = m_dialect.backend() == db::Backend::Postgresql;
        const QString today = core::Clock::today().toString(QStringLiteral("yyyyMMdd"));
        int f = 0;
        auto floor = [&] {
            Floor sql(connection());
            sql.run(m_dialect.beginStatement());
            if (locks)
                sql.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(4713)});
            highestNumber(sql, QStringLiteral("spck"), QStringLiteral("出库单号"), QStringLiteral("SPCK"));
            // The guarded update takes one unit only while at least one is left; the bound 1.0 -
            // 1e-9 lets a quantity that rounding left just under 1 still pass. The amount is the
            // rounded remaining quantity times the price: 999,999 × 120.5 = 120,499,879.5.
            sql.run(QStringLiteral("UPDATE sprk SET 商品数量 = 商品数量 - ?, 金额 = ") +
                        db::roundedToCents(QStringLiteral("(商品数量 - ?) * COALESCE(商品单价, 0)")) + QStringLiteral(" WHERE ") +
                        db::Dialect::rowKey() + QStringLiteral(" = ? AND 商品数量 >= ? RETURNING 商品数量, 商品名称, 商品类型, 商品单位"),
                    {1.0, 1.0, lot, 1.0 - 1e-9});
            sql.run(QStringLiteral("INSERT INTO spck (出库单号, 商品名称, 数量, 经办人, 出库时间, 商品类型, 备注, 单位) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QString(QStringLiteral("SPCK") + today + QString::number(900 + f++)), QStringLiteral("复合肥"), 1.0,
                     QStringLiteral("李四"), db::dateValue(core::Clock::today()), QStringLiteral("肥料"), QString(),
                     QStringLiteral("袋")});
            sql.run(QStringLiteral("COMMIT"));
        };
        const double first = timeOnce(service);
        rows() << Row{QStringLiteral("issue one materials line (出库, 100,000 issued)"), first, timeMedian(m_repeat, service),
                      timeMedian(m_repeat, floor), {}, QStringLiteral("number + guarded lot update + issue line, one transaction")};
    }

    // The sales window against its three grid pages and the count of product lots.
    void salesWindow()
    {
        sales::Sales sales(connection());
        const db::Selection lines = sales.lines({});
        const db::Selection lots = sales.lots({});
        const db::Selection damages = sales.damages();
        auto floor = [&] {
            Floor sql(connection());
            sql.run(pageSql(lines), pageParams(lines));
            sql.run(pageSql(lots), pageParams(lots));
            sql.run(pageSql(damages), pageParams(damages));
        };
        auto countFloor = [&] {
            Floor sql(connection());
            sql.run(QStringLiteral("SELECT count(*) FROM cprk"));
        };
        windowFirstView<sales::Tcpkcf>(QStringLiteral("sales window Tcpkcf"), floor,
                                       QStringLiteral("floor: page of xs + page of cprk + page of psdj"),
                                       LateFigures{countFloor, statusShows(sales.lotStatus({})),
                                                   QStringLiteral("floor: count of cprk")});
        m_lastWindow.reset();
    }

    // Adds one lot, then times selling 4 at 5 from it, against a floor of the statements of one
    // sale in one transaction.
    void sellOne()
    {
        // A lot large enough for every repeat, among the lots of the book.
        const qint64 lot =
            db::scalar(
                connection(),
                QStringLiteral(
                    "INSERT INTO cprk (入库单号, 产品类型, 名称, 数量, 单位, 等级, 规格, 成本价, 种植单位, "
                    "产地, "
                    "土地, 入库时间, 种植时间) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ") +
                    db::Dialect::rowKey(),
                {QStringLiteral("CPRK201601011"), QStringLiteral("初级产品"), QStringLiteral("月季"), 1e6,
                 QStringLiteral("株"), QStringLiteral("一级"), QStringLiteral("高一米"), 2.0,
                 QStringLiteral("一分场"), QStringLiteral("城南路1号"), QStringLiteral("A01"),
                 db::dateValue(core::Clock::today()), db::dateValue(core::Clock::today().addYears(-1))})
                .toLongLong();
        sales::Sales sales(connection());
        sales::SaleEntry entry;
        // A new slip; price "5" and quantity "4" make a sale of 20.
        entry.slipNumber = sales::Sales::kNewSlip;
        entry.lot = lot;
        entry.unit = QStringLiteral("株");
        entry.priceText = QStringLiteral("5");
        entry.quantityText = QStringLiteral("4");
        entry.soldOn = core::Clock::today();
        entry.handledBy = QStringLiteral("李四");
        entry.customer = QStringLiteral("花语公司");
        auto service = [&] {
            if (!sales.sell(entry).sold())
                qFatal("sale refused");
        };
        const bool locks = m_dialect.backend() == db::Backend::Postgresql;
        const QString rowKey = db::Dialect::rowKey();
        const QString today = core::Clock::today().toString(QStringLiteral("yyyyMMdd"));
        int f = 0;
        auto floor = [&] {
            Floor sql(connection());
            sql.run(m_dialect.beginStatement());
            // The lot row is read first, every column the sale copies onto its line.
            sql.run(QStringLiteral("SELECT 入库单号, 产品类型, 名称, 加工后名称, 单位, 等级, 规格, 种植单位, "
                                   "产地, 土地, 经办人, "
                                   "备注, 数量, 成本价, 入库时间, 保质期至, 种植时间 FROM cprk WHERE ") +
                        rowKey + QStringLiteral(" = ?"),
                    {lot});
            // The customer's type, read from the first matching customer row.
            sql.run(QStringLiteral("SELECT 客户类型 FROM kh WHERE 姓名 = ? ORDER BY ") + rowKey +
                        QStringLiteral(" LIMIT 1"),
                    {QStringLiteral("花语公司")});
            if (locks)
                sql.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(4714)});
            highestNumber(sql, QStringLiteral("xs"), QStringLiteral("出库单号"), QStringLiteral("CPXS"));
            // The same guard as issuing: four units are taken only while at least 4 - 1e-9 are
            // left.
            sql.run(QStringLiteral("UPDATE cprk SET 数量 = 数量 - ? WHERE ") + rowKey +
                        QStringLiteral(" = ? AND 数量 >= ? RETURNING 数量"),
                    {4.0, lot, 4.0 - 1e-9});
            // The 20 from 4 × 5 is booked as income.
            sql.run(QStringLiteral("INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("产品销售额"), 20.0, db::dateValue(core::Clock::today()),
                     QStringLiteral("一分场A01地的产品：月季；已结算，直接入账")});
            sql.run(QStringLiteral("INSERT INTO xs (出库单号, 客户名称, 商品名称, 数量, 单位, 单价, 金额, "
                                   "规格, 等级, 经办人, "
                                   "日期, 客户类型, 结款情况, 未结金额, 种植单位, 产地, 种植时间) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QString(QStringLiteral("CPXS") + today + QString::number(900 + f++)),
                     QStringLiteral("花语公司"), QStringLiteral("月季"), 4, QStringLiteral("株"), 5.0, 20.0,
                     QStringLiteral("高一米"), QStringLiteral("一级"), QStringLiteral("李四"),
                     db::dateValue(core::Clock::today()), QString(), QStringLiteral("已结算，并入账"), 0.0,
                     QStringLiteral("一分场"), QStringLiteral("城南路1号"),
                     db::dateValue(core::Clock::today().addYears(-1))});
            sql.run(QStringLiteral("COMMIT"));
        };
        const double first = timeOnce(service);
        rows() << Row{
            QStringLiteral("sell one product line (销售, 100,000 sold)"),
            first,
            timeMedian(m_repeat, service),
            timeMedian(m_repeat, floor),
            {},
            QStringLiteral("lot + number + guarded lot update + funds row + line, one transaction")};
    }

    // Lays out 10,000 rows of the materials stock report and writes them to a PDF, against reading
    // the same rows alone.
    void stockReport()
    {
        stock::MaterialsStock materials(connection());
        const db::Selection report = materials.stockReport();
        // The report of a book this size has as many rows as lines; 10,000 of them, in its order.
        const db::Selection tenThousand{QStringLiteral("SELECT * FROM (") + report.sql + QStringLiteral(" ORDER BY ") +
                                            report.orderBy + QStringLiteral(" LIMIT 10000) AS r"),
                                        {},
                                        QStringLiteral("CASE WHEN 保质期至 IS NULL THEN 1 ELSE 0 END, 保质期至 DESC, "
                                                       "供应商名称, 商品名称")};
        QTemporaryDir folder;
        const QString pdf = folder.filePath(QStringLiteral("stock.pdf"));
        stock::Tspkcbbf document;
        document.setTabulator(QStringLiteral("张三"));
        qsizetype pages = 0;
        int reportRows = 0;
        // Binds, lays out and writes the PDF each run, keeping the page and row counts of the last
        // for the note; a failed write ends the run.
        auto layOut = [&] {
            document.bind(connection(), tenThousand);
            // layOut()'s result is dereferenced without a check, so it must return a layout.
            const report::LaidOutReport laidOut = *document.layOut();
            pages = laidOut.pages.size();
            reportRows = laidOut.rowCount;
            if (!report::writePdf(laidOut, pdf))
                qFatal("cannot write %s", qPrintable(pdf));
        };
        // At most three repeats, whatever --repeat says.
        const int repeat = std::min(m_repeat, 3);
        const double first = timeOnce(layOut);
        const double ms = timeMedian(repeat, layOut);
        const double floor = timeMedian(repeat, [&] {
            Floor(connection()).run(tenThousand.sql + QStringLiteral(" ORDER BY ") + tenThousand.orderBy);
        });
        rows() << Row{QStringLiteral("materials stock report, 10,000 rows"), first, ms, floor, {},
                      QStringLiteral("Tspkcbbf layout + PDF, %1 rows, %2 pages").arg(reportRows).arg(pages)};
    }

    // "备份当前帐套数据" and "恢复当前帐套数据" through the main window's actions, with their
    // progress window. A 10 ms timer measures how long the program goes without handling events.
    void backupAndRestore()
    {
        // Backs the book up to a file in a temporary folder and restores it from that file,
        // through DataManagement, watching how long the event loop goes unserved while its
        // progress window shows.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("backup.db"));
        QWidget main;
        accountsets::DataManagement data(*m_context, &main);
        // Both pickers return the same path, so the restore reads exactly the file the backup
        // wrote.
        data.setSaveFilePicker([&](const QString&) { return path; });
        data.setOpenFilePicker([&] { return path; });
        data.setEnding([] {});
        // The row count before, checked after the restore and shown in the backup row.
        const qint64 rowsBefore = accountsets::countRows(connection());

        // Gaps are counted while the progress window is on screen (it appears after 300 ms).
        struct Watch
        {
            // Time since the previous tick of the watch timer.
            QElapsedTimer sinceTick;
            bool visible = false;
            // The widest gap between two ticks while the progress window showed, in ms.
            double longestGap = 0;
            int shown = 0; // ticks while the progress window was on screen
        };
        // True while any progress dialog under `main` is on screen.
        auto progressVisible = [&] {
            for (QProgressDialog* dialog : main.findChildren<QProgressDialog*>())
                if (dialog->isVisible())
                    return true;
            return false;
        };
        // The timer fires only when events are handled, so a gap between ticks is time the program
        // spent without handling them: ticks at 0, 10 and 95 ms give a gap of 85 ms. A gap counts
        // only when the dialog showed at both ends.
        auto watched = [&](const std::function<void()>& action, Watch& watch) {
            QTimer timer;
            timer.setInterval(10);
            QObject::connect(&timer, &QTimer::timeout, [&] {
                const bool visible = progressVisible();
                if (visible && watch.visible)
                    watch.longestGap = std::max(watch.longestGap, msSince(watch.sinceTick));
                watch.visible = visible;
                watch.shown += visible ? 1 : 0;
                watch.sinceTick.start();
            });
            timer.start();
            const double ms = timeOnce(action);
            // The stretch from the last tick to the end of the action counts too, when the dialog
            // was still showing then.
            if (watch.visible)
                watch.longestGap = std::max(watch.longestGap, msSince(watch.sinceTick));
            return ms;
        };
        Watch backupWatch;
        const double backupMs = watched([&] { data.backUp(); }, backupWatch);
        // Success is judged by the text the backup passed to information().
        if (m_messages.last() != QStringLiteral("数据库已经成功备份到服务端的相应位置！"))
            qFatal("backup: %s", qPrintable(m_messages.last()));
        // The file size in MiB, 1024 × 1024 bytes each.
        const double megabytes = double(QFileInfo(path).size()) / (1024 * 1024);
        std::optional<double> floor;
        // A dialect with a statement that copies the database into a file uses it, run once into a
        // second file; otherwise every stored table is read in key order.
        if (const QString statement = m_dialect.copyIntoFileStatement(); !statement.isEmpty()) {
            const QString plain = folder.filePath(QStringLiteral("floor.db"));
            floor = timeOnce([&] { Floor(connection()).run(statement, {plain}); });
        } else {
            // Every table read once, in key order.
            floor = timeOnce([&] {
                Floor sql(connection());
                for (const schema::Table& table : schema::storedTables())
                    sql.run(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table.name, db::Dialect::rowKey()));
            });
        }
        // One run, so first and median are the same figure.
        rows() << Row{QStringLiteral("backup (%1 rows, %2 MB file)").arg(rowsBefore).arg(megabytes, 0, 'f', 0), backupMs,
                      backupMs, floor, {},
                      QStringLiteral("write + integrity_check + rename; progress window on %1 ticks, longest gap %2 ms")
                          .arg(backupWatch.shown)
                          .arg(backupWatch.longestGap, 0, 'f', 0)};

        Watch restoreWatch;
        const double restoreMs = watched([&] { data.restore(); }, restoreWatch);
        if (m_messages.last() != QStringLiteral("数据库恢复完成,现在重新启动本系统"))
            qFatal("restore: %s", qPrintable(m_messages.last()));
        // A restore that gives back a different number of rows ends the run.
        if (accountsets::countRows(connection()) != rowsBefore)
            qFatal("restore: the row count changed");
        // SQLite's floor: the file attached and every table emptied and refilled with one
        // INSERT … SELECT, rolled back.
        std::optional<double> restoreFloor;
        // Only SQLite has this floor; on other backends the row shows none.
        if (m_dialect.backend() == db::Backend::Sqlite) {
            // The backup file is attached to the main connection so one INSERT … SELECT per table
            // can copy from it.
            db::execute(connection(), QStringLiteral("ATTACH DATABASE ? AS floor_file"), {path});
            restoreFloor = timeOnce([&] {
                // All tables are emptied first, then all refilled, inside one transaction on the
                // main connection.
                db::Transaction replacing(connection());
                for (const schema::Table& table : schema::storedTables())
                    db::execute(connection(), QStringLiteral("DELETE FROM main.%1").arg(table.name));
                for (const schema::Table& table : schema::storedTables())
                    db::execute(connection(), QStringLiteral("INSERT INTO main.%1 SELECT * FROM floor_file.%1").arg(table.name));
            });
            db::execute(connection(), QStringLiteral("DETACH DATABASE floor_file"));
        }
        rows() << Row{QStringLiteral("restore the backup (one transaction)"), restoreMs, restoreMs, restoreFloor, {},
                      QStringLiteral("copy + check + delete + load, %1 rows/s; progress window on %2 ticks, longest gap %3 ms")
                          .arg(qRound64(double(rowsBefore) * 1000 / restoreMs))
                          .arg(restoreWatch.shown)
                          .arg(restoreWatch.longestGap, 0, 'f', 0)};
    }

    // The book taken back to the shape of version 1 (tables keyed by the plain rowid on SQLite, no
    // version or number table, none of the indexes version 2 added), then upgraded as at login:
    // the checked backup, then the steps in one transaction. Runs last: it changes the book.
    void upgradeFromVersion1()
    {
        // The session and its connection go first; the book is reshaped and upgraded through
        // connections of their own.
        m_session.reset();
        {
            // Scoped so this connection is closed before the upgrade opens the book.
            db::Connection book = db::Connection::open(m_location, m_name);
            QElapsedTimer clock;
            clock.start();
            toVersion1(book);
            out() << QStringLiteral("back to version 1: %1 s\n").arg(double(clock.elapsed()) / 1000, 0, 'f', 1);
        }
        QTemporaryDir folder;
        accountsets::UpgradeOutcome outcome;
        std::optional<double> backupMs;
        QElapsedTimer sinceBackup;
        // The whole upgrade is timed; its callback records the moment the backup was done,
        // measured from the clock started inside.
        const double ms = timeOnce([&] {
            QElapsedTimer clock;
            clock.start();
            outcome = accountsets::upgradeAccountSet(
                m_location, m_name, folder.path(), {}, [&](accountsets::UpgradePoint point) {
                    if (point == accountsets::UpgradePoint::BackedUp)
                        backupMs = double(clock.nsecsElapsed()) / 1e6;
                });
        });
        // Anything but Upgraded ends the run with the outcome's message.
        if (outcome.status != accountsets::UpgradeOutcome::Status::Upgraded)
            qFatal("upgrade: %s", qPrintable(outcome.message));
        const db::Connection book = db::Connection::open(m_location, m_name);
        // The floor column shows the backup time, and the note gives the rest, total minus backup;
        // without a BackedUp point the floor is empty and the steps get the whole time.
        rows() << Row{QStringLiteral("upgrade the book from version 1 (%1 rows)").arg(accountsets::countRows(book)), ms, ms,
                      backupMs, {},
                      QStringLiteral("floor: its checked backup alone; the steps took %1 ms")
                          .arg(ms - backupMs.value_or(0), 0, 'f', 0)};
    }

    // All in one transaction: version-2 indexes dropped, the bookkeeping tables dropped, and on
    // SQLite each table without an identity column rebuilt on the plain rowid. The run ends if the
    // book does not read as version 1 afterwards.
    static void toVersion1(db::Connection& book)
    {
        // The names of the indexes version 2 added; they are dropped now and left out when the
        // rebuilt tables get their indexes back.
        const QStringList version2Indexes{
            QStringLiteral("ix_sprk_商品数量DESC_rowid"), QStringLiteral("ix_cpzz_土地编号DESC_rowid"),
            QStringLiteral("ix_cpzz_trimCOALESCE土地编号"), QStringLiteral("ix_gzjd_trimCOALESCE土地_土地_时间"),
            QStringLiteral("ix_zj_备注"), QStringLiteral("ix_jjgz_编号"), QStringLiteral("ix_jsgz_编号")};
        db::Transaction transaction(book);
        for (const QString& index : version2Indexes)
            db::execute(book, QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(index));
        for (const schema::Table& table : schema::bookkeepingTables())
            db::execute(book, QStringLiteral("DROP TABLE ") + table.name);
        // On SQLite every table without an identity column goes back to the plain rowid.
        const QString ownKey = QStringLiteral(", ") + book.dialect().hiddenRowKeyDefinition(false);
        for (const schema::Table& table : schema::tables()) {
            if (book.location().backend != db::Backend::Sqlite || table.hasIdentity())
                continue;
            QStringList columns;
            for (const schema::Column& column : table.columns)
                columns << QLatin1Char('"') + column.name + QLatin1Char('"');
            const QString plain = QStringLiteral("v1_") + table.name;
            db::execute(book, schema::createTableStatement(table, book.dialect(), plain).remove(ownKey));
            // The rowid is copied with the columns, so each row keeps its key and existing
            // references by key still hold.
            db::execute(book, QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3")
                                  .arg(plain, columns.join(QLatin1Char(',')), table.name));
            db::execute(book, QStringLiteral("DROP TABLE ") + table.name);
            db::execute(book, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(plain, table.name));
            for (const QString& statement : schema::createIndexStatements(table)) {
                // An index statement is kept unless it names one of the version-2 indexes followed
                // by a space.
                if (std::none_of(version2Indexes.cbegin(), version2Indexes.cend(),
                                 [&](const QString& index) { return statement.contains(index + QLatin1Char(' ')); }))
                    db::execute(book, statement);
            }
        }
        transaction.commit();
        if (schema::storedVersion(book) != 1)
            qFatal("the book is not of version 1 now");
    }

    db::ServerLocation m_location;
    // The dialect of the bench's backend, used for creating and dropping databases and for the
    // statements the floors borrow.
    const db::Dialect& m_dialect;
    // Runs per median, at least 1.
    int m_repeat;
    bench::BookSize m_size;
    QString m_name;
    BenchMessages m_messages;
    // The logged-in session; empty before openAndLogIn and after dropBook or the upgrade.
    std::unique_ptr<core::Session> m_session;
    std::unique_ptr<ui::AppContext> m_context;
    // The window of the last first view, kept hidden until the measure that made it is done with
    // it.
    std::unique_ptr<QWidget> m_lastWindow;
    // The measures --only named; empty runs them all.
    QStringList m_only;
    bool m_parts = false;
};

// The figure with `precision` decimals, or "-" when there is none.
QString number(const std::optional<double>& value, int precision = 1)
{
    return value ? QString::number(*value, 'f', precision) : QStringLiteral("-");
}

// Prints every row as a Markdown table under the backend's name, numbers aligned right.
void printTable(const QString& backend)
{
    out() << QStringLiteral("\n%1\n").arg(backend);
    out() << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                 .arg(QStringLiteral("measure"), QStringLiteral("first ms"), QStringLiteral("median ms"),
                      QStringLiteral("floor ms"), QStringLiteral("ratio"), QStringLiteral("+RSS MB"),
                      QStringLiteral("+peak MB"), QStringLiteral("what"));
    out() << QStringLiteral("|---|---:|---:|---:|---:|---:|---:|---|\n");
    for (const Row& row : rows()) {
        // Only with a floor above zero: 12.0 ms over a 4.0 ms floor prints 3.00.
        const std::optional<double> ratio =
            row.floor && *row.floor > 0 ? std::optional<double>(row.ms / *row.floor) : std::nullopt;
        out() << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                     .arg(row.what, number(row.first), number(row.ms), number(row.floor), number(ratio, 2),
                          row.added ? number(row.added->rss) : QStringLiteral("-"),
                          row.added ? number(row.added->peak) : QStringLiteral("-"), row.note);
    }
    out().flush();
}

} // namespace

// Qt's handler as it was before, kept so quietPlatform can pass every other message on.
QtMessageHandler standardHandler = nullptr;

// The offscreen platform says so on every window shown; nothing the bench measures.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only the one message is dropped; every other goes on to the handler installed before.
    if (!message.contains(QLatin1String("propagateSizeHints")))
        standardHandler(type, context, message);
}

int main(int argc, char* argv[])
{
    // Offscreen unless the caller chose a platform, so windows can be shown and painted without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before QApplication, so messages from making the application pass the filter too.
    standardHandler = qInstallMessageHandler(quietPlatform);
    QApplication app(argc, argv);
    // Chinese locale for numbers and dates whatever the system's, as the application sets.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("backend"), QStringLiteral("sqlite or postgresql"), QStringLiteral("backend"),
                      QStringLiteral("sqlite")});
    parser.addOption(
        {QStringLiteral("scale"), QStringLiteral("size of the book, 1 = full"), QStringLiteral("factor"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("runs per median"), QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("keep the PostgreSQL account set")});
    parser.addOption({QStringLiteral("only"),
                      QStringLiteral("measures to run, comma-separated: create, funds, export, personnel, receive, "
                                     "materials, outbound, issue, sales, sell, land, register, workrecords, overview, others, stockreport, backup, "
                                     "upgrade"),
                      QStringLiteral("names")});
    parser.addOption({QStringLiteral("parts"),
                      QStringLiteral("after each window's first view, print what showing it costs without each of its parts")});
    parser.process(app);

    // Anything other than "postgresql" runs on SQLite.
    const bool postgres = parser.value(QStringLiteral("backend")) == QLatin1String("postgresql");
    // The temporary folder lives to the end of main, so a SQLite book inside it stays until the
    // table is printed.
    QTemporaryDir folder;
    const db::ServerLocation location =
        bench::benchLocation(postgres ? db::Backend::Postgresql : db::Backend::Sqlite, folder.path());
    const bench::BookSize size = bench::BookSize().scaled(parser.value(QStringLiteral("scale")).toDouble());
    // The repeat count is raised to at least 1, so no median is taken over an empty list.
    Bench bench(location, std::max(1, parser.value(QStringLiteral("repeat")).toInt()), size);
    bench.setParts(parser.isSet(QStringLiteral("parts")));
    if (parser.isSet(QStringLiteral("only")))
        bench.setOnly(parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts));
    try {
        bench.run();
        // With --keep the book is left on the server after the run.
        if (!parser.isSet(QStringLiteral("keep")))
            bench.dropBook();
    } catch (const db::Error& error) {
        qCritical("%s", qPrintable(error.message()));
        return 1;
    }
    printTable(postgres ? QStringLiteral("PostgreSQL 15") : QStringLiteral("SQLite"));
    return 0;
}
