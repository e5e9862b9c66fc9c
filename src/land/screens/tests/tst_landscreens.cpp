/*
 * Drives the land screens (Ttdxxf, Ttdfpf, Tgzzlf, Tgzrzf, Tcpzzf, Tcpdcf) as a user would,
 * against one scratch account set database kept for the whole run. Each test opens one window
 * through ScreenRun, finds controls by caption, types and clicks, and queues answers for message
 * boxes in m_run->messages before the click that asks. It then compares what was shown and what
 * was stored, flattening table rows into "a|b|c" strings with rows(). init() empties the working
 * tables and builds a fresh ScreenRun before every test, and cleanup() drops the window before the
 * run it was built with. Tables that init() does not empty (lggz, zgxx) are put back by the tests
 * that change them.
 */
#include "core/clock.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/values.h"
#include "land/landregister.h"
#include "land/screens/tcpdcf.h"
#include "land/screens/tcpzzf.h"
#include "land/screens/tgzrzf.h"
#include "land/screens/tgzzlf.h"
#include "land/screens/ttdfpf.h"
#include "land/screens/ttdxxf.h"
#include "schema/accountsetcreator.h"
#include "ui/testing/screenrun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;
using Kind = ui::testing::RecordingMessages::Kind;

namespace {

// Collects the horizontal header text of every column of the grid's model, in column order, so a
// test can compare a grid's whole layout in one QCOMPARE.
QStringList titles(const ui::DataGrid* grid)
{
    QStringList all;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        all << grid->model()->headerData(column, Qt::Horizontal).toString();
    return all;
}

// CROPDESK_SCREENSHOT names a folder to keep each window's picture in (run under Xvfb to see it).
void keepPicture(QWidget* window)
{
    // Nothing is saved when the variable is unset or empty; otherwise the file is named after the
    // window's objectName and any earlier picture of that name is overwritten.
    if (const QString folder = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !folder.isEmpty())
        window->grab().save(QDir(folder).filePath(window->objectName() + ".png"));
}

} // namespace

// Test slots run in declaration order; the plain members above the slots are helpers shared by
// them, and the members below hold per-test state that init() and cleanup() reset.
class TestLandScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Rebuilt in init() for each test; its context is passed to every window, and its messages
    // object records shown boxes and hands out queued answers.
    std::unique_ptr<ScreenRun> m_run;
    // Only one window is open at a time; open() replaces it and cleanup() destroys it.
    std::unique_ptr<QWidget> m_window;
    // Filled by the opener callbacks installed in openWorkRecords() and openPlanting(), so a test
    // can see which plot the wage or work window would have been opened for, and in what order.
    QStringList m_wagesOpenedFor;
    // The plot list's entry count taken before the list is first entered; -1 until
    // openWorkRecords() runs.
    int m_plotEntriesAtOpen = -1;
    // Temporary folder holding the generated photo files for the survey tests, removed with the
    // test object.
    QTemporaryDir m_photos;

    db::Connection& c() { return m_set->connection(); }
    // Looks a control up by caption or text inside the current window; every helper below goes
    // through it, so they all need a window opened first.
    template <class T = QWidget> T* control(const QString& name)
    {
        return findControl<T>(m_window.get(), name);
    }
    QLineEdit* field(const QString& caption) { return control<QLineEdit>(caption); }
    QComboBox* list(const QString& caption) { return control<QComboBox>(caption); }
    QPushButton* button(const QString& text) { return control<QPushButton>(text); }
    ui::DataGrid* grid(const QString& name) { return control<ui::DataGrid>(name); }
    QCheckBox* singlePlant() { return control<QCheckBox>("这是单株编号"); }

    // Building the new window through make_unique destroys the previous one first. A null return
    // makes the caller's QVERIFY fail when ScreenRun::open does not succeed.
    template <class Window> Window* open()
    {
        m_window = std::make_unique<Window>(m_run->context);
        if (!ScreenRun::open(m_window.get()))
            return nullptr;
        return static_cast<Window*>(m_window.get());
    }
    // Types through the combo box's own line edit, so it suits only editable combo boxes such as
    // 所属单位 and 土地类型.
    void typeInto(QComboBox* box, const QString& text) { ScreenRun::type(box->lineEdit(), text); }
    // Appends ORDER BY on the dialect's row key so rows come back in insertion order. Each row is
    // joined with '|', a NULL becomes an empty string (so NULL and '' read the same), and doubles
    // go through db::formatNumber, which lets an area of 2 compare as "2". For example, a plot row
    // reads "X|D1|2|自营地||土地编号|".
    QStringList rows(const QString& sql)
    {
        db::Query query(c(), sql + " ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList all;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.raw().record().count(); ++i) {
                const QVariant value = query.value(i);
                // Only values the driver reports as Double are formatted; every other type keeps
                // its own string form.
                values << (value.isNull()                        ? QString()
                           : value.typeId() == QMetaType::Double ? db::formatNumber(value.toDouble())
                                                                 : value.toString());
            }
            all << values.join('|');
        }
        return all;
    }
    // The 其它说明 field is stored in 土壤性质, the last column here, while 备注 holds the row's kind, 土地编号
    // or 单株编号.
    QStringList plots()
    {
        return rows("SELECT 所属单位, 土地编号, 面积, 土地类型, 每生产周期租金, 备注, 土壤性质 FROM td");
    }
    QStringList ledger() { return rows("SELECT 备注, 金额 FROM zj"); }
    // Books an opening 销售收入 entry with the note 期初, so rent bookings have a balance to draw on;
    // its rows read "期初|5000" in ledger().
    void fund(double amount)
    {
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES ('销售收入', ?, ?, '期初')",
                    {amount, db::dateValue(QDate(2026, 1, 5))});
    }
    // Fills the register form in the order the window's fields appear. The rent field is disabled
    // for 自营地 (see enablementFollowsKindAndType), so rent is typed only when the chosen type has
    // enabled it.
    void typePlot(const QString& unit, const QString& number, const QString& area, const QString& type,
                  const QString& rent = {}, const QString& note = {})
    {
        typeInto(list("所属单位"), unit);
        ScreenRun::type(field("编号"), number);
        ScreenRun::type(field("土地面积"), area);
        typeInto(list("土地类型"), type);
        if (field("每生产周期租金")->isEnabled())
            ScreenRun::type(field("每生产周期租金"), rent);
        ScreenRun::type(field("其它说明"), note);
    }

private slots:
    // Runs once: pins the test environment before the scratch account set is created, so the
    // expected dates, such as 2026/6/15, and the seeded records are the same on every run.
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // Runs before every test slot, and before every data row of a data-driven one, so each row
    // starts with empty plots, ledger, allocations, work records, stock and numbering.
    void init()
    {
        // lggz (work types) and zgxx (staff) are not in this list, so tests that change them
        // restore them themselves.
        for (const char* table : {"td", "zj", "tdfp", "gzjd", "sprk", "spck", "cpzz", "cropdesk_numbers"})
            db::execute(c(), QString("DELETE FROM ") + table);
        m_run = std::make_unique<ScreenRun>(*m_set);
        m_wagesOpenedFor.clear();
    }
    // Runs after every test, passed or failed, so a picture is kept even of the window a failing
    // check left behind.
    void cleanup()
    {
        if (m_window)
            keepPicture(m_window.get());
        // The window goes before the run whose context it was constructed with.
        m_window.reset();
        m_run.reset();
    }

    // ---- 土地/单株编号管理 ----

    void registerLayout()
    {
        // One existing plot, so the grid is checked with a row in it.
        db::execute(c(), "INSERT INTO td (土地编号, 面积, 土地类型, 所属单位, 备注) VALUES ('A1', 2, "
                         "'自营地', 'X', '土地编号')");
        QVERIFY(open<land::Ttdxxf>());
        QCOMPARE(m_window->windowTitle(), QString("土地/单株编号管理"));
        QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(titles(grid("土地/单株编号")), (QStringList{"土地/单株编号", "面积", "其它说明", "土地类型",
                                                             "每生产周期租金", "所属单位", "备注"}));
        QCOMPARE(grid("土地/单株编号")->model()->rowCount(), 1);
        QStringList types;
        for (int i = 0; i < list("土地类型")->count(); ++i)
            types << list("土地类型")->itemText(i);
        QCOMPARE(types, (QStringList{"自营地", "租出地", "租入地"}));
        QCOMPARE(list("土地类型")->currentText(), QString("自营地"));
        // The unit list offers only the seed unit; the plot's unit 'X' in td does not add an
        // entry.
        QCOMPARE(list("所属单位")->count(), 1);
        QCOMPARE(list("所属单位")->currentText(), schema::seedUnitName());
        QVERIFY(!field("每生产周期租金")->isEnabled());
        // The notice is looked for among all labels, wherever it sits in the window.
        bool notice = false;
        for (const QLabel* label : m_window->findChildren<QLabel*>())
            notice |= label->text() == "不按土地管理，按单株管理时请输入单株编号，并选择“这是单株编号”选项！";
        QVERIFY(notice);
        // Only digits and the point reach the number fields.
        ScreenRun::type(field("土地面积"), "1a2.5-b");
        QCOMPARE(field("土地面积")->text(), QString("12.5"));
    }

    // Each state is three digits giving, in order, whether 土地面积, 土地类型 and 每生产周期租金 are enabled;
    // "cleared" is checked only for the single-plant rows.
    void enablementFollowsKindAndType_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("enabled"); // 土地面积, 土地类型, 每生产周期租金 as 1/0
        QTest::addColumn<QString>("cleared"); // the same once 这是单株编号 is cleared again
        // A leased plot enables all three fields, while owner-run land disables only the rent, for
        // example "110".
        QTest::newRow("owner-run plot") << false << "自营地"
                                        << "110" << "";
        QTest::newRow("leased-in plot") << false << "租入地"
                                        << "111" << "";
        QTest::newRow("leased-out plot") << false << "租出地"
                                         << "111" << "";
        QTest::newRow("single plant, leased type") << true << "租入地"
                                                   << "000" << "111";
        // The rent follows the type: an owner-run plot has none.
        QTest::newRow("single plant, owner-run type") << true << "自营地"
                                                      << "000" << "110";
    }
    // The type is chosen before the single-plant box is ticked, so unticking shows whether the
    // window restores the state for that type.
    void enablementFollowsKindAndType()
    {
        QFETCH(bool, single);
        QFETCH(QString, type);
        QFETCH(QString, enabled);
        QFETCH(QString, cleared);
        QVERIFY(open<land::Ttdxxf>());
        typeInto(list("土地类型"), type);
        if (single)
            ScreenRun::click(singlePlant());
        // Reads the three enablement flags afresh on each call, so it reflects the window after
        // each click.
        auto state = [&] {
            return QString("%1%2%3")
                .arg(int(field("土地面积")->isEnabled()))
                .arg(int(list("土地类型")->isEnabled()))
                .arg(int(field("每生产周期租金")->isEnabled()));
        };
        QCOMPARE(state(), enabled);
        if (single) {
            ScreenRun::click(singlePlant());
            QCOMPARE(state(), cleared);
        }
    }

    // Each row gives the plot type, the answer to the booking question and the ledger expected
    // afterwards. A leased-in rent is booked as a negative amount and a leased-out rent as a
    // positive one, with the note unit + number + "号土地租入租金" or "租出租金".
    void registerAsksBeforeBookingTheRent_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("ledger");
        QTest::newRow("leased in, OK")
            << "租入地" << true << QStringList{"期初|5000", "X'1A'1号土地租入租金|-1200"};
        QTest::newRow("leased in, Cancel") << "租入地" << false << QStringList{"期初|5000"};
        QTest::newRow("leased out, OK")
            << "租出地" << true << QStringList{"期初|5000", "X'1A'1号土地租出租金|1200"};
    }
    // The quoted unit and number and the SQL-like note check that the values are stored and booked
    // literally, quotes and all. With Cancel the plot is still added and only the booking is
    // skipped.
    void registerAsksBeforeBookingTheRent()
    {
        QFETCH(QString, type);
        QFETCH(bool, answer);
        QFETCH(QStringList, ledger);
        fund(5000);
        QVERIFY(open<land::Ttdxxf>());
        typePlot("X'1", "A'1", "3.5", type, "1200", "'; drop table td; --");
        m_run->messages.answer(answer);
        ScreenRun::click(button("新增"));
        // Exactly one box is shown, the OK/Cancel question, for both leased types; nothing else
        // follows a successful add.
        QCOMPARE(m_run->messages.shown().size(), 1);
        QCOMPARE(m_run->messages.shown().first().kind, Kind::OkCancel);
        QCOMPARE(m_run->messages.lastText(), QString("你现在就想将租金列账吗？"));
        QCOMPARE(m_run->messages.lastTitle(), QString("确认！"));
        QCOMPARE(plots(), QStringList{"X'1|A'1|3.5|" + type + "|1200|土地编号|'; drop table td; --"});
        QCOMPARE(this->ledger(), ledger);
        for (const char* cleared : {"编号", "土地面积", "每生产周期租金", "其它说明"})
            QVERIFY2(field(cleared)->text().isEmpty(), cleared);
        // After the add the form is emptied and the new row is the grid's current one.
        QCOMPARE(grid("土地/单株编号")->model()->rowCount(), 1);
        QCOMPARE(grid("土地/单株编号")->currentRow(), 0);
    }

    // Every row must be refused with an Information box, leaving the existing D1 plot and the
    // opening balance untouched. The too-long message is built from the same helper the window
    // uses, for a limit of 20 and 21 typed characters.
    void registerRefusals_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rent");
        QTest::addColumn<QString>("message");
        QTest::newRow("no area") << "X"
                                 << "A1"
                                 << ""
                                 << "自营地"
                                 << ""
                                 << "请输入土地编号、土地面积、所属单位信息！";
        QTest::newRow("zero area") << "X"
                                   << "A1"
                                   << "0"
                                   << "自营地"
                                   << ""
                                   << "土地面积不合理！";
        QTest::newRow("lone point") << "X"
                                    << "A1"
                                    << "."
                                    << "自营地"
                                    << ""
                                    << "“土地面积”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("two points") << "X"
                                    << "A1"
                                    << "1..2"
                                    << "自营地"
                                    << ""
                                    << "“土地面积”中的“1..2”不是有效的数字，请重新输入！";
        QTest::newRow("rent two points") << "X"
                                         << "A1"
                                         << "2"
                                         << "租入地"
                                         << "1..2"
                                         << "“每生产周期租金”中的“1..2”不是有效的数字，请重新输入！";
        QTest::newRow("identifier too long") << "X" << QString(21, 'A') << "2"
                                             << "自营地"
                                             << "" << db::textTooLongMessage("编号", 20, 21);
        // D1 is inserted by the test itself, so typing it again hits the duplicate check.
        QTest::newRow("duplicate") << "X"
                                   << "D1"
                                   << "2"
                                   << "自营地"
                                   << ""
                                   << "此编号已存在！\n请重新输入！";
        // 5001 against the 5000 opening balance: the booking question is asked first, so an OK is
        // queued, and then the add is refused.
        QTest::newRow("rent over the balance") << "X"
                                               << "A1"
                                               << "2"
                                               << "租入地"
                                               << "5001"
                                               << "超出结余资金，无法出账！";
    }
    void registerRefusals()
    {
        QFETCH(QString, unit);
        QFETCH(QString, number);
        QFETCH(QString, area);
        QFETCH(QString, type);
        QFETCH(QString, rent);
        QFETCH(QString, message);
        fund(5000);
        db::execute(c(), "INSERT INTO td (土地编号, 面积, 土地类型, 所属单位, 备注) VALUES ('D1', 2, "
                         "'自营地', 'X', '土地编号')");
        QVERIFY(open<land::Ttdxxf>());
        typePlot(unit, number, area, type, rent);
        // Only this row reaches the booking question; the other refusals come before it, so no
        // answer is queued for them.
        if (message == "超出结余资金，无法出账！")
            m_run->messages.answer(true);
        ScreenRun::click(button("新增"));
        QCOMPARE(m_run->messages.lastText(), message);
        QCOMPARE(m_run->messages.shown().last().kind, Kind::Information);
        // The unit, number and kind columns come from the inserted row; the empty 土壤性质 at the end
        // shows no note was written.
        QCOMPARE(plots(), QStringList{"X|D1|2|自营地||土地编号|"});
        QCOMPARE(ledger(), QStringList{"期初|5000"});
        QCOMPARE(field("编号")->text(), number); // kept for correcting
    }

    // The area 7, type 租入地 and rent 300 are entered before the box is ticked; the stored row still
    // has area 0, type 自营地, no rent and kind 单株编号, and unit is the seed unit left in the list.
    void singlePlantIsStoredWithoutAreaOrRent()
    {
        QVERIFY(open<land::Ttdxxf>());
        ScreenRun::type(field("土地面积"), "7");
        typeInto(list("土地类型"), "租入地");
        ScreenRun::type(field("每生产周期租金"), "300");
        ScreenRun::click(singlePlant());
        ScreenRun::click(button("新增"));
        // Without a number the refusal names 单株编号 rather than 土地编号, because the box is ticked.
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入单株编号、所属单位信息！"});
        ScreenRun::type(field("编号"), "古樟01");
        ScreenRun::click(button("新增"));
        QCOMPARE(m_run->messages.texts().size(), 1); // no question, nothing to book
        QCOMPARE(plots(), QStringList{schema::seedUnitName() + "|古樟01|0|自营地||单株编号|"});
        QVERIFY(!singlePlant()->isChecked());
        QCOMPARE(ledger(), QStringList{});
    }

    // A1 and A10 carry their own bookings; 修改 and 删除 of A1 leave A10's alone.
    void changeAndDeleteTheClickedPlot()
    {
        // 5000 funds the two 1200 rent bookings made through LandRegister with booking turned on.
        fund(5000);
        // LandRegister is driven directly, bypassing the window, so the plots and their bookings
        // exist before the window opens.
        land::LandRegister land(c());
        QVERIFY(land.add({"X", "A1", false, "2", "租入地", "1200", "东坡"}, true).accepted());
        QVERIFY(land.add({"X", "A10", false, "3", "租入地", "1200", ""}, true).accepted());
        QVERIFY(open<land::Ttdxxf>());

        // 修改 with nothing loaded does nothing and says nothing.
        ScreenRun::click(button("修改"));
        QCOMPARE(m_run->messages.texts(), QStringList{});

        // Row 0 is A1, the first plot inserted; clicking it loads every field of the stored row,
        // including the unit and type lists.
        ScreenRun::clickRow(grid("土地/单株编号"), 0);
        QCOMPARE(field("编号")->text(), QString("A1"));
        QCOMPARE(field("土地面积")->text(), QString("2"));
        QCOMPARE(field("每生产周期租金")->text(), QString("1200"));
        QCOMPARE(field("其它说明")->text(), QString("东坡"));
        QCOMPARE(list("土地类型")->currentText(), QString("租入地"));
        QCOMPARE(list("所属单位")->currentText(), QString("X"));
        QVERIFY(field("每生产周期租金")->isEnabled());

        // Changing the rent from 1200 to 1500 rewrites A1's own booking to -1500 in place; A10's
        // -1200 stays, and the ledger order shows that A1's entry was not re-added at the end.
        ScreenRun::type(field("每生产周期租金"), "1500");
        ScreenRun::click(button("修改"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(ledger(), (QStringList{"期初|5000", "XA1号土地租入租金|-1500", "XA10号土地租入租金|-1200"}));
        QCOMPARE(plots(), (QStringList{"X|A1|2|租入地|1500|土地编号|东坡", "X|A10|3|租入地|1200|土地编号|"}));
        QVERIFY(field("编号")->text().isEmpty());

        // A1 may not take A10's identifier.
        ScreenRun::clickRow(grid("土地/单株编号"), 0);
        ScreenRun::type(field("编号"), "A10");
        ScreenRun::click(button("修改"));
        QCOMPARE(m_run->messages.texts(), QStringList{"此编号已存在！\n请重新输入！"});

        // 删除 goes by the stored row, whatever the fields were edited to.
        m_run->messages.clear();
        // The type and rent edited after the click do not affect what is deleted: the stored A1
        // row and its booking go.
        ScreenRun::clickRow(grid("土地/单株编号"), 0);
        typeInto(list("土地类型"), "租出地");
        ScreenRun::type(field("每生产周期租金"), "1");
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"已经删除了这个编号的土地/单株及其租金记录！"});
        QCOMPARE(ledger(), (QStringList{"期初|5000", "XA10号土地租入租金|-1200"}));
        QCOMPARE(plots(), QStringList{"X|A10|3|租入地|1200|土地编号|"});

        // With A1 gone this removes A10 and its booking; the messages of that delete are cleared
        // so only the next one is checked.
        ScreenRun::click(button("删除"));
        m_run->messages.clear();
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"已经没有记录了！"});
        QCOMPARE(ledger(), QStringList{"期初|5000"});
    }

    // ---- 指定责任人 ----

    void allocationWindow()
    {
        // A01 exists under two units, X and Y, so allocation has to tell plots apart by unit as
        // well as by number.
        db::execute(c(),
                    "INSERT INTO td (土地编号, 面积, 所属单位, 土壤性质) VALUES ('A01', 2, 'X', '沙壤土'), "
                    "('A01', 3, 'Y', ''), ('B01', 4, 'X', '')");
        // The second staff record has an empty name, and the employee grid must leave it out.
        db::execute(c(), "INSERT INTO zgxx (姓名, 所属部门, 所属单位) VALUES ('李四', '生产部门', 'X'), ('', "
                         "'生产部门', 'X')");
        QVERIFY(open<land::Ttdfpf>());
        QCOMPARE(m_window->windowTitle(), QString("指定责任人"));
        QCOMPARE(titles(grid("选择土地/单株编号：")),
                 (QStringList{"所属单位", "土地/单株编号", "面积（亩）", "其它说明"}));
        QCOMPARE(titles(grid("选择职工：")), (QStringList{"职工编号", "姓名", "所属部门", "所属单位"}));
        QCOMPARE(titles(grid("已指定责任人的土地或单株")),
                 (QStringList{"土地所属单位", "土地/单株编号", "土地面积（亩）", "职工编号", "姓名"}));
        // The two offered employees are the seeded 系统管理员 in row 0 and 李四 in row 1, as the later
        // allocation to row 0 shows.
        QCOMPARE(grid("选择职工：")->model()->rowCount(), 2); // the nameless record is not offered

        // Each refusal names the first missing choice: the plot first, then the employee.
        ScreenRun::click(button("确定分配"));
        QCOMPARE(m_run->messages.texts(), QStringList{"请选择要分配的土地/单株编号！"});
        ScreenRun::clickRow(grid("选择土地/单株编号："), 0);
        ScreenRun::click(button("确定分配"));
        QCOMPARE(m_run->messages.lastText(), QString("请选择职工！"));
        ScreenRun::clickRow(grid("选择职工："), 1);
        m_run->messages.clear();
        ScreenRun::click(button("确定分配"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        // The employee number stored in tdfp is the staff record's ID, read back to build the
        // expected row.
        const QString id = db::scalar(c(), "SELECT \"ID\" FROM zgxx WHERE 姓名 = '李四'").toString();
        const QStringList allocations{"X|A01|2|" + id + "|李四"};
        QCOMPARE(rows("SELECT 所属单位, 土地编号, 面积, 职工编号, 姓名 FROM tdfp"), allocations);
        QCOMPARE(grid("已指定责任人的土地或单株")->model()->rowCount(), 1);

        // Choosing another employee for the same plot of the same unit is refused and leaves the
        // single allocation.
        ScreenRun::clickRow(grid("选择职工："), 0);
        ScreenRun::click(button("确定分配"));
        QCOMPARE(m_run->messages.texts(), QStringList{"此土地已经分配！\n请不要重复分配！"});
        QCOMPARE(rows("SELECT 所属单位, 土地编号, 面积, 职工编号, 姓名 FROM tdfp"), allocations);

        m_run->messages.clear();
        // Y's A01 is a different plot from X's, so allocating it to row 0 (系统管理员) succeeds.
        ScreenRun::clickRow(grid("选择土地/单株编号："), 1);
        ScreenRun::click(button("确定分配"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(rows("SELECT 土地编号, 所属单位, 姓名 FROM tdfp"),
                 (QStringList{"A01|X|李四", "A01|Y|系统管理员"}));

        // The two deletes remove both allocations; the third finds the table empty.
        ScreenRun::clickRow(grid("已指定责任人的土地或单株"), 0);
        ScreenRun::click(button("删除"));
        ScreenRun::click(button("删除"));
        QCOMPARE(rows("SELECT 土地编号 FROM tdfp"), QStringList{});
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"已经没有记录了！"});
        // zgxx is not emptied by init(), so the added staff are removed here, keeping the seeded
        // administrator.
        db::execute(c(), "DELETE FROM zgxx WHERE 姓名 <> '系统管理员'");
    }

    // ---- 工作种类 ----

    void workTypesWindow()
    {
        // The window starts with the two seeded work types in lggz.
        QVERIFY(open<land::Tgzzlf>());
        QCOMPARE(m_window->windowTitle(), QString("工作种类"));
        // The same hint is expected on the group box, the name field and the exit button.
        const QString hint = "与使用生产资料有关的工作请尽量细分，如“施钾肥”，而不是“施肥”！";
        QCOMPARE(control<QGroupBox>("工作种类")->toolTip(), hint);
        QCOMPARE(field("名称")->toolTip(), hint);
        QCOMPARE(button("退   出")->toolTip(), hint);
        QCOMPARE(titles(grid("工作种类")), QStringList{"工作"});
        QCOMPARE(grid("工作种类")->model()->rowCount(), 2); // the seed types

        ScreenRun::click(button("新增"));
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入工作种类！"});
        ScreenRun::type(field("名称"), "施钾肥");
        ScreenRun::click(button("新增"));
        QVERIFY(field("名称")->text().isEmpty());
        // The leading space does not make a new name: the window treats " 施钾肥" as the type already
        // added.
        ScreenRun::type(field("名称"), " 施钾肥");
        ScreenRun::click(button("新增"));
        QCOMPARE(m_run->messages.texts(),
                 (QStringList{"请输入工作种类！", "已经有同名工作种类，请勿重复增加！"}));
        QCOMPARE(rows("SELECT 工作 FROM lggz"), (QStringList{"种植", "采收/出圃", "施钾肥"}));

        m_run->messages.clear();
        // Each click deletes one type, whichever row is current, so three clicks empty the table
        // of the two seeds and 施钾肥.
        for (int i = 0; i < 3; ++i)
            ScreenRun::click(button("删除"));
        QCOMPARE(rows("SELECT 工作 FROM lggz"), QStringList{});
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"已经没有可删除的记录了！"});
        // Put the seed types back for the other tests.
        db::execute(c(), "INSERT INTO lggz (工作) VALUES ('种植'), ('采收/出圃')");
    }

    // ---- 工作情况记录 ----

    // A plot with its responsible person and a lot of 10 at 50, then the window on plot A1.
    land::Tgzrzf* openWorkRecords()
    {
        // B2 has no responsible person, and A1 has 王五 through tdfp.
        db::execute(c(), "INSERT INTO td (土地编号) VALUES ('A1'), ('B2')");
        db::execute(c(), "INSERT INTO tdfp (土地编号, 姓名) VALUES ('A1', '王五')");
        // A seed lot of 9 at 5 (45) and a fertiliser lot of 10 at 50 (500); only the fertiliser is
        // offered for work.
        db::execute(
            c(), "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品数量, 商品单位, 商品单价, 金额) VALUES "
                 "('SPRK202606011', '种子', '玉米种', 9, '袋', 5, 45), "
                 "('SPRK202606012', '肥料', '复合肥', 10, '袋', 50, 500)");
        auto* window = open<land::Tgzrzf>();
        if (window) {
            // Records the plot name each time the window asks for the wage window, instead of
            // opening it.
            window->setWageOpener([this](const QString& plot) { m_wagesOpenedFor << plot; });
            // The window opens on "no plot"; the plots are read when the user enters the list.
            m_plotEntriesAtOpen = list("土地/单株编号")->count();
            // Focusing the list is what fills it with the plots; index 1 is then A1, after the
            // "（与土地无关）" entry at index 0.
            ScreenRun::focus(list("土地/单株编号"));
            list("土地/单株编号")->setCurrentIndex(1);
        }
        return window;
    }
    QStringList workRows()
    {
        return rows(
            "SELECT 土地, 工作, 参加人数, 责任人, 状态, 生产资料, 数量, 单位, 单价, 金额, 备注 FROM gzjd");
    }
    QStringList lots() { return rows("SELECT 入库单号, 商品名称, 商品数量, 金额, 经办人, 备注 FROM sprk"); }
    QStringList issueLines() { return rows("SELECT 出库单号, 商品名称, 数量, 单位, 经办人, 备注 FROM spck"); }
    // Fills the three work fields in one step; an empty quantity means no material is used.
    void enterWork(const QString& people, const QString& quantity, const QString& note = {})
    {
        ScreenRun::type(field("参加人数"), people);
        ScreenRun::type(field("输入使用生产资料数量(未输入默认未使用生产资料)："), quantity);
        ScreenRun::type(field("备注"), note);
    }

    void workRecordsLayout()
    {
        // One planting on A1, so the 土地种植信息 grid has a row to show.
        db::execute(c(), "INSERT INTO cpzz (土地编号, 名称, 备注) VALUES ('A1', '月季', '原始种植信息')");
        QVERIFY(openWorkRecords());
        QCOMPARE(m_window->windowTitle(), QString("工作情况记录"));
        QCOMPARE(list("土地/单株编号")->toolTip(), QString("按土地查询！"));
        auto items = [](QComboBox* box) {
            QStringList all;
            for (int i = 0; i < box->count(); ++i)
                all << box->itemText(i);
            return all;
        };
        // Before the list was entered it held only the "（与土地无关）" entry.
        QCOMPARE(m_plotEntriesAtOpen, 1);
        QCOMPARE(items(list("土地/单株编号")), (QStringList{"（与土地无关）", "A1", "B2"}));
        QCOMPARE(items(list("工作")), (QStringList{"种植", "采收/出圃"}));
        QCOMPARE(list("工作")->currentText(), QString("种植"));
        QCOMPARE(items(list("是否完成了此工作")), (QStringList{"未完成", "已完成"}));
        QCOMPARE(list("是否完成了此工作")->currentText(), QString("未完成"));
        // The responsible people follow the chosen plot.
        QCOMPARE(items(list("责任人")), QStringList{"王五"});
        // Index 2 is B2, which has no allocation, so the responsible list empties.
        list("土地/单株编号")->setCurrentIndex(2);
        QCOMPARE(items(list("责任人")), QStringList{});
        QCOMPARE(titles(grid("工作情况记录")),
                 (QStringList{"土地或单株编号", "时间", "工作", "参加人数", "责任人", "状态",
                              "使用的生产资料", "使用数量", "单位", "单价", "生产资料成本", "备注"}));
        // Seed is planted, not used up in work: only the fertiliser is offered.
        QCOMPARE(grid("生产资料库存")->model()->rowCount(), 1);
        QCOMPARE(grid("土地种植信息")->model()->rowCount(), 1);
        QStringList labels;
        for (const QLabel* label : m_window->findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains("如有临工工资产生，请在临工工资输入界面输入工资信息！！！"));
        QVERIFY(labels.contains(
            "请从下表中选择此工作中使用的生产资料，并输入使用数量！使用多种生产资料请输入多条工作信息！"));
        // Unlike the area field, 参加人数 keeps only digits: the point is dropped too.
        ScreenRun::type(field("参加人数"), "2a.");
        QCOMPARE(field("参加人数")->text(), QString("2"));

        // The inner tab widget is told apart from any other by having exactly two tabs; the last
        // such one found is used.
        QTabWidget* inner = nullptr;
        for (auto* tabs : m_window->findChildren<QTabWidget*>())
            if (tabs->count() == 2)
                inner = tabs;
        QVERIFY(inner);
        inner->setCurrentIndex(1);
        QVERIFY(!button("记录工作")->isEnabled());
        QVERIFY(!button("删除工作记录")->isEnabled());
        inner->setCurrentIndex(0);
        QVERIFY(button("记录工作")->isEnabled());
        QVERIFY(button("删除工作记录")->isEnabled());
    }

    // 3 of the lot of 10 at 50 with two people: the wage window is offered for the plot, the lot
    // keeps 7, the issue line is the responsible person's; the same work again is a repeat.
    void recordingWorkIssuesTheMaterial()
    {
        // The fertiliser row is the grid's only row, 10 at 50. Using 3 costs 3 × 50 = 150, leaving
        // 7 worth 350 in the same lot.
        QVERIFY(openWorkRecords());
        enterWork("2", "3", "东头");
        // The single queued OK answers the wage question, which is shown before the stock is
        // issued; the second box is the issue notice.
        m_run->messages.answer(true);
        ScreenRun::clickRow(grid("生产资料库存"), 0);
        ScreenRun::click(button("记录工作"));
        QCOMPARE(m_run->messages.shown().size(), 2);
        QCOMPARE(m_run->messages.shown()[0].kind, Kind::OkCancel);
        QCOMPARE(m_run->messages.shown()[0].title, QString("是否登记人工工资记录？"));
        QCOMPARE(m_run->messages.shown()[0].text,
                 QString("如果此劳动产生了人工工资，请在临工工资登记中输入工资信息！"));
        QCOMPARE(m_run->messages.lastText(), QString("此生产资料已自动出库！"));
        QCOMPARE(m_wagesOpenedFor, QStringList{"A1"});
        QCOMPARE(workRows(), QStringList{"A1|种植|2|王五|未完成|复合肥|3|袋|50|150|东头"});
        QCOMPARE(lots(), (QStringList{"SPRK202606011|玉米种|9|45||", "SPRK202606012|复合肥|7|350||"}));
        // The issue line's handler is the plot's responsible person 王五, and its note names the
        // plot.
        QCOMPARE(issueLines(), QStringList{"SPCK202606151|复合肥|3|袋|王五|用于地：A1"});
        QCOMPARE(field("参加人数")->text(), QString());
        QCOMPARE(field("备注")->text(), QString());
        QCOMPARE(grid("工作情况记录")->model()->rowCount(), 1);

        // The same plot, work, people, material and quantity again are refused after the wage
        // question, which is declined here, so the opener is not called a second time and the
        // stock stays at 7.
        m_run->messages.clear();
        enterWork("2", "3", "东头");
        m_run->messages.answer(false);
        ScreenRun::click(button("记录工作"));
        QCOMPARE(
            m_run->messages.texts(),
            (QStringList{"如果此劳动产生了人工工资，请在临工工资登记中输入工资信息！", "请不要重复记录！"}));
        QCOMPARE(m_wagesOpenedFor, QStringList{"A1"});
        QCOMPARE(workRows().size(), 1);
        QCOMPARE(lots(), (QStringList{"SPRK202606011|玉米种|9|45||", "SPRK202606012|复合肥|7|350||"}));
    }

    // Each row gives the typed quantity, the note, the answer to the no-material question, the
    // expected message texts and the expected work rows. Only an empty or zero quantity asks that
    // question.
    void recordingRefusals_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("confirm"); // the answer to "你确定没有使用生产资料？"
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("two points") << "1.2.3"
                                    << "" << false
                                    << QStringList{db::notANumberMessage("输入使用生产资料数量", "1.2.3")}
                                    << QStringList{};
        // 11 is more than the 10 in the fertiliser lot.
        QTest::newRow("more than the lot")
            << "11"
            << "" << false << QStringList{"库存商品数量不足！"} << QStringList{};
        QTest::newRow("no material, declined")
            << ""
            << "" << false << QStringList{"你确定没有使用生产资料？"} << QStringList{};
        // With a zero quantity and the question accepted, the record is stored with empty material
        // columns, an empty 参加人数 stored as 0, and the note's quotes kept as typed.
        QTest::newRow("no material, quotes kept")
            << "0"
            << "it's \"东\"" << true << QStringList{"你确定没有使用生产资料？"}
            << QStringList{"A1|种植|0|王五|未完成||||||it's \"东\""};
    }
    // 参加人数 is left empty in every row, so the refusal checks do not depend on it.
    void recordingRefusals()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, note);
        QFETCH(bool, confirm);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, records);
        QVERIFY(openWorkRecords());
        enterWork("", quantity, note);
        // An answer is queued only where the question is asked; for the other rows nothing is
        // queued.
        if (quantity.isEmpty() || quantity == "0")
            m_run->messages.answer(confirm);
        ScreenRun::click(button("记录工作"));
        QCOMPARE(m_run->messages.texts(), messages);
        QCOMPARE(workRows(), records);
        // No row issues any stock, and both lots keep their opening quantities and amounts.
        QCOMPARE(issueLines(), QStringList{});
        QCOMPARE(lots(), (QStringList{"SPRK202606011|玉米种|9|45||", "SPRK202606012|复合肥|10|500||"}));
    }

    // Two identical uses on two days; deleting the clicked second one takes only its issue line
    // and restocks its 3 as a new lot.
    void deletingTheClickedRecordRestocksIt()
    {
        QVERIFY(openWorkRecords());
        // With no work records the delete refuses before asking anything.
        ScreenRun::click(button("删除工作记录"));
        QCOMPARE(m_run->messages.texts(), QStringList{"已经没有记录了！"});
        m_run->messages.clear();
        // The clock is fixed to 15 and then 16 June, so the two otherwise identical uses are not
        // refused as repeats. Each takes 3 from the lot of 10, leaving 4 worth 200. The queued No
        // declines each wage question.
        for (int day = 0; day < 2; ++day) {
            core::Clock::setFixed(QDateTime(QDate(2026, 6, 15 + day), QTime(9, 30)));
            enterWork("3", "3");
            m_run->messages.answer(false);
            ScreenRun::click(button("记录工作"));
        }
        // Puts the fixed clock back to 15 June, the date later expectations such as the photo time
        // 2026/6/15 rely on.
        core::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
        QCOMPARE(issueLines().size(), 2);
        m_run->messages.clear();

        // Row 1 is the 16 June record; the two queued OKs confirm the delete and then the wage
        // question.
        ScreenRun::clickRow(grid("工作情况记录"), 1);
        m_run->messages.answer(true);
        m_run->messages.answer(true);
        ScreenRun::click(button("删除工作记录"));
        QCOMPARE(m_run->messages.shown().size(), 2);
        QCOMPARE(m_run->messages.shown()[0].title, QString("你确定要删除此工作进度记录？"));
        QCOMPARE(m_run->messages.shown()[0].text,
                 QString("如果确定要删除此记录，曾使用过的生产资料系统将自动进行生产资料入库操作，但会丢失部"
                         "分生产资料信息！"));
        QCOMPARE(m_run->messages.shown()[1].title, QString("是否要删除此工作产生的人工工资记录？"));
        QCOMPARE(m_run->messages.shown()[1].text,
                 QString("如果此生产劳动过程产生了人工工资，请删除相应人工工资信息！"));
        // Only the accepted wage question of the delete called the opener; both wage questions
        // while recording were declined.
        QCOMPARE(m_wagesOpenedFor, QStringList{"A1"});
        QCOMPARE(issueLines(), QStringList{"SPCK202606151|复合肥|3|袋|王五|用于地：A1"});
        // The 3 returned are not added back to the old lot, which stays at 4 worth 200, but booked
        // as a new lot of 3 at 50 = 150, handled by 王五 with a restock note.
        QCOMPARE(lots(), (QStringList{"SPRK202606011|玉米种|9|45||", "SPRK202606012|复合肥|4|200||",
                                      "SPRK202606013|复合肥|3|150|王五|误出库并重新入库商品"}));
        QCOMPARE(rows("SELECT 时间 FROM gzjd").size(), 1);
        // The record left is the 15 June one, so the clicked record, not the first match, was the
        // one removed.
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 时间 FROM gzjd")), QDate(2026, 6, 15));
        QCOMPARE(grid("工作情况记录")->model()->rowCount(), 1);
        QCOMPARE(grid("生产资料库存")->model()->rowCount(), 2);

        // Declining the first question changes nothing.
        m_run->messages.clear();
        // Declining the delete question shows only that one box and ends the delete.
        m_run->messages.answer(false);
        ScreenRun::click(button("删除工作记录"));
        QCOMPARE(m_run->messages.texts().size(), 1);
        QCOMPARE(rows("SELECT 时间 FROM gzjd").size(), 1);
    }

    // The planting window opens the log on its plot; 查看全部工作记录 shows every plot again.
    void openedForAPlot()
    {
        db::execute(
            c(), "INSERT INTO gzjd (土地, 工作) VALUES ('A1', '种植'), ('B2', '种植'), ('B2', '采收/出圃')");
        QVERIFY(openWorkRecords());
        // Hidden first, so openForPlot is checked on a window that is not already showing.
        m_window->hide();
        // Selecting B2 this way also limits the work log to B2's two records.
        static_cast<land::Tgzrzf*>(m_window.get())->openForPlot("B2");
        QCOMPARE(list("土地/单株编号")->currentText(), QString("B2"));
        QCOMPARE(grid("工作情况记录")->model()->rowCount(), 2);
        ScreenRun::click(button("查看全部工作记录"));
        QCOMPARE(grid("工作情况记录")->model()->rowCount(), 3);
    }

    // ---- 产品种植管理 ----

    land::Tcpzzf* openPlanting()
    {
        // Z9 is leased out and must not be offered. S1 is a single plant, so in the offered grid
        // the rows are A1, S1 and B2.
        db::execute(c(),
                    "INSERT INTO td (土地编号, 面积, 土地类型, 所属单位, 备注) VALUES "
                    "('A1', 3, '自营地', '一分场', '土地编号'), ('Z9', 2, '租出地', '一分场', '土地编号'), "
                    "('S1', 0, '自营地', '二分场', '单株编号'), ('B2', 5, '租入地', '一分场', '土地编号')");
        // A seed lot of 25 at 2 (50), and fertiliser, which planting does not offer.
        db::execute(
            c(),
            "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 商品单价, 金额) "
            "VALUES ('SPRK202606011', '种子', '玉米种', '一级', 25, '斤', 2, 50), "
            "('SPRK202606012', '肥料', '复合肥', '', 10, '袋', 50, 500)");
        auto* window = open<land::Tcpzzf>();
        // The first callback stands for the wage window and the second for the work window; each
        // records its plot with a prefix, so the order of calls is visible.
        if (window)
            window->setPlotOpeners([this](const QString& plot) { m_wagesOpenedFor << "工资:" + plot; },
                                   [this](const QString& plot) { m_wagesOpenedFor << "工作:" + plot; });
        return window;
    }
    QStringList plantingRows()
    {
        return rows(
            "SELECT 土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, 备注 FROM cpzz");
    }

    // Leased-out land is not offered, only seed and seedlings are; a single plant fixes the
    // quantity at 1. Planting 10 of 25 at 2 issues them, then opens the wage and work windows on
    // the plot; 30 more from the 15 left (Enter in the quantity) is refused untouched; the undo
    // puts exactly 10 back.
    void plantingFromTheChosenLot()
    {
        QVERIFY(openPlanting());
        QCOMPARE(m_window->windowTitle(), QString("产品种植管理"));
        QCOMPARE(titles(grid("选择土地/单株编号")), (QStringList{"所属单位", "编号", "面积", "其它说明",
                                                                 "土地类型", "每生产周期租金", "备     注"}));
        QCOMPARE(titles(grid("已种植信息")),
                 (QStringList{"所属单位", "编号", "土地面积", "类型", "名称", "规格", "数量", "单位", "金额",
                              "种植时间", "采收时间", "备注"}));
        QCOMPARE(titles(grid("选择生产资料")).first(), QString("入  库  单  号"));
        QCOMPARE(grid("选择土地/单株编号")->model()->rowCount(), 3);
        QCOMPARE(grid("选择生产资料")->model()->rowCount(), 1);
        QCOMPARE(control<QDateEdit>("预计采收日期")->date(), core::Clock::today());
        QCOMPARE(grid("已种植信息")->toolTip(),
                 QString("点击蓝色列可以修改数据，请正确输入数据格式，否则将会出错！！！"));

        // Row 1 of the plot grid is S1, the single plant, which forces a read-only quantity of 1;
        // row 0 is A1, which empties the field and makes it writable again.
        auto* quantity = field("种植数量");
        ScreenRun::clickRow(grid("选择土地/单株编号"), 1);
        QCOMPARE(quantity->text(), QString("1"));
        QVERIFY(quantity->isReadOnly());
        QCOMPARE(quantity->toolTip(), QString("当前选择的是单株编号，种植数量只能为1."));
        ScreenRun::clickRow(grid("选择土地/单株编号"), 0);
        QVERIFY(!quantity->isReadOnly());
        QCOMPARE(quantity->text(), QString());
        QCOMPARE(quantity->toolTip(), QString("当前选择的是土地编号"));

        // A lone point is refused as not a number, and "00" counts as no quantity at all.
        ScreenRun::type(quantity, ".");
        ScreenRun::click(button("添加种植记录"));
        ScreenRun::type(quantity, "00");
        ScreenRun::click(button("添加种植记录"));
        QCOMPARE(m_run->messages.texts(),
                 (QStringList{db::notANumberMessage("种植数量", "."), "请输入种植数量！"}));
        QCOMPARE(plantingRows(), QStringList{});

        m_run->messages.clear();
        control<QDateEdit>("预计采收日期")->setDate(QDate(2026, 9, 1));
        // 10 of the 25 at 2 gives an amount of 20 and leaves the lot at 15 worth 30. The harvest
        // date set above is stored as 采收时间.
        ScreenRun::type(quantity, "10");
        ScreenRun::click(button("添加种植记录"));
        QCOMPARE(m_run->messages.texts(), QStringList{"此生产资料已自动出库！"});
        QCOMPARE(m_wagesOpenedFor, (QStringList{"工资:A1", "工作:A1"}));
        QCOMPARE(plantingRows(), QStringList{"A1|一分场|3|种子|玉米种|一级|10|斤|20|原始种植信息"});
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 采收时间 FROM cpzz")), QDate(2026, 9, 1));
        QCOMPARE(rows("SELECT 商品数量, 金额 FROM sprk WHERE 商品类型 = '种子'"), QStringList{"15|30"});
        // The issue note names the plot by unit followed by number, for example 一分场A1.
        QCOMPARE(rows("SELECT 数量, 经办人, 备注 FROM spck"), QStringList{"10|张三|用于地：一分场A1"});
        QCOMPARE(quantity->text(), QString());
        QCOMPARE(grid("已种植信息")->model()->rowCount(), 1);

        m_run->messages.clear();
        // Row 2 is B2; 30 is more than the 15 left, and pressing Enter in the quantity field tries
        // the add just as the button does.
        ScreenRun::clickRow(grid("选择土地/单株编号"), 2);
        ScreenRun::type(quantity, "30");
        QTest::keyClick(quantity, Qt::Key_Return);
        QCOMPARE(m_run->messages.texts(), QStringList{"库存商品数量不足！"});
        QCOMPARE(plantingRows().size(), 1);
        QCOMPARE(rows("SELECT 数量 FROM spck"), QStringList{"10"});

        m_run->messages.clear();
        m_wagesOpenedFor.clear();
        ScreenRun::clickRow(grid("已种植信息"), 0);
        // Two OKs: the first confirms the delete and the second accepts the question about wages
        // and other materials, which calls the work opener and then the wage opener, the reverse
        // of the add.
        m_run->messages.answer(true);
        m_run->messages.answer(true);
        ScreenRun::click(button("删除种植记录并重新入库"));
        QCOMPARE(m_run->messages.shown().size(), 2);
        QCOMPARE(m_run->messages.shown()[0].title, QString("你确定要删除此种植记录？"));
        QCOMPARE(m_run->messages.shown()[0].text,
                 QString("如果确定要删除此记录，系统将自动进行生产资料入库操作，但会丢失部分生产资料信息！"));
        QCOMPARE(m_run->messages.shown()[1].title, QString("是否需要删除人工工资及使用的其他生产资料记录？"));
        QCOMPARE(m_run->messages.shown()[1].text,
                 QString("可能有人工工资及使用的其他生产资料等信息需要删除！"));
        QCOMPARE(m_wagesOpenedFor, (QStringList{"工作:A1", "工资:A1"}));
        QCOMPARE(plantingRows(), QStringList{});
        QCOMPARE(rows("SELECT 数量 FROM spck"), QStringList{});
        // As with work records, the 10 come back as a new lot at the lot's price 2 (20), not added
        // to the remaining 15.
        QCOMPARE(
            rows("SELECT 入库单号, 商品数量, 商品单价, 金额, 经办人, 备注 FROM sprk WHERE 商品类型 = '种子'"),
            (QStringList{"SPRK202606011|15|2|30||", "SPRK202606153|10|2|20|张三|误种植并重新入库商品"}));
        QCOMPARE(grid("选择生产资料")->model()->rowCount(), 2);
        QCOMPARE(grid("已种植信息")->model()->rowCount(), 0);

        m_run->messages.clear();
        // With no planting rows left, both other delete buttons refuse with the same message.
        ScreenRun::click(button("彻底删除种植记录"));
        ScreenRun::click(button("删除种植记录并合并到所选生产资料中"));
        QCOMPARE(m_run->messages.texts(), (QStringList{"已经没有记录了！", "已经没有记录了！"}));
    }

    // With a survey on the plot every undo and end-of-cycle button refuses, asking nothing.
    void plantingWithSurveysCannotBeUndone()
    {
        QVERIFY(openPlanting());
        ScreenRun::type(field("种植数量"), "10");
        ScreenRun::click(button("添加种植记录"));
        // A survey row (备注 实际信息) on A1 blocks every undo and the start of a new cycle.
        db::execute(c(), "INSERT INTO cpzz (土地编号, 名称, 备注) VALUES ('A1', '玉米种', '实际信息')");
        m_run->messages.clear();
        ScreenRun::clickRow(grid("已种植信息"), 0);
        for (const char* action : {"删除种植记录并重新入库", "删除种植记录并合并到所选生产资料中",
                                   "彻底删除种植记录", "原种植记录不变新生产周期开始"})
            ScreenRun::click(button(action));
        QCOMPARE(m_run->messages.texts(),
                 (QStringList{"目前此地块还有实际信息，不能删除！", "目前此地块还有实际信息，不能删除！",
                              "目前此地块还有实际信息，不能删除！",
                              "目前此地块还有实际信息，不能开始新的生产周期！"}));
        QCOMPARE(plantingRows().size(), 2);
    }

    // 种植时间 and 采收时间 are edited in place and stored when the edit is committed; a date that
    // is none is refused with its message and the cell shows what is stored. 备注 marks the row's
    // kind and stays as it is.
    void editingThePlantedGrid_data()
    {
        // Each row names the planted grid's column (9 is 种植时间, 10 is 采收时间), the text typed into
        // its editor, the cell text expected afterwards and the expected messages.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("harvest") << 10 << "2026/10/1"
                                 << "2026/10/1" << QStringList{};
        QTest::newRow("planted at") << 9 << "2026-05-02 07:30:00"
                                    << "2026/5/2 07:30" << QStringList{};
        // Month 13 is refused, and the cell goes back to the stored 2026/9/1.
        QTest::newRow("bad harvest")
            << 10 << "2026-13-01"
            << "2026/9/1"
            << QStringList{"“采收时间”中的“2026-13-01”不是有效的日期，请按“2026-06-15”的格式重新输入！"};
    }
    // 备注 is checked after each edit to be still 原始种植信息.
    void editingThePlantedGrid()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        db::execute(
            c(),
            "INSERT INTO cpzz (土地编号, 名称, 数量, 种植时间, 采收时间, 备注) VALUES "
            "('A1', '玉米种', 10, ?, ?, '原始种植信息')",
            {db::dateTimeValue(QDateTime(QDate(2026, 6, 1), QTime(8, 0))), db::dateValue(QDate(2026, 9, 1))});
        QVERIFY(open<land::Tcpzzf>());
        ui::DataGrid* planted = grid("已种植信息");
        // Column 6 (数量) and column 11 (备注) must not be editable.
        for (const int readOnly : {6, 11})
            QVERIFY(!(planted->model()->flags(planted->model()->index(0, readOnly)) & Qt::ItemIsEditable));
        // The editable column's header is drawn blue, which the grid's tooltip refers to.
        QCOMPARE(planted->model()->headerData(10, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::blue));
        planted->setCurrentIndex(planted->model()->index(0, column));
        planted->setFocus();
        // F2 opens the cell editor, which then holds the focus, so the focused widget is the
        // editor.
        QTest::keyClick(planted, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_ polls until the value matches or times out, allowing the commit to be handled
        // after the key press.
        QTRY_COMPARE(m_run->messages.texts(), messages);
        QTRY_COMPARE(planted->model()->index(0, column).data().toString(), shown);
        QCOMPARE(rows("SELECT 备注 FROM cpzz"), QStringList{"原始种植信息"});
    }

    // ---- 规格或产量变化记录 ----

    land::Tcpdcf* openSurveys()
    {
        // A1 is a plot and S1 a single plant, each with one planting record.
        db::execute(c(),
                    "INSERT INTO td (土地编号, 面积, 所属单位, 备注) VALUES ('A1', 3, '一分场', '土地编号'), "
                    "('S1', 0, '二分场', '单株编号')");
        // The four bound values fill the two rows' 种植时间 and 采收时间 in order.
        db::execute(
            c(),
            "INSERT INTO cpzz (土地编号, 所属单位, 土地面积, 类型, 名称, 数量, 种植时间, 采收时间, 备注) "
            "VALUES "
            "('A1', '一分场', 3, '种子', '玉米种', 10, ?, ?, '原始种植信息'), "
            "('S1', '二分场', 0, '苗木', '红枫', 1, ?, ?, '原始种植信息')",
            {db::dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(8, 0))), db::dateValue(QDate(2026, 9, 1)),
             db::dateTimeValue(QDateTime(QDate(2026, 3, 2), QTime(9, 0))), db::dateValue(QDate(2027, 9, 1))});
        return open<land::Tcpdcf>();
    }
    // Saves a width × width/2 image with a varying pattern under the given name in the given
    // format. The file name's extension need not match the format, which is how a PNG named .jpg
    // is made.
    QString photoFile(const QString& name, const char* format, int width = 64)
    {
        QImage image(width, width / 2, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
        const QString path = m_photos.filePath(name);
        image.save(path, format);
        return path;
    }
    // Only survey rows are returned; the planting rows share the table.
    QStringList surveyRows()
    {
        return rows("SELECT 土地编号, 名称, 数量, 规格, 单位, 类型, 土地面积, 所属单位 FROM cpzz WHERE 备注 "
                    "= '实际信息'");
    }

    // A plot surveyed twice gets two rows; the chosen photo is stored as the file's own bytes and
    // shown when its row is clicked; a row without one clears the picture.
    void surveyingAPlotWithAPhoto()
    {
        // Opens on A1, the first plot, and its product.
        auto* window = openSurveys();
        QVERIFY(window);
        QCOMPARE(list("土地/单株编号")->currentText(), QString("A1"));
        QCOMPARE(list("产品")->currentText(), QString("玉米种"));
        QVERIFY(!field("数量")->isReadOnly());
        QCOMPARE(titles(grid("实际信息")),
                 (QStringList{"土地/单株编号", "土地面积", "所属单位", "类型", "名称", "规格", "数量", "单位",
                              "调查时间", "种植时间", "采收时间", "备注"}));

        // Without a 规格 the record is refused, and the typed values stay for correction.
        ScreenRun::type(field("数量"), "9");
        ScreenRun::type(field("单位"), "株");
        ScreenRun::click(button("记录"));
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入全部相关信息！"});
        QCOMPARE(field("数量")->text(), QString("9"));
        QCOMPARE(surveyRows(), QStringList{});

        const QString jpeg = photoFile("a.jpg", "JPEG");
        // The picker is replaced by one returning the generated file, so no file dialog opens.
        window->setPhotoPicker([&] { return jpeg; });
        ScreenRun::click(control<QToolButton>("..."));
        QCOMPARE(field("选择照片")->text(), jpeg);
        QVERIFY(!window->shownPhoto().isNull());
        ScreenRun::type(field("规格"), "二级");
        m_run->messages.clear();
        ScreenRun::click(button("记录"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(field("选择照片")->text(), QString());
        QCOMPARE(field("规格")->text(), QString());
        QFile file(jpeg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The stored photo must equal the file's bytes exactly.
        QCOMPARE(db::scalar(c(), "SELECT 照片 FROM cpzz WHERE 备注 = '实际信息'").toByteArray(),
                 file.readAll());

        // An hour later the same plot is surveyed again; it gets a second row rather than
        // replacing the first.
        core::Clock::setFixed(core::Clock::now().addSecs(3600));
        ScreenRun::type(field("数量"), "8");
        ScreenRun::type(field("规格"), "一级");
        ScreenRun::type(field("单位"), "株");
        ScreenRun::click(button("记录"));
        QCOMPARE(surveyRows(),
                 (QStringList{"A1|玉米种|9|二级|株|种子|3|一分场", "A1|玉米种|8|一级|株|种子|3|一分场"}));
        QCOMPARE(rows("SELECT 种植时间 FROM cpzz WHERE 备注 = '实际信息' AND 照片 IS NULL").size(), 1);
        // Survey rows carry the planting's time, 1 March 08:00, not the survey time.
        QCOMPARE(db::readDateTime(db::scalar(c(), "SELECT max(种植时间) FROM cpzz WHERE 备注 = '实际信息'")),
                 QDateTime(QDate(2026, 3, 1), QTime(8, 0)));

        ui::DataGrid* surveys = grid("实际信息");
        QCOMPARE(surveys->model()->rowCount(), 2);
        ScreenRun::clickRow(surveys, 0);
        QVERIFY(!window->shownPhoto().isNull());
        // Row 0 is the first survey, the one with the photo; its description gives the pinned 15
        // June.
        QVERIFY(control<QLabel>("产品照片")->accessibleDescription().startsWith("照片拍摄时间为：2026/6/15"));
        ScreenRun::clickRow(surveys, 1);
        QVERIFY(window->shownPhoto().isNull());
        QVERIFY(control<QLabel>("产品照片")->pixmap().isNull());

        // The delete removes the currently selected row 1, the survey without a photo.
        m_run->messages.answer(true);
        ScreenRun::click(button("删除记录"));
        QCOMPARE(m_run->messages.lastTitle(), QString("确定删除信息吗？"));
        QCOMPARE(m_run->messages.lastText(), QString("请谨慎操作！"));
        QCOMPARE(surveyRows(), QStringList{"A1|玉米种|9|二级|株|种子|3|一分场"});
    }

    // A PNG named .jpg and a 21 MB JPEG are refused when chosen and never stored.
    void photosThatAreRefused_data()
    {
        // Each row gives the kind of file to offer and the refusal it must draw.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("png renamed") << "png"
                                     << "所选文件不是JPEG照片，请重新选择！";
        QTest::newRow("21 MB jpeg") << "large"
                                    << "照片文件不能大于20MB，请选择小文件照片！";
        QTest::newRow("not a picture") << "text"
                                       << "所选文件不是JPEG照片，请重新选择！";
    }
    void photosThatAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        auto* window = openSurveys();
        QVERIFY(window);
        QString path;
        if (kind == "png") {
            path = photoFile("p.jpg", "PNG");
        } else if (kind == "large") {
            // The JPEG with 21 × 1024 × 1024 zero bytes added is over the 20 MB limit.
            path = photoFile("big.jpg", "JPEG");
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write(QByteArray(21 * 1024 * 1024, '\0'));
        } else {
            // A 26-byte file named .jpg whose content is not a real picture.
            path = m_photos.filePath("t.jpg");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 26));
        }
        // The lambda captures path by reference, and it is called while path is still in scope.
        window->setPhotoPicker([&] { return path; });
        ScreenRun::click(control<QToolButton>("..."));
        QCOMPARE(m_run->messages.texts(), QStringList{message});
        QCOMPARE(field("选择照片")->text(), QString());
        QVERIFY(window->shownPhoto().isNull());
        ScreenRun::type(field("数量"), "9");
        ScreenRun::type(field("规格"), "二级");
        ScreenRun::type(field("单位"), "株");
        ScreenRun::click(button("记录"));
        // The survey is still recorded after the refusal, with a NULL photo, which rows() shows as
        // one empty string.
        QCOMPARE(rows("SELECT 照片 FROM cpzz WHERE 备注 = '实际信息'"), QStringList{""});
    }

    // A single plant's quantity is 1 and fixed; its second survey updates the first. Enter in a
    // field records.
    void surveyingASinglePlant()
    {
        QVERIFY(openSurveys());
        // Focusing fills the list, and index 1 is then S1, the single plant.
        ScreenRun::focus(list("土地/单株编号"));
        list("土地/单株编号")->setCurrentIndex(1);
        QCOMPARE(list("产品")->currentText(), QString("红枫"));
        QCOMPARE(field("数量")->text(), QString("1"));
        QVERIFY(field("数量")->isReadOnly());
        // Each pass ends with Enter in 单位, which records; the second survey updates the first
        // rather than adding a row, and the quantity stays 1.
        for (const char* spec : {"高1米", "高2米"}) {
            ScreenRun::type(field("规格"), spec);
            ScreenRun::type(field("单位"), "棵");
            QTest::keyClick(field("单位"), Qt::Key_Return);
            QCOMPARE(field("数量")->text(), QString("1"));
        }
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(surveyRows(), QStringList{"S1|红枫|1|高2米|棵|苗木|0|二分场"});

        ScreenRun::click(button("查看全部"));
        QCOMPARE(grid("实际信息")->model()->rowCount(), 1);
        // The surveys are removed behind the window's back; 查看全部 reloads the grid, so the delete
        // then finds nothing.
        db::execute(c(), "DELETE FROM cpzz WHERE 备注 = '实际信息'");
        ScreenRun::click(button("查看全部"));
        m_run->messages.answer(true);
        ScreenRun::click(button("删除记录"));
        QCOMPARE(m_run->messages.lastText(), QString("已经没有可删除的信息了！"));
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestLandScreens)
#include "tst_landscreens.moc"
