/*
 * Qt Test suite that drives the Tcpkcf sales window against a scratch account set the way a user
 * would: it seeds stock lots into cprk, opens the window, clicks rows, types into fields found by
 * caption and presses buttons. It then checks the recorded messages, the status line and labels,
 * and the rows left in cprk, xs, zj and psdj. Before each test, init empties those tables and
 * seeds the one buyer that sell() picks. Each test must seed its lots before calling reopen, so
 * the fresh window reads them. Background reads are held or settled explicitly wherever the status
 * line is checked. Printing is diverted to report previews or a PDF, and the text or pictures are
 * read back.
 */
#include "db/chineseforms.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "sales/screens/tcpkcf.h"
#include "stock/screens/tcprkf.h"
#include "ui/backgroundread.h"
#include "ui/fields.h"
#include "ui/testing/screenrun.h"

#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// The QR text expected for a sale from the lot that lot() inserts; its fields come from that
// insert's fixed values.
const QString kMecard =
    QStringLiteral("MECARD:N:月季;ORG:一分场;ADR:城南路1号;NOTE:等级:一级,规格:高80cm,种植时间:2026-03-01;");

// What zbarimg reads from a picture: the decoded texts, one a line.
QString decoded(const QString& png)
{
    QProcess zbar;
    // --raw and -q leave only the decoded payload on stdout, so the trimmed output can be compared
    // directly.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    // A timeout returns a marker that can never equal kMecard, so the comparison fails instead of
    // the test hanging.
    if (!zbar.waitForFinished(60000))
        return QStringLiteral("<zbarimg did not finish>");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

} // namespace

// The sales window, driven as a user does.
class TestTcpkcf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<sales::Tcpkcf> m_window;

    db::Connection& c() { return m_set->connection(); }
    // The window pointer is built only by reopen; helpers that use it before reopen get null.
    sales::Tcpkcf* w() { return m_window.get(); }
    ui::testing::RecordingMessages& messages() { return m_run->messages; }
    // Pages are found by object name; the tests use saleEntry, damageEntry and paymentEntry.
    QWidget* page(const char* name) { return w()->findChild<QWidget*>(QLatin1String(name)); }
    QLineEdit* field(const QString& caption, const char* in = "saleEntry")
    {
        return findControl<QLineEdit>(page(in), caption);
    }
    // The search covers the whole window unless a container is given; the payment page is passed
    // where its own buttons are wanted.
    QPushButton* button(const QString& text, QWidget* in = nullptr)
    {
        return findControl<QPushButton>(in ? in : w(), text);
    }
    ui::DataGrid* grid(const QString& name) { return findControl<ui::DataGrid>(w(), name); }
    QLabel* status() { return w()->findChild<QLabel*>("status"); }
    QLabel* label(const char* name) { return w()->findChild<QLabel*>(QLatin1String(name)); }
    int count(const QString& table) { return db::scalar(c(), "SELECT count(*) FROM " + table).toInt(); }
    // COALESCE makes an empty zj read as 0 instead of null.
    double ledgerSum() { return db::scalar(c(), "SELECT COALESCE(sum(金额), 0) FROM zj").toDouble(); }
    // Inserts one lot with fixed batch, unit, grade, size, cost, dates and origin, and returns its
    // key through RETURNING on the dialect's key column. The type defaults to 初级产品, and
    // processedName is used for 深加工产品 lots.
    qint64 lot(double quantity, const QString& type = "初级产品", const QString& processedName = {})
    {
        return db::scalar(c(),
                          "INSERT INTO cprk (入库单号, 产品类型, 名称, 加工后名称, 数量, 单位, 等级, 规格, "
                          "成本价, 土地, "
                          "入库时间, 保质期至, 经办人, 种植单位, 产地, 种植时间) VALUES ('CPRK202606011', ?, "
                          "'月季', "
                          "?, ?, '株', '一级', '高80cm', 2, 'A01', ?, ?, '李四', '一分场', '城南路1号', ?) "
                          "RETURNING " +
                              db::Dialect::rowKey(),
                          {type, processedName, quantity, db::dateValue(QDate(2026, 6, 1)),
                           db::dateValue(QDate(2026, 7, 1)),
                           db::dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(8, 30)))})
            .toLongLong();
    }
    // There is no WHERE clause, so this reads a meaningful value only while cprk holds one lot;
    // the tests read null once that lot is sold out.
    QVariant lotQuantity() { return db::scalar(c(), "SELECT 数量 FROM cprk"); }
    void reopen()
    {
        // Replacing the window destroys the previous one first, and the new window loads whatever
        // has been seeded by then.
        m_window = std::make_unique<sales::Tcpkcf>(m_run->context);
        QVERIFY(ScreenRun::open(w()));
    }
    void showTab(int index)
    {
        // Walks two parents up from the stock grid to reach the tab widget; the tests treat index
        // 0 as the stock tab and index 1 as the sales-record tab.
        auto* tabs = grid("产品库存")->parentWidget()->parentWidget();
        qobject_cast<QTabWidget*>(tabs)->setCurrentIndex(index);
    }
    // Clicks the lot, then types price and quantity, picks the buyer and the settlement and sells.
    void sell(const QString& price, const QString& quantity, int settlement = 0, const QString& paid = {})
    {
        showTab(0);
        // Clicking the lot row fills the sale fields from it before price and quantity are typed.
        ScreenRun::clickRow(grid("产品库存"), 0);
        ScreenRun::type(field("产品单价"), price);
        ScreenRun::type(field("产品数量"), quantity);
        auto* buyer = findControl<ui::PickList>(page("saleEntry"), "购买人");
        // The buyer list is focused before the lookup so its items are present when findText
        // searches.
        ScreenRun::focus(buyer);
        buyer->setCurrentIndex(buyer->findText("花语公司"));
        // Settlement index 0 is the fully paid case; paid is typed only when a test passes one, as
        // for the partial case.
        findControl<ui::PickList>(page("saleEntry"), "结款情况")->setCurrentIndex(settlement);
        if (!paid.isEmpty())
            ScreenRun::type(field("结款金额"), paid);
        ScreenRun::click(button("销售"));
    }
    std::unique_ptr<report::ReportPreview> takePreview()
    {
        // The newest preview is taken and owned, so resetting the pointer deletes it; when no
        // preview opened, this returns null.
        const auto previews = w()->findChildren<report::ReportPreview*>();
        return previews.isEmpty() ? nullptr : std::unique_ptr<report::ReportPreview>(previews.last());
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Child and ledger tables are cleared too, so no test sees another's sales, payments or
        // damage rows.
        for (const char* table : {"cprk", "xs", "zj", "psdj", "kh"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
        db::execute(c(), "INSERT INTO kh (姓名, 客户类型) VALUES ('花语公司', '批发商')");
        m_run = std::make_unique<ScreenRun>(*m_set);
    }
    void cleanup()
    {
        // The window goes before the ScreenRun because it was built from m_run->context.
        m_window.reset();
        m_run.reset();
    }

    // The count line is read off the interface thread; a sale the user clicks meanwhile keeps its line.
    void aLateCountNeverHidesTheChosenSale()
    {
        lot(10);
        reopen();
        sell("5", "4");
        QCOMPARE(messages().texts(), QStringList{});
        QPushButton* query = nullptr;
        for (auto* group : w()->findChildren<QGroupBox*>())
            if (group->title() == "销售查询统计")
                query = findControl<QPushButton>(group, "查询/统计");
        QVERIFY(query);
        {
            // While the handle is held, the count started by the query button cannot finish, so
            // the status still shows the pending text when the row is clicked.
            const auto held = ui::BackgroundRead::holdWorker();
            QTest::mouseClick(query, Qt::LeftButton);
            QCOMPARE(status()->text(), QString("正在统计…"));
            ui::DataGrid* sold = grid("销售记录");
            QTest::mouseClick(sold->viewport(), Qt::LeftButton, {},
                              sold->visualRect(sold->model()->index(0, 0)).center());
            // The clicked sale shows its own value, 5 × 4 = 20.
            QCOMPARE(status()->text(), QString("此交易价值：20元人民币"));
        }
        // Once settled, the late count must not overwrite the chosen sale's line.
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(status()->text(), QString("此交易价值：20元人民币"));
    }

    // Sell 4 paid, 6 unpaid; pay 10, then 20; a third payment is refused.
    void sellAndCollect()
    {
        lot(10);
        reopen();
        // One seeded lot gives one record in the stock grid's count line.
        QCOMPARE(status()->text(), QString("共1条记录"));
        // The window opens on the stock: sale and damage entries, no payment entry.
        auto* entries = qobject_cast<QTabWidget*>(page("saleEntry")->parentWidget()->parentWidget());
        QVERIFY(entries);
        QVERIFY(entries->isTabVisible(entries->indexOf(page("saleEntry"))));
        QVERIFY(entries->isTabVisible(entries->indexOf(page("damageEntry"))));
        QVERIFY(!entries->isTabVisible(entries->indexOf(page("paymentEntry"))));
        // 结款金额 shows only for a partial settlement.
        QVERIFY(!field("结款金额")->isVisibleTo(w()));
        // Index 2 is the partial settlement, the only one that reveals 结款金额.
        findControl<ui::PickList>(page("saleEntry"), "结款情况")->setCurrentIndex(2);
        QVERIFY(field("结款金额")->isVisibleTo(w()));
        sell("5", "4");
        QCOMPARE(messages().texts(), QStringList{});
        // Selling 4 at 5 leaves 6 of the 10 and books 20 into zj.
        QCOMPARE(lotQuantity().toDouble(), 6.0);
        QCOMPARE(ledgerSum(), 20.0);
        // Settlement 1 takes the remaining 6 for 30 with no ledger entry, so zj still holds a
        // single row.
        sell("5", "6", 1);
        QCOMPARE(messages().texts(), QStringList{});
        QVERIFY(lotQuantity().isNull());
        QCOMPARE(count("zj"), 1);

        showTab(1);
        QWidget* payment = page("paymentEntry");
        // Row 1 of the sales grid is the unpaid 30 sale.
        ScreenRun::clickRow(grid("销售记录"), 1);
        QCOMPARE(status()->text(), QString("此交易价值：30元人民币"));
        QCOMPARE(label("openNote")->text(), QString("需要结算余款："));
        QCOMPARE(label("openAmount")->text(), QString("30"));
        QVERIFY(label("openAmount")->isVisible());
        QVERIFY(button("确认结款", payment)->isEnabled());
        // Paying 10 of the 30 disables the button for that line and marks it as partly settled,
        // with an open balance.
        ScreenRun::type(findControl<QLineEdit>(payment, "结款金额"), "10");
        ScreenRun::click(button("确认结款", payment));
        QCOMPARE(messages().texts(), QStringList{});
        QVERIFY(!button("确认结款", payment)->isEnabled());
        QCOMPARE(db::readText(db::scalar(c(), "SELECT 结款情况 FROM xs WHERE 未结金额 > 0")),
                 QString("部分结算，部分入账"));

        ScreenRun::clickRow(grid("销售记录"), 1);
        // The remaining 20 brings the ledger to 20 + 10 + 20 = 50, and both sales then count as
        // settled.
        ScreenRun::type(findControl<QLineEdit>(payment, "结款金额"), "20");
        ScreenRun::click(button("确认结款", payment));
        QCOMPARE(messages().texts(), QStringList{});
        QCOMPARE(ledgerSum(), 50.0);
        ScreenRun::clickRow(grid("销售记录"), 1);
        QCOMPARE(label("openNote")->text(), QString("已经全额结款！"));
        QVERIFY(!label("openAmount")->isVisible());
        QVERIFY(!button("确认结款", payment)->isEnabled());
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM xs WHERE 结款情况 = '已结算，并入账'").toInt(), 2);
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("settlement");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QStringList>("texts");
        // A fractional quantity is refused by the integer check before any stock test.
        QTest::newRow("fractional") << "2.5" << 0 << ""
                                    << QStringList{"“产品数量”中的“2.5”不是整数，请重新输入！"};
        // Asking for 11 from a lot of 6 yields the stock refusal twice.
        QTest::newRow("11 of 6") << "11" << 0 << ""
                                 << QStringList{"输入的数量大于库存的数量，请重新输入！",
                                                "输入的数量大于库存的数量，请重新输入！"};
        // A partial payment of 50 on a 6 × 5 = 30 sale exceeds the balance.
        QTest::newRow("50 paid of 30") << "6" << 2 << "50" << QStringList{"输入金额大于余款！"};
    }
    void badInputIsRefused()
    {
        QFETCH(QString, quantity);
        QFETCH(int, settlement);
        QFETCH(QString, paid);
        QFETCH(QStringList, texts);
        lot(6);
        reopen();
        sell("5", quantity, settlement, paid);
        QCOMPARE(messages().texts(), texts);
        // Every case must leave zj, xs and the lot's quantity untouched.
        QCOMPARE(count("zj"), 0);
        QCOMPARE(count("xs"), 0);
        QCOMPARE(lotQuantity().toDouble(), 6.0);
    }

    // The QR code of a sales line decodes to its MECARD text, on screen and from the printed page.
    void qrCodeDecodes()
    {
        // Missing tools fail the test rather than skip it.
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() ||
            QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QFAIL("zbarimg and pdftoppm are needed (scripts/install-deps)");
        lot(10);
        reopen();
        sell("5", "4");
        showTab(1);
        ScreenRun::clickRow(grid("销售记录"), 0);
        QCOMPARE(w()->qrText(), kMecard);

        // What the window shows is the picture itself, unscaled, at whole pixels per module and
        // with the quiet zone, large enough for a phone to read off the screen.
        auto* shown = findControl<QLabel>(w(), "已售产品二维码");
        // The symbol's width in modules plus the quiet zone on both sides; the label must divide
        // into whole pixels of this count.
        const int modules = sales::QrSymbol::encode(kMecard).width() + 2 * sales::QrSymbol::kQuietZone;
        QCOMPARE(shown->pixmap().toImage().convertToFormat(QImage::Format_RGB32), w()->qrPicture());
        QCOMPARE(shown->size(), shown->pixmap().size());
        QCOMPARE(shown->width() % modules, 0);
        // Each module must take at least 4 pixels on screen.
        QVERIFY2(shown->width() / modules >= 4, qPrintable(QString::number(shown->width())));

        QTemporaryDir folder;
        const QString screenPng = folder.filePath("screen.png");
        QVERIFY(shown->grab().save(screenPng));
        QCOMPARE(decoded(screenPng), kMecard);
        // Each module is a solid square of its pixels: the top-left finder's dark ring.
        const QImage onScreen = shown->grab().toImage();
        // The pixel size of one module, and the offset where the quiet zone ends and the top-left
        // finder begins.
        const int pixels = shown->width() / modules;
        const int corner = sales::QrSymbol::kQuietZone * pixels;
        // The finder pattern is 7 modules tall, so every pixel down its left edge must be black,
        // and the pixel just left of it, inside the quiet zone, must be white.
        for (int y = corner; y < corner + 7 * pixels; ++y)
            QCOMPARE(qGray(onScreen.pixel(corner, y)), 0);
        QCOMPARE(qGray(onScreen.pixel(corner - 1, corner)), 255);

        const QString pdf = folder.filePath("qr.pdf");
        // The picker redirects printing to the PDF file, and returning true accepts the dialog.
        w()->setPrinterPicker([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        ScreenRun::click(button("打印已售产品二维码", page("paymentEntry")));
        QCOMPARE(messages().texts(), QStringList{});
        constexpr int kDpi = 200;
        QProcess render;
        // pdftoppm renders the single page at 200 dpi into printed.png.
        render.start("pdftoppm",
                     {"-r", QString::number(kDpi), "-png", "-singlefile", pdf, folder.filePath("printed")});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        const QString printedPng = folder.filePath("printed.png");
        QCOMPARE(decoded(printedPng), kMecard);

        // The dark modules span the symbol's share of the 50 mm square, 10 mm from the corner.
        const QImage page(printedPng);
        // The top third of the page is scanned for dark pixels to find the symbol's left, top and
        // right bounds; right starts at -1, so an empty scan fails the width check.
        int left = page.width(), top = page.height(), right = -1;
        for (int y = 0; y < page.height() / 3; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                }
        // At 200 dpi one millimetre is about 7.87 pixels.
        const double mm = kDpi / 25.4;
        // The share of the 50 mm square taken by one quiet zone; the dark modules start at 10 +
        // quiet mm and span 50 − 2·quiet mm, with 3 pixels of tolerance.
        const double quiet = 50.0 * sales::QrSymbol::kQuietZone / modules;
        QVERIFY2(std::abs(left - (10 + quiet) * mm) < 3, qPrintable(QString::number(left)));
        QVERIFY2(std::abs(top - (10 + quiet) * mm) < 3, qPrintable(QString::number(top)));
        QVERIFY2(std::abs((right - left + 1) - (50 - 2 * quiet) * mm) < 3,
                 qPrintable(QString::number(right - left)));
    }

    // The slip of the picked number and the sales report, with two equal lines printed twice.
    void slipAndReport()
    {
        lot(10);
        reopen();
        // With no slip number chosen, printing is refused.
        ScreenRun::click(button("打印销售/出库单"));
        QCOMPARE(messages().texts(), QStringList{"请选择出库单号！"});
        messages().clear();
        // Two identical sales of 2 at 5; the UPDATE then gives every xs row the same slip number,
        // so the slip prints two equal lines.
        sell("5", "2");
        sell("5", "2");
        db::execute(c(), "UPDATE xs SET 出库单号 = 'CPXS202606151'");
        auto* slip = findControl<ui::PickList>(page("saleEntry"), "出库单");
        // The slip list is focused first so it offers the new number before it is picked.
        ScreenRun::focus(slip);
        slip->setCurrentIndex(slip->findText("CPXS202606151"));
        ScreenRun::click(button("打印销售/出库单"));
        QCOMPARE(messages().texts(), QStringList{});
        auto preview = takePreview();
        QVERIFY(preview);
        QTemporaryDir folder;
        QString text = report::testing::printedText(preview->report(), folder.path(), "slip");
        for (const QString& wanted : {QString("产品销售单"), QString("销售单号：CPXS202606151"),
                                      QString("客户名称：花语公司"), QString("制单人：张三")})
            QVERIFY2(text.contains(report::testing::compact(wanted)), qPrintable(wanted + " not in " + text));
        QCOMPARE(preview->report().rowCount, 2);
        preview.reset();

        ScreenRun::click(findControl<QPushButton>(w(), "销售报表"));
        preview = takePreview();
        QVERIFY(preview);
        QCOMPARE(preview->report().rowCount, 2);
        text = report::testing::printedText(preview->report(), folder.path(), "report");
        const QString period = db::shortDate(QDate(2026, 6, 8)) + "至" + db::shortDate(QDate(2026, 6, 15));
        for (const QString& wanted : {QString("产品销售报表"), period, QString("花语公司")})
            QVERIFY2(text.contains(report::testing::compact(wanted)), qPrintable(wanted + " not in " + text));
        preview.reset();

        // The stock report of this window: the remaining lot, with the current user as 制表.
        ScreenRun::click(button("库存报表"));
        preview = takePreview();
        QVERIFY(preview);
        // The stock report has one row: the lot with 6 of its 10 left.
        QCOMPARE(preview->report().rowCount, 1);
        text = report::testing::printedText(preview->report(), folder.path(), "stock");
        for (const QString& wanted : {QString("产品库存报表"), QString("月季"), QString("制表：张三")})
            QVERIFY2(text.contains(report::testing::compact(wanted)), qPrintable(wanted + " not in " + text));
    }

    void handOverOpensProductInbound()
    {
        // The processed lot is inserted first, and the test expects it at row 0 of the stock grid.
        const qint64 processed = lot(3, "深加工产品", "玫瑰精油");
        const qint64 primary = lot(5);
        reopen();
        qint64 opened = 0;
        // The opener is replaced with a recorder, so no inbound window opens; returning true
        // reports that it opened.
        w()->setProcessingOpener([&](qint64 key) {
            opened = key;
            return true;
        });
        showTab(0);
        ScreenRun::clickRow(grid("产品库存"), 0);
        ScreenRun::click(button("初级产品出库并深加工后入库"));
        // A processed lot is refused, and the opener is never called.
        QCOMPARE(messages().texts(), QStringList{"此产品已经是深加工过的产品，请选择初级产品进行此操作！"});
        QCOMPARE(opened, 0);
        messages().clear();
        Q_UNUSED(processed);

        ScreenRun::clickRow(grid("产品库存"), 1);
        // The recorded confirmation question is answered yes.
        messages().answer(true);
        ScreenRun::click(button("初级产品出库并深加工后入库"));
        QCOMPARE(messages().texts(), (QStringList{"确定要进行初级产品出库并深加工后入库的操作吗？",
                                                  "新的产品有新的信息，别忘记修改哦！"}));
        QCOMPARE(messages().shown().first().title, QString("你确定？"));
        // The opener receives the primary lot's key, and the sales window hides.
        QCOMPARE(opened, primary);
        QVERIFY(!w()->isVisible());
        // The lot stays until the processed product is received.
        QCOMPARE(count("cprk"), 2);
    }

    // Through the real product inbound window: the lot leaves stock when its processed product is
    // received, in that receipt's transaction.
    void handOverThroughProductInbound()
    {
        lot(5);
        reopen();
        stock::Tcprkf inbound(m_run->context);
        // The real inbound window decides through openForProcessing.
        w()->setProcessingOpener([&](qint64 key) { return inbound.openForProcessing(key); });
        showTab(0);
        ScreenRun::clickRow(grid("产品库存"), 0);
        messages().answer(true);
        ScreenRun::click(button("初级产品出库并深加工后入库"));
        QCOMPARE(messages().lastText(), QString("新的产品有新的信息，别忘记修改哦！"));
        messages().clear();
        QVERIFY(inbound.isVisible());
        // The lot stays in stock while the inbound window is open.
        QCOMPARE(count("cprk"), 1);
        ScreenRun::type(findControl<QLineEdit>(&inbound, "深加工后名称："), "玫瑰精油");
        ScreenRun::click(findControl<QPushButton>(&inbound, "入库"));
        QCOMPARE(messages().texts(), QStringList{});
        // After the receipt, cprk still has one row, but it is the processed product with the
        // lot's quantity of 5; no primary row remains.
        QCOMPARE(count("cprk"), 1);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM cprk WHERE 产品类型 = '初级产品'").toInt(), 0);
        QCOMPARE(db::readText(db::scalar(
                     c(), "SELECT 加工后名称 FROM cprk WHERE 产品类型 = '深加工产品' AND 数量 = 5")),
                 QString("玫瑰精油"));
    }

    // 破损数量 takes digits only; a number larger than the lot stays in the fields to be corrected.
    void damageOfPartOfALot_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("left");
        // 3 of 10 is registered and the fields clear, leaving 7. 11 is refused and kept for
        // correction. Typing 1.5 gives 15 because the field drops the point, and 15 exceeds 10.
        QTest::newRow("3 of 10") << "3" << "" << QStringList{} << 7.0;
        QTest::newRow("11 of 10") << "11" << "11" << QStringList{"输入数量此库存数量大，无法登记！"} << 10.0;
        QTest::newRow("a point is not typed") << "1.5" << "15" << QStringList{"输入数量此库存数量大，无法登记！"}
                                              << 10.0;
    }
    void damageOfPartOfALot()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, texts);
        QFETCH(double, left);
        lot(10);
        reopen();
        showTab(0);
        // Chosen by keyboard: Enter on the current row.
        ui::DataGrid* lots = grid("产品库存");
        ScreenRun::focus(lots);
        // Enter on the current row picks the lot as a click does, filling 产品名称.
        lots->setCurrentIndex(lots->model()->index(0, 1));
        QTest::keyClick(lots, Qt::Key_Return);
        QCOMPARE(field("产品名称")->text(), QString("月季"));
        ScreenRun::type(field("破损数量", "damageEntry"), typed);
        ScreenRun::type(field("情况说明", "damageEntry"), "冻伤");
        ScreenRun::click(button("登  记"));
        QCOMPARE(messages().texts(), texts);
        QCOMPARE(lotQuantity().toDouble(), left);
        // psdj gains a row only on success, and the damage grid shows exactly the table's rows.
        QCOMPARE(count("psdj"), texts.isEmpty() ? 1 : 0);
        QCOMPARE(grid("破损登记表")->model()->rowCount(), count("psdj"));
        QCOMPARE(field("破损数量", "damageEntry")->text(), shown);
        QCOMPARE(field("情况说明", "damageEntry")->text(), shown.isEmpty() ? QString() : QString("冻伤"));
    }

    // 销售日期 as the window fills it in, or typed with the keys it takes.
    void saleDateForms_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");
        // An empty string keeps the pre-filled day. A leading < means End, Backspace, then the
        // rest is typed: the final 5 of day 15 becomes 4, giving day 14.
        QTest::newRow("as filled in") << "" << QDate(2026, 6, 15);
        QTest::newRow("filled in, corrected by hand") << "<4" << QDate(2026, 6, 14);
        QTest::newRow("dashes, leading zeros") << "2026-06-03" << QDate(2026, 6, 3);
        QTest::newRow("dashes, no leading zeros") << "2026-6-3" << QDate(2026, 6, 3);
    }
    void saleDateForms()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        lot(10);
        reopen();
        showTab(0);
        ScreenRun::clickRow(grid("产品库存"), 0);
        QLineEdit* date = field("销售日期");
        // The window fills in the pinned day in slash form.
        QCOMPARE(date->text(), QString("2026/6/15"));
        if (typed.startsWith('<')) {
            ScreenRun::focus(date);
            QTest::keyClick(date, Qt::Key_End);
            QTest::keyClick(date, Qt::Key_Backspace);
            QTest::keyClicks(date, typed.mid(1));
        } else if (!typed.isEmpty()) {
            ScreenRun::type(date, typed);
        }
        ScreenRun::type(field("产品单价"), "5");
        ScreenRun::type(field("产品数量"), "4");
        ScreenRun::click(button("销售"));
        QCOMPARE(messages().texts(), QStringList{});
        // The stored day must match the case, whichever form it was typed in.
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 日期 FROM xs")), stored);
    }

    // After a payment or a deleted line the status line counts the sales query again.
    void theStatusLineIsCountedAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("line");
        // After a payment, the line counts both sales again, 20 + 30 = 50, in place of the clicked
        // sale's value; deleting the 30 sale leaves one sale of 20.
        QTest::newRow("确认结款") << "确认结款" << "共2条记录  金额合计：50元";
        QTest::newRow("删除销售记录") << "删除销售记录" << "共1条记录  金额合计：20元";
    }
    void theStatusLineIsCountedAgain()
    {
        QFETCH(QString, action);
        QFETCH(QString, line);
        lot(10);
        reopen();
        sell("5", "4");
        sell("5", "6", 1);
        QCOMPARE(messages().texts(), QStringList{});
        showTab(1);
        ScreenRun::clickRow(grid("销售记录"), 1);
        QCOMPARE(status()->text(), QString("此交易价值：30元人民币"));
        if (action == "确认结款") {
            QWidget* payment = page("paymentEntry");
            ScreenRun::type(findControl<QLineEdit>(payment, "结款金额"), "10");
            ScreenRun::click(button("确认结款", payment));
        } else {
            // The button acts once the pointer is over the sales lines.
            QEvent enter(QEvent::Enter);
            // A synthetic Enter event marks the pointer as being over the sales lines, without
            // moving the mouse.
            QCoreApplication::sendEvent(grid("销售记录")->viewport(), &enter);
            messages().answer(true);
            ScreenRun::click(button("删除销售记录"));
            QCOMPARE(count("xs"), 1);
        }
        // settle waits for the background recount before the status line is read.
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(status()->text(), line);
    }
};

QTEST_MAIN(TestTcpkcf)
#include "tst_tcpkcf.moc"
