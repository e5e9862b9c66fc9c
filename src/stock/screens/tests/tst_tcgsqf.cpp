/*
 * Drives the purchase request window through a ScreenRun on a scratch account set. Each test
 * starts from an emptied cgsq table and a freshly opened window, finds controls by their captions,
 * types and clicks as a user would, then checks the recorded messages, the grid and the rows in
 * cgsq. Requests are either filed through the window with request() or written straight into cgsq
 * with stored(), so tests can check both what the window writes and how it shows rows it did not
 * write. The department and staff rows inserted once in initTestCase feed the pick lists of every
 * test.
 */
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "stock/screens/tcgsqf.h"
#include "ui/fields.h"
#include "ui/testing/screenrun.h"

#include <QDateEdit>
#include <QPushButton>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

class TestTcgsqf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Rebuilt in init for each test, so recorded messages and session permissions never carry over
    // from the test before.
    std::unique_ptr<ScreenRun> m_run;
    // Reset before m_run in cleanup, because the window is built from m_run's context.
    std::unique_ptr<stock::Tcgsqf> m_window;

    db::Connection& c() { return m_set->connection(); }
    stock::Tcgsqf* w() { return m_window.get(); }
    ui::testing::RecordingMessages& messages() { return m_run->messages; }
    QLineEdit* field(const QString& caption) { return findControl<QLineEdit>(w(), caption); }
    ui::PickList* list(const QString& caption) { return findControl<ui::PickList>(w(), caption); }
    QPushButton* button(const QString& text) { return findControl<QPushButton>(w(), text); }
    // Every grid check goes through this one grid, found by its caption.
    ui::DataGrid* grid() { return findControl<ui::DataGrid>(w(), "采购申请"); }

    // `where` is appended as it stands, so it must start with a space, as in " WHERE 现在状态 =
    // '申请中'"; empty counts every row.
    int count(const QString& where = {}) { return db::scalar(c(), "SELECT count(*) FROM cgsq" + where).toInt(); }
    QStringList entries(const QString& caption)
    {
        // Focus moves to the confirm button and back onto the list, so the list gets a fresh
        // focus-in before its items are read.
        ScreenRun::focus(button("确认申请"));
        ScreenRun::focus(list(caption));
        QStringList values;
        for (int i = 0; i < list(caption)->count(); ++i)
            values << list(caption)->itemText(i);
        return values;
    }
    void choose(const QString& caption, const QString& value)
    {
        // Fills the list first, so findText searches the current items; a value not among them
        // gives index -1.
        entries(caption);
        list(caption)->setCurrentIndex(list(caption)->findText(value));
    }
    void request(const QString& department, const QString& applicant, const QString& name, const QString& quantity,
                 const QString& unit = "袋")
    {
        // An empty department or applicant leaves that pick list as it is, so a test can keep an
        // earlier choice or leave it unset.
        if (!department.isEmpty())
            choose("申请部门", department);
        if (!applicant.isEmpty())
            choose("申请人", applicant);
        ScreenRun::type(field("商品名称"), name);
        ScreenRun::type(field("商品规格"), "50kg");
        ScreenRun::type(field("商品数量"), quantity);
        ScreenRun::type(field("商品单位"), unit);
        ScreenRun::click(button("确认申请"));
    }
    void stored(const QString& department, const QString& applicant, const QString& state, const QDate& day)
    {
        // Writes the row directly, bypassing the window's checks; the window only shows it once it
        // is reopened.
        db::execute(c(),
                    "INSERT INTO cgsq (商品规格, 商品名称, 商品数量, 商品单位, 申请部门, 申请人, 申请时间, 现在状态) "
                    "VALUES ('50kg', '尿素', 2, '袋', ?, ?, ?, ?)",
                    {department, applicant, db::dateValue(day), state});
    }
    // Collects the values of the column whose header equals `title`; an unknown title gives an
    // empty list.
    QStringList shown(const QString& title)
    {
        QStringList values;
        for (int i = 0; i < grid()->model()->columnCount(); ++i)
            if (grid()->model()->headerData(i, Qt::Horizontal).toString() == title)
                for (int row = 0; row < grid()->model()->rowCount(); ++row)
                    values << grid()->model()->index(row, i).data().toString();
        return values;
    }
    // A window opened on the rows the test stored.
    void open(bool decides = true)
    {
        // Set before the window is built, since the decision buttons are expected to follow the
        // permission from the start.
        m_run->session.permissions.productionData = decides;
        m_window = std::make_unique<stock::Tcgsqf>(m_run->context);
        QVERIFY(ScreenRun::open(w()));
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        db::execute(c(), "INSERT INTO bm (部门名称) VALUES ('生产部')");
        // The same name is inserted twice so filingARequest can check the applicant list shows it
        // only once.
        for (const char* name : {"王五", "赵六", "王五"})
            db::execute(c(), "INSERT INTO zgxx (姓名, 所属部门) VALUES (?, '生产部')", {QString(name)});
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Only the requests are cleared; the department and staff rows stay for the whole run.
        db::execute(c(), "DELETE FROM cgsq");
        m_run = std::make_unique<ScreenRun>(*m_set);
        open();
    }
    void cleanup()
    {
        m_window.reset();
        m_run.reset();
    }

    void theDecisionsFollowThePermission_data()
    {
        QTest::addColumn<bool>("decides");
        QTest::newRow("生产数据权限") << true;
        QTest::newRow("without") << false;
    }
    void theDecisionsFollowThePermission()
    {
        QFETCH(bool, decides);
        open(decides);
        QCOMPARE(w()->windowTitle(), QString("生产资料采购申请"));
        // The three decision buttons must all match the permission; exit is enabled either way.
        for (const char* caption : {"同意采购", "不予采购", "已采购"})
            QCOMPARE(button(caption)->isEnabled(), decides);
        QVERIFY(button("退    出")->isEnabled());
        QVERIFY(!button("取消申请")->isEnabled()); // nothing to cancel yet
        // The date range starts a week before the pinned day and ends on it.
        QCOMPARE(findControl<QDateEdit>(w(), "自")->date(), QDate(2026, 6, 8));
        QCOMPARE(findControl<QDateEdit>(w(), "至")->date(), QDate(2026, 6, 15));
        // With CROPDESK_SCREENSHOT set, a pending request is stored and the window reopened, so
        // the saved picture shows a row.
        if (const QString file = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !file.isEmpty()) {
            stored("生产部", "王五", "申请中", QDate(2026, 6, 15));
            open(decides);
            w()->grab().save(file);
        }
    }

    void filingARequest()
    {
        QVERIFY(entries("申请部门").contains("生产部"));
        // The applicant list stays empty until a department is chosen.
        QCOMPARE(entries("申请人").size(), 0);
        choose("申请部门", "生产部");
        QCOMPARE(entries("申请人"), (QStringList{"王五", "赵六"})); // each name once
        // The empty department keeps the choice made just above; 2.5 checks that a decimal
        // quantity is stored as such.
        request("", "赵六", "尿素", "2.5");
        QCOMPARE(messages().texts(), QStringList{});
        db::Query row(c(), "SELECT 商品名称, 商品规格, 商品数量, 商品单位, 申请部门, 申请人, 申请时间, 现在状态 FROM cgsq");
        row.exec();
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("尿素"));
        QCOMPARE(row.value(1).toString(), QString("50kg"));
        QCOMPARE(row.value(2).toDouble(), 2.5);
        QCOMPARE(row.value(3).toString(), QString("袋"));
        QCOMPARE(row.value(4).toString(), QString("生产部"));
        QCOMPARE(row.value(5).toString(), QString("赵六"));
        QCOMPARE(db::readDate(row.value(6)), QDate(2026, 6, 15));
        QCOMPARE(row.value(7).toString(), QString("申请中"));
        // After a successful request the goods fields clear while the applicant choice stays,
        // ready for the next request.
        QCOMPARE(field("商品名称")->text(), QString());
        QCOMPARE(list("申请人")->text(), QString("赵六")); // the pick lists keep their choice
        QVERIFY(button("取消申请")->isEnabled());
        QCOMPARE(grid()->model()->rowCount(), 1);
    }

    void refusedRequestsWriteNothing_data()
    {
        QTest::addColumn<QString>("applicant");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("message");
        // Each row breaks exactly one check; the expected message is compared verbatim.
        QTest::newRow("no applicant") << "" << "尿素" << "1" << "袋" << "请选择申请部门或申请人！";
        QTest::newRow("no name") << "王五" << "" << "1" << "袋" << "请请输入详细信息！";
        QTest::newRow("no quantity") << "王五" << "尿素" << "" << "袋" << "请请输入详细信息！";
        // A malformed number is refused with the field's name and the text as typed.
        QTest::newRow("1.2.3") << "王五" << "尿素" << "1.2.3" << "袋"
                               << "“商品数量”中的“1.2.3”不是有效的数字，请重新输入！";
        // Five characters against a limit of four for the unit.
        QTest::newRow("unit of five") << "王五" << "尿素" << "1" << "一二三四五"
                                      << "“商品单位”最多只能输入4个字符，现在输入了5个字符，请修改后再保存！";
    }
    void refusedRequestsWriteNothing()
    {
        QFETCH(QString, applicant);
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, unit);
        QFETCH(QString, message);
        // The department is always chosen here, so the "no applicant" row leaves only the
        // applicant empty.
        request("生产部", applicant, name, quantity, unit);
        QCOMPARE(messages().texts(), QStringList{message});
        // A refused request must write nothing at all.
        QCOMPARE(count(), 0);
    }

    void anyStateFollowsAnyOther()
    {
        stored("生产部", "王五", "申请中", QDate(2026, 6, 15));
        stored("生产部", "", "申请中", QDate(2026, 6, 15));
        open();
        ScreenRun::clickRow(grid(), 0);
        // The states are stepped through in an order that goes back to an earlier one, showing no
        // state blocks another; 已采购 stores the state 已经采购.
        for (const auto& [caption, state] : {std::pair{"不予采购", "不予采购"}, {"同意采购", "同意采购"},
                                             {"已采购", "已经采购"}, {"不予采购", "不予采购"}}) {
            ScreenRun::click(button(caption));
            QCOMPARE(shown("现在状态").value(0), QString(state));
        }
        // Only the 已采购 step adds a message.
        QCOMPARE(messages().texts(), QStringList{"请及时入库！"});
        // A request without applicant stays as it is.
        ScreenRun::clickRow(grid(), 1);
        ScreenRun::click(button("同意采购"));
        // One row still reads 申请中, the one without applicant that was clicked last.
        QCOMPARE(count(" WHERE 现在状态 = '申请中'"), 1);
    }

    void cancelling_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << true << 0;
        QTest::newRow("no") << false << 1;
    }
    void cancelling()
    {
        QFETCH(bool, answer);
        QFETCH(int, left);
        stored("生产部", "王五", "同意采购", QDate(2026, 6, 15));
        open();
        // The answer is queued before the click, so the yes/no question is answered as soon as it
        // is asked.
        messages().answer(answer);
        ScreenRun::click(button("取消申请"));
        QCOMPARE(messages().shown().size(), 1);
        QCOMPARE(messages().shown().first().kind, ui::testing::RecordingMessages::Kind::YesNo);
        QCOMPARE(messages().lastTitle(), QString("是否取消？"));
        QCOMPARE(messages().lastText(), QString("你确定要取消此笔申请吗？"));
        QCOMPARE(count(), left);
        // With the stored row gone, cancel is disabled again.
        QCOMPARE(button("取消申请")->isEnabled(), left > 0);
    }

    void theFiltersReplaceEachOther()
    {
        // While cgsq is empty, the department filter is expected to be empty, with no 全部 entry
        // either.
        QCOMPARE(entries("按部门查询："), QStringList{}); // not even "全部" while empty
        stored("生产部", "王五", "申请中", QDate(2026, 6, 1));
        stored("办公室", "张三", "申请中", QDate(2026, 6, 12));
        open();
        QCOMPARE(entries("按部门查询："), (QStringList{"全部", "生产部", "办公室"}));
        auto* filter = list("按部门查询：");
        // setCurrentIndex alone does not emit activated, so the test emits it as a user's pick
        // would.
        filter->setCurrentIndex(2);
        emit filter->activated(2);
        QCOMPARE(shown("申请部门"), QStringList{"办公室"});
        filter->setCurrentIndex(0);
        emit filter->activated(0);
        // Index 0 is 全部, which brings back both rows.
        QCOMPARE(grid()->model()->rowCount(), 2);
        filter->setCurrentIndex(1);
        emit filter->activated(1);
        QCOMPARE(shown("申请部门"), QStringList{"生产部"});
        // A date change filters by both dates alone.
        findControl<QDateEdit>(w(), "自")->setDate(QDate(2026, 6, 10));
        // The two rows lie eleven days apart: moving 自 past the earlier row leaves only the later
        // one, and moving 至 before the later row leaves none.
        QCOMPARE(shown("申请部门"), QStringList{"办公室"});
        findControl<QDateEdit>(w(), "至")->setDate(QDate(2026, 6, 11));
        QCOMPARE(grid()->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestTcgsqf)
#include "tst_tcgsqf.moc"
