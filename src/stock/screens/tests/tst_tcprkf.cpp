/*
 * Tests the product receipt window against a scratch account set. Each test empties the planting,
 * lot, total and cost tables (cpzz, cprk, cpzrk, cb), seeds rows by SQL, opens the window with
 * openForHarvest and drives it through controls found by caption. Checks read back those tables,
 * the three grids, the recorded messages and the text of printed reports, which takePreview pulls
 * out of the window's preview children and renders into a temporary folder. The deep-processing
 * tests also reopen the window on an existing lot with openForProcessing, some after changing that
 * lot through a second connection.
 */
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "stock/screens/tcprkf.h"
#include "ui/backgroundread.h"
#include "ui/fields.h"
#include "ui/testing/screenrun.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

class TestTcprkf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Rebuilt in init, so recorded messages and answers never carry over between tests.
    std::unique_ptr<ScreenRun> m_run;
    // Reset before m_run in cleanup, because the window is built from m_run's context.
    std::unique_ptr<stock::Tcprkf> m_window;

    db::Connection& c() { return m_set->connection(); }
    stock::Tcprkf* w() { return m_window.get(); }
    ui::testing::RecordingMessages& messages() { return m_run->messages; }
    QLineEdit* field(const QString& caption) { return findControl<QLineEdit>(w(), caption); }
    QPushButton* button(const QString& text) { return findControl<QPushButton>(w(), text); }
    ui::DataGrid* grid(const QString& name) { return findControl<ui::DataGrid>(w(), name); }
    ui::PickList* number() { return findControl<ui::PickList>(w(), "入库单号："); }
    QTabWidget* tabs()
    {
        // Works only while the grid is itself a tab page: QTabWidget parents its pages to an
        // internal stacked widget whose parent is the tab widget; wrapped in another widget, the
        // cast gives null.
        return qobject_cast<QTabWidget*>(grid("未入库产品情况")->parentWidget()->parentWidget());
    }
    // Found by object name, not caption, since its text changes with the lot count.
    QLabel* status() { return w()->findChild<QLabel*>("status"); }
    // The blue label that starts with `caption`.
    QLabel* valueLabel(const QString& caption)
    {
        // Labels with a buddy are field captions and are skipped, as is the status line; the first
        // match in child order wins.
        for (QLabel* label : w()->findChildren<QLabel*>())
            if (label->text().startsWith(caption) && label->buddy() == nullptr && label != status())
                return label;
        return nullptr;
    }
    static QString heard(QWidget* widget)
    {
        // The name a screen reader would announce, used to check that a value label reads out its
        // full text.
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }

    int count(const QString& table, const QString& where = {})
    {
        // `where` must start with a space; empty counts the whole table.
        return db::scalar(c(), "SELECT count(*) FROM " + table + where).toInt();
    }
    void planting(const QString& plot, double quantity, const QString& unit = "一分场",
                  const QString& note = "实际信息", const QString& name = "红叶石楠")
    {
        // Area, type, spec, unit, planting time and expected harvest are fixed; only plot,
        // quantity, unit, note and name vary per call.
        db::execute(c(),
                    "INSERT INTO cpzz (土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 种植时间, "
                    "采收时间, 备注) "
                    "VALUES (?, ?, 2.5, '苗木', ?, '高80cm', ?, '株', ?, ?, ?)",
                    {plot, unit, name, quantity,
                     db::dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(8, 30))),
                     db::dateValue(QDate(2026, 10, 1)), note});
    }
    QStringList column(ui::DataGrid* grid, const QString& title)
    {
        QStringList values;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (grid->model()->headerData(i, Qt::Horizontal).toString() == title)
                for (int row = 0; row < grid->model()->rowCount(); ++row)
                    values << grid->model()->index(row, i).data().toString();
        return values;
    }
    // Clicks a planting row, completes the entry and receives it, as the user does.
    void receive(int row, const QString& grade = "一级")
    {
        // The planting tab is chosen first, since 入库 is disabled while the lot tab shows.
        tabs()->setCurrentIndex(0);
        ScreenRun::clickRow(grid("未入库产品情况"), row);
        ScreenRun::type(field("产品等级："), grade);
        ScreenRun::type(field("产品单位："), "株");
        ScreenRun::type(field("经办人："), "李四");
        ScreenRun::click(button("入库"));
    }
    void reopen()
    {
        // A new window each time, so it reads the rows the test just seeded.
        m_window = std::make_unique<stock::Tcprkf>(m_run->context);
        w()->openForHarvest();
        QVERIFY(QTest::qWaitForWindowActive(w()));
        // The count line follows the lots; a user sees it a moment later.
        QVERIFY(ui::BackgroundRead::settle());
    }
    std::unique_ptr<report::ReportPreview> takePreview()
    {
        // The last preview child is taken as the one the latest print opened.
        const auto previews = w()->findChildren<report::ReportPreview*>();
        // Owning it deletes the preview when the caller is done; a deleted QObject leaves its
        // parent, so the next call finds the next print's preview.
        return previews.isEmpty() ? nullptr : std::unique_ptr<report::ReportPreview>(previews.last());
    }
    QString printed(const char* name)
    {
        const auto preview = takePreview();
        // Without a preview the placeholder text makes verifyPrinted fail, naming each missing
        // part.
        if (!preview)
            return QStringLiteral("<no preview>");
        // The folder and what printedText writes there are removed when this function returns.
        QTemporaryDir folder;
        return report::testing::printedText(preview->report(), folder.path(), name);
    }
    void verifyPrinted(const QString& text, const QStringList& wanted)
    {
        for (const QString& part : wanted)
            QVERIFY2(text.contains(report::testing::compact(part)), qPrintable(part + " not in " + text));
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        // Each department maps a unit to its address; the tests expect the origin labels and lot
        // columns to take the address of the planting's unit.
        db::execute(c(),
                    "INSERT INTO bm (部门名称, 单位名称, 单位地址) VALUES ('苗圃组', '一分场', '城南路1号'), "
                    "('果园组', '二分场', '城北路2号')");
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Only the stock tables are cleared; the departments stay for the whole run, and no window
        // is opened until a test has seeded its rows.
        for (const char* table : {"cpzz", "cprk", "cpzrk", "cb"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
        m_run = std::make_unique<ScreenRun>(*m_set);
    }
    void cleanup()
    {
        m_window.reset();
        m_run.reset();
    }

    void openingShowsSurveyedPlantings()
    {
        planting("A01", 100);
        // The second row differs only by its note, and only the row noted 实际信息 is expected in the
        // grid.
        planting("A01", 120, "一分场", "原始种植信息");
        reopen();
        QCOMPARE(w()->windowTitle(), QString("产品入库(产品采收/出圃)"));
        QCOMPARE(field("入库日期：")->text(), QString("2026/6/15"));
        QCOMPARE(field("产品类型：")->text(), QString("初级产品"));
        QVERIFY(!field("深加工后名称：")->isEnabled());
        QCOMPARE(findControl<QDateEdit>(w(), "开始时间")->date(), QDate(2026, 6, 8));
        QCOMPARE(findControl<QDateEdit>(w(), "保质期至：")->date(), QDate(2026, 6, 15));
        QCOMPARE(column(grid("未入库产品情况"), "数量"), QStringList{"100"});
        QCOMPARE(column(grid("未入库产品情况"), "预计采收时间"), QStringList{"2026/10/1"});
        QCOMPARE(number()->text(), QString("新的入库单"));
        // No lots yet, so the count line reads zero.
        QCOMPARE(status()->text(), QString("共0条库存记录"));
        QVERIFY(button("入库")->isEnabled());
        QVERIFY(!button("删除")->isEnabled());
        // The lot tab swaps the buttons: 入库 off, 删除 on.
        tabs()->setCurrentIndex(1);
        QVERIFY(!button("入库")->isEnabled());
        QVERIFY(button("删除")->isEnabled());
        if (const QString file = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !file.isEmpty())
            w()->grab().save(file);
    }

    // The keyboard walks the window top to bottom: queries, grids, the entry, its buttons, "退出".
    void tabOrderFollowsTheLayout()
    {
        reopen();
        QStringList order;
        // Walks the focus chain from the window until it returns, keeping only tab-focusable
        // widgets with an accessible name.
        for (QWidget* widget = w()->nextInFocusChain(); widget != w(); widget = widget->nextInFocusChain())
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->accessibleName().isEmpty())
                order << widget->accessibleName();
        int last = -1;
        for (const QString& name :
             QStringList{"开始时间", "按入库时间", "查询/统计", "库存报表", "未入库产品情况", "入库单号：",
                         "产品名称：", "深加工后名称：", "产品单位：", "入库日期：", "经办人：", "备注：",
                         "入库", "删除", "退出"}) {
            // A missing name gives -1, which is never above `last`, so it fails like a name out of
            // order.
            const int at = int(order.indexOf(name));
            QVERIFY2(at > last, qPrintable(name + " out of order in " + order.join('|')));
            last = at;
        }
    }

    // Receive 100 from a surveyed planting: a lot of 100, the planting row gone, the total +100,
    // the plot's cost rows gone with its last row; the slip prints it.
    void receivingAHarvestAndPrintingItsSlip()
    {
        planting("A01", 100);
        // The plot's cost row carries its 成本价 3.5 into the lot, and receiving the plot's last
        // planting removes it.
        db::execute(c(), "INSERT INTO cb (土地编号, 成本价) VALUES ('A01', 3.5)");
        reopen();
        tabs()->setCurrentIndex(0);
        ScreenRun::clickRow(grid("未入库产品情况"), 0);
        QCOMPARE(field("种植单位：")->text(), QString("一分场"));
        QCOMPARE(field("收获土地：")->text(), QString("A01"));
        QCOMPARE(field("产品名称：")->text(), QString("红叶石楠"));
        QCOMPARE(field("产品数量：")->text(), QString("100"));
        QCOMPARE(field("产品规格：")->text(), QString("高80cm"));
        QLabel* plantedAt = valueLabel("种植日期：");
        QVERIFY(plantedAt);
        // The planting time is shown with seconds, and the label's accessible name must say the
        // same.
        QCOMPARE(plantedAt->text(), QString("种植日期：2026-03-01 08:30:00"));
        QCOMPARE(heard(plantedAt), plantedAt->text());
        QCOMPARE(valueLabel("产地：")->text(), QString("产地：城南路1号"));

        receive(0, "特级");
        QCOMPARE(messages().texts(), QStringList{});
        QCOMPARE(count("cprk", " WHERE 数量 = 100 AND 等级 = '特级' AND 成本价 = 3.5"), 1);
        QCOMPARE(count("cpzz"), 0);
        QCOMPARE(count("cb"), 0);
        QCOMPARE(db::scalar(c(), "SELECT 数量 FROM cpzrk").toDouble(), 100.0);
        QCOMPARE(grid("未入库产品情况")->model()->rowCount(), 0);
        QCOMPARE(column(grid("历史总入库信息"), "数量"), QStringList{"100"});
        QCOMPARE(column(grid("实际入库明细及库存"), "入库单号"), QStringList{"CPRK202606151"});
        // Only the per-receipt fields clear; the planting fields stay for the next receipt.
        QCOMPARE(field("产品等级：")->text(), QString());           // cleared for the next receipt
        QCOMPARE(field("产品名称：")->text(), QString("红叶石楠")); // the planting fields stay

        // A second click on the gone row is refused; nothing more is written.
        ScreenRun::type(field("产品单位："), "株");
        ScreenRun::click(button("入库"));
        QCOMPARE(messages().texts(), QStringList{"此种植信息已经入库或已被删除，请重新选择种植信息！"});
        QCOMPARE(count("cprk"), 1);
        messages().clear();

        // After receiving, the pick list shows no number yet, so printing asks for one.
        ScreenRun::click(button("打印入库单"));
        QCOMPARE(messages().texts(), QStringList{"请选择入库单号！"});
        messages().clear();
        ScreenRun::focus(number()); // refills the numbers
        tabs()->setCurrentIndex(1);
        // Clicking a lot row selects its receipt number in the refilled list.
        ScreenRun::clickRow(grid("实际入库明细及库存"), 0);
        QCOMPARE(number()->text(), QString("CPRK202606151"));
        ScreenRun::click(button("打印入库单"));
        QCOMPARE(messages().texts(), QStringList{});
        verifyPrinted(printed("slip"),
                      {"产品入库单", "入库单号：CPRK202606151", "经办人：李四", "红叶石楠", "特级", "一分场",
                       "城南路1号", "A01", "数量合计：100", "制单人：张三"});
    }

    // Two equal lots print as their total in the stock report.
    void stockReportPrintsTheSum()
    {
        planting("A01", 60);
        planting("A02", 60);
        reopen();
        // The first receipt removes row 0, so the second call finds the other planting at row 0;
        // both lots hold 60, giving the 120 checked below.
        receive(0);
        receive(0);
        QCOMPARE(messages().texts(), QStringList{});
        QCOMPARE(count("cprk"), 2);
        ScreenRun::click(button("库存报表"));
        const QString text = printed("stock");
        verifyPrinted(text, {"产品库存报表", "红叶石楠", "合计数量（件）：120", "制表：张三"});
        // Type, name, total and unit must appear together on one line of the report.
        QVERIFY2(text.contains(report::testing::compact("初级产品红叶石楠120株")), qPrintable(text));
    }

    void badReceiptsWriteNothing_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("handledBy");
        QTest::addColumn<QString>("shown");
        // An impossible calendar date.
        QTest::newRow("2016-02-30") << 100.0 << "2016-02-30"
                                    << "李四"
                                    << "“入库日期”不是有效的日期，请修改后再保存！";
        // The quantity comes from the planting row, so the planting is seeded negative.
        QTest::newRow("negative quantity") << -5.0 << "2026-06-15"
                                           << "李四"
                                           << "“产品数量”中的“-5”不是有效的数字，请重新输入！";
        // Eleven characters against a limit of ten.
        QTest::newRow("long 经办人") << 100.0 << "2026-06-15"
                                     << "李四李四李四李四李四李"
                                     << "“经办人”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！";
    }
    void badReceiptsWriteNothing()
    {
        QFETCH(double, quantity);
        QFETCH(QString, date);
        QFETCH(QString, handledBy);
        QFETCH(QString, shown);
        planting("A01", quantity);
        reopen();
        ScreenRun::clickRow(grid("未入库产品情况"), 0);
        ScreenRun::type(field("入库日期："), date);
        ScreenRun::type(field("经办人："), handledBy);
        ScreenRun::click(button("入库"));
        QCOMPARE(messages().texts(), QStringList{shown});
        // A refused receipt leaves no lot, no total and the planting still in place.
        QCOMPARE(count("cprk"), 0);
        QCOMPARE(count("cpzrk"), 0);
        QCOMPARE(count("cpzz"), 1);
    }

    // Without a planting row or a receipt number chosen nothing is received.
    void receivingNeedsAPlantingAndANumber()
    {
        planting("A01", 10);
        reopen();
        // No planting row was clicked before 入库.
        ScreenRun::type(field("产品单位："), "株");
        ScreenRun::click(button("入库"));
        QCOMPARE(messages().texts(), QStringList{"请选择种植信息！"});
        messages().clear();
        // A lot with a number for another day, which the pick list is not expected to offer.
        db::execute(c(), "INSERT INTO cprk (入库单号, 产品类型, 名称, 数量) VALUES ('CPRK202601011', "
                         "'初级产品', '桂花', 3)");
        reopen();
        // A lot whose number is not among the pick list's items leaves the pick list empty.
        tabs()->setCurrentIndex(1);
        ScreenRun::clickRow(grid("实际入库明细及库存"), 0);
        QCOMPARE(number()->text(), QString());
        tabs()->setCurrentIndex(0);
        ScreenRun::clickRow(grid("未入库产品情况"), 0);
        // The planting is chosen but the number is empty, so the check on the number refuses it.
        ScreenRun::click(button("入库"));
        QCOMPARE(messages().texts(), QStringList{"请选择一个\"入库单号\"选项！"});
        QCOMPARE(count("cprk"), 1);
        QCOMPARE(count("cpzz"), 1);
    }

    // "删除" asks once, twice for a processed lot; cancelled nothing goes, confirmed the lot and
    // its part of the total go.
    void removingALotAsksFirst_data()
    {
        QTest::addColumn<QString>("processedName");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("lotsLeft");
        const QString first = "删除后将丢失产品产量信息！";
        const QString second = "这是深加工产品，删除后将丢失产品产量信息！";
        // Answers are queued in the order the questions come: a processed lot asks a second time
        // only after the first is confirmed.
        QTest::newRow("primary, cancelled") << "" << QList<bool>{false} << QStringList{first} << 1;
        QTest::newRow("primary, confirmed") << "" << QList<bool>{true} << QStringList{first} << 0;
        QTest::newRow("processed, second cancelled")
            << "果脯" << QList<bool>{true, false} << QStringList{first, second} << 1;
        QTest::newRow("processed, confirmed")
            << "果脯" << QList<bool>{true, true} << QStringList{first, second} << 0;
    }
    void removingALotAsksFirst()
    {
        QFETCH(QString, processedName);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, asked);
        QFETCH(int, lotsLeft);
        db::execute(c(),
                    "INSERT INTO cprk (入库单号, 产品类型, 名称, 加工后名称, 规格, 数量) VALUES "
                    "('CPRK202606011', ?, '红叶石楠', ?, '高80cm', 30)",
                    {processedName.isEmpty() ? "初级产品" : "深加工产品", processedName});
        // The total starts at 50 against a lot of 30; removing the lot must leave 20 (50 − 30).
        db::execute(c(), "INSERT INTO cpzrk (产品类型, 名称, 规格, 数量) VALUES (?, ?, '高80cm', 50)",
                    {processedName.isEmpty() ? "初级产品" : "深加工产品",
                     processedName.isEmpty() ? "红叶石楠" : processedName});
        reopen();
        tabs()->setCurrentIndex(1);
        for (bool answer : answers)
            messages().answer(answer);
        ScreenRun::click(button("删除"));
        QCOMPARE(messages().texts(), asked);
        for (const auto& shown : messages().shown())
            QCOMPARE(shown.title, QString("确定删除吗？"));
        QCOMPARE(count("cprk"), lotsLeft);
        QCOMPARE(db::scalar(c(), "SELECT 数量 FROM cpzrk").toDouble(), lotsLeft ? 50.0 : 20.0);
        // The count line follows each removal.
        QCOMPARE(status()->text(), QString("共%1条库存记录").arg(lotsLeft));
        messages().clear();
        if (lotsLeft == 0) {
            ScreenRun::click(button("删除"));
            // With no lot left, a further 删除 only says so.
            QCOMPARE(messages().texts(), QStringList{"已经没有记录了！"});
        }
    }

    // The lot handed over for processing is received only while it reads as the fields show it:
    // sold from or sold out on another workstation meanwhile, nothing is written.
    void aLotChangedWhileBeingProcessedIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        // Another workstation sells part of the lot, so it no longer reads as the fields show it.
        QTest::newRow("part sold") << "UPDATE cprk SET 数量 = 30" << db::rowChangedText();
        QTest::newRow("sold out") << "DELETE FROM cprk" << stock::ProductStock::kLotGone;
    }
    void aLotChangedWhileBeingProcessedIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        planting("A01", 40);
        reopen();
        receive(0);
        // The lot's row key, read through the dialect, is what the sales screen would pass.
        const qint64 lot = db::scalar(c(), "SELECT " + db::Dialect::rowKey() + " FROM cprk").toLongLong();
        QVERIFY(w()->openForProcessing(lot));
        {
            // The other connection closes at the end of this block, before the window acts.
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile);
        }
        // Lot count, lot quantity sum and total count, compared before and after to show nothing
        // was written.
        const auto state = [this] {
            return QStringList{db::scalar(c(), "SELECT count(*) FROM cprk").toString(),
                               db::scalar(c(), "SELECT sum(数量) FROM cprk").toString(),
                               db::scalar(c(), "SELECT count(*) FROM cpzrk").toString()};
        };
        const QStringList before = state();
        messages().clear();
        ScreenRun::type(field("深加工后名称："), "石楠盆景");
        ScreenRun::click(button("入库"));
        QCOMPARE(messages().texts(), QStringList{refusal});
        QCOMPARE(state(), before);
    }

    // Deep processing takes its planting date, unit and origin from the source lot, not from the
    // planting row clicked last, and receives under the processed name.
    void deepProcessingCarriesTheSourceLot()
    {
        planting("A01", 40);
        planting("B02", 5, "二分场", "实际信息", "桂花");
        reopen();
        receive(0);
        const qint64 lot = db::scalar(c(), "SELECT " + db::Dialect::rowKey() + " FROM cprk").toLongLong();
        // A1 left with the receipt above, so row 0 is now the 桂花 planting of the other unit.
        ScreenRun::clickRow(grid("未入库产品情况"), 0); // 桂花 of 二分场
        QCOMPARE(valueLabel("产地：")->text(), QString("产地：城北路2号"));

        QVERIFY(w()->openForProcessing(lot));
        // Processing switches to the lot tab yet leaves 入库 enabled there.
        QCOMPARE(tabs()->currentIndex(), 1);
        QVERIFY(button("入库")->isEnabled());
        QCOMPARE(field("产品类型：")->text(), QString("深加工产品"));
        QVERIFY(field("深加工后名称：")->isEnabled());
        QCOMPARE(field("产品名称：")->text(), QString("红叶石楠"));
        QCOMPARE(field("产品数量：")->text(), QString("40"));
        // The note is built from the source lot's unit, plot, name and quantity.
        QCOMPARE(findControl<QPlainTextEdit>(w(), "备注：")->toPlainText(),
                 QString("一分场A01号地之红叶石楠深加工产品，原数量：40"));
        QCOMPARE(valueLabel("种植单位：")->text(), QString("种植单位：一分场"));
        QCOMPARE(valueLabel("产地：")->text(), QString("产地：城南路1号"));
        // Clicking a planting now changes nothing: the lot stays the source.
        tabs()->setCurrentIndex(0);
        // While processing, a planting click must leave the fields alone.
        ScreenRun::clickRow(grid("未入库产品情况"), 0);
        QCOMPARE(field("产品名称：")->text(), QString("红叶石楠"));

        ScreenRun::type(field("深加工后名称："), "石楠盆景");
        ScreenRun::type(field("产品单位："), "盆");
        ScreenRun::click(button("入库"));
        QCOMPARE(messages().texts(), QStringList{});
        // One lot remains and the next check shows it is the processed one, so the source lot
        // leaves stock as the processed lot comes in.
        QCOMPARE(count("cprk"), 1);
        QCOMPARE(count("cprk",
                       " WHERE 产品类型 = '深加工产品' AND 加工后名称 = '石楠盆景' AND 产地 = '城南路1号' "
                       "AND 种植单位 = '一分场' AND 土地 = 'A01' AND 数量 = 40"),
                 1);
        QCOMPARE(db::readDateTime(db::scalar(c(), "SELECT 种植时间 FROM cprk")),
                 QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        QCOMPARE(count("cpzz"), 1); // the 桂花 planting stays
        // The total is kept under the processed name with the full quantity.
        QCOMPARE(count("cpzrk", " WHERE 名称 = '石楠盆景' AND 数量 = 40"), 1);

        // The main window's harvest preset ends the processing.
        w()->openForHarvest();
        QCOMPARE(field("产品类型：")->text(), QString("初级产品"));
        QVERIFY(!field("深加工后名称：")->isEnabled());
    }
};

QTEST_MAIN(TestTcprkf)
#include "tst_tcprkf.moc"
