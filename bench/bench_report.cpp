// Lays out and writes to PDF the materials stock and sales listings and a receipt slip whose notes
// wrap, over many rows read from a fresh SQLite account set, and prints the times (layout: the best
// of three runs).
//   bench_report [rows] [folder]    (10000 rows by default; the PDF files stay in folder if given)

#include "core/clock.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/values.h"
#include "report/pagepainter.h"
#include "schema/accountsetcreator.h"
#include "stock/documents/tspkcbbf.h"
#include "stock/documents/tsprkdf.h"
#include "stock/documents/txsbbf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace cropdesk;

namespace {

// Adds rows pairs of rows, one to sprk and one to xs for each index, so the default 10000 gives
// 20000 inserts; order numbers repeat every 999 rows and suppliers every 40.
void fill(db::Connection& connection, int rows)
{
    // Every insert runs inside this one transaction; commit is reached only after all of them
    // succeeded.
    db::Transaction tx(connection);
    for (int i = 0; i < rows; ++i) {
        // Quantity runs from 1 to 37 and price from 1 to 46 in steps of 0.5; for i = 100 that is
        // quantity 27, price 5.5 and amount 148.5.
        const double quantity = i % 37 + 1;
        const double price = 0.5 * (i % 91) + 1;
        db::execute(
            connection,
            "INSERT INTO sprk "
            "(入库单号,供应商名称,商品类型,商品名称,商品规格,商品数量,商品单位,商品单价,金额,入库时间,"
            "经办人,保质期至,备注) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {QStringLiteral("SPRK20260601%1").arg(i % 999), QStringLiteral("供应商%1").arg(i % 40),
             QStringLiteral("肥料"), QStringLiteral("复合肥%1号").arg(i), QStringLiteral("50公斤"), quantity,
             QStringLiteral("袋"), price, quantity * price, db::dateValue(QDate(2026, 6, 1)),
             QStringLiteral("李四"), db::dateValue(QDate(2026, 1, 1).addDays(i % 700)),
             // Notes of 20 to 50 characters: two to five lines in the slip's 备注 column.
             QStringLiteral("第%1批到货时外包装有破损，已与供应商约定下次补发十袋，请仓库注意清点核对数量")
                 .arg(i)
                 .left(20 + i % 31)});
        // The sale reuses the price with its own quantity of 1 to 50; for i = 100 that is 1 item
        // at 5.5. Customer names differ on every row, and the unpaid amount is always 0.
        db::execute(connection,
                    "INSERT INTO xs "
                    "(出库单号,客户名称,商品名称,数量,单位,单价,金额,规格,等级,经办人,日期,客户类型,结款情况,"
                    "未结金额)"
                    " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {QStringLiteral("CPXS20260605%1").arg(i % 999), QStringLiteral("客户%1").arg(i),
                     QStringLiteral("红叶石楠"), i % 50 + 1, QStringLiteral("株"), price,
                     (i % 50 + 1) * price, QStringLiteral("高一米"), QStringLiteral("一级"),
                     QStringLiteral("赵六"), db::dateValue(QDate(2026, 1, 1).addDays(i % 365)),
                     QStringLiteral("批发"), QStringLiteral("已结算，直接入账"), 0});
    }
    tx.commit();
}

// One line of the printed table: layout holds the fastest of the runs, pdf a single run.
struct Timing
{
    QString name;
    int rows = 0;
    qsizetype pages = 0;
    qint64 layOutMs = 0;
    qint64 pdfMs = 0;
};

// Lays the report out three times and keeps the shortest time, then writes the PDF once from the
// last layout; rows and pages are read from that same layout.
Timing measure(const QString& name, report::Report& report, const QString& pdf)
{
    Timing timing;
    timing.name = name;
    QElapsedTimer clock;
    report::LaidOutReport laidOut;
    for (int run = 0; run < 3; ++run) {
        clock.start();
        laidOut = *report.layOut();
        const qint64 ms = clock.elapsed();
        // The first run sets the minimum; taking the minimum against the field's starting 0 would
        // keep it at 0.
        timing.layOutMs = run == 0 ? ms : std::min(timing.layOutMs, ms);
    }
    clock.start();
    // qFatal ends the program, so no table is printed if any PDF cannot be written.
    if (!report::writePdf(laidOut, pdf))
        qFatal("cannot write %s", qPrintable(pdf));
    timing.pdfMs = clock.elapsed();
    timing.rows = laidOut.rowCount;
    timing.pages = laidOut.pages.size();
    return timing;
}

} // namespace

int main(int argc, char* argv[])
{
    // Nothing is shown; the fonts need a GUI application all the same.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // A missing argument gives 10000 rows; text that is not a number gives 0 through toInt.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    // The account set always lives in scratch. The PDFs land there too unless a folder is given,
    // and everything in scratch is removed when it is destroyed at the end of main.
    QTemporaryDir scratch;
    const QDir folder(argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path());
    // Creates the given folder if needed; the scratch folder already exists.
    QDir().mkpath(folder.path());
    db::ServerLocation location;
    location.dataFolder = scratch.path();
    const QString name = QStringLiteral("种植业_bench");
    if (!schema::createAccountSet(location, name, QStringLiteral("bench")).created())
        qFatal("cannot create the account set");
    db::Connection connection = db::Connection::open(location, name);
    fill(connection, rows);

    stock::Tspkcbbf materials;
    // Sums quantity and amount per supplier, product, unit price and expiry date; the third part
    // names the order, latest 保质期至 first.
    materials.bind(connection, {"select distinct rtrim(供应商名称) as "
                                "供应商名称,商品类型,商品名称,商品规格,sum(商品数量) as 商品数量,商品单位,"
                                "商品单价,sum(金额) as 金额,保质期至 from sprk group by "
                                "供应商名称,商品类型,商品名称,商品规格,商品单位,商品单价,"
                                "保质期至",
                                {},
                                "保质期至 DESC"});
    materials.setTabulator(QStringLiteral("张三"));

    stock::Txsbbf sales;
    // The two bound dates cover all of 2026, and the sales dates are 1 January plus at most 364
    // days, so every xs row qualifies; setPeriod is given the same range.
    sales.bind(connection, {"select * from xs where (日期>=?) and (日期<=?)",
                            {db::dateValue(QDate(2026, 1, 1)), db::dateValue(QDate(2026, 12, 31))},
                            "日期 DESC"});
    sales.setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
    sales.setTabulator(QStringLiteral("张三"));

    stock::Tsprkdf slip;
    slip.bind(connection, {"select * from sprk", {}, "入库单号"});
    slip.setMaker(QStringLiteral("张三"));

    // The three reports are measured one after another, in this order, over the same filled data.
    const QList<Timing> timings = {
        measure(QStringLiteral("Tspkcbbf (portrait)"), materials,
                folder.absoluteFilePath(QStringLiteral("materials.pdf"))),
        measure(QStringLiteral("Txsbbf (landscape)"), sales,
                folder.absoluteFilePath(QStringLiteral("sales.pdf"))),
        measure(QStringLiteral("Tsprkdf (notes wrap)"), slip,
                folder.absoluteFilePath(QStringLiteral("receipt.pdf"))),
    };

    QTextStream out(stdout);
    // Header widths match the widths of the rows below; a negative width pads on the right, so the
    // name column is left-aligned.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("report"), -22)
               .arg(QStringLiteral("rows"), 7)
               .arg(QStringLiteral("pages"), 6)
               .arg(QStringLiteral("layout ms"), 10)
               .arg(QStringLiteral("pdf ms"), 8)
               .arg(QStringLiteral("total ms"), 9)
               .arg(QStringLiteral("pages/s"), 8);
    for (const Timing& t : timings) {
        const qint64 total = t.layOutMs + t.pdfMs;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(t.name, -22)
                   .arg(t.rows, 7)
                   .arg(t.pages, 6)
                   .arg(t.layOutMs, 10)
                   .arg(t.pdfMs, 8)
                   .arg(total, 9)
                   .arg(total > 0 ? 1000.0 * double(t.pages) / double(total) : 0.0, 8, 'f', 1);
    }
    out.flush();
    return 0;
}
