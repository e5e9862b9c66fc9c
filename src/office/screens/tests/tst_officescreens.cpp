/*
 * Drives the notice publishing, notice viewing and memo windows through ScreenRun against a
 * scratch account set, with the clock pinned to kToday so the dates the windows use are
 * predictable. Each test starts from empty tz and bwl tables and a fresh ScreenRun. It then checks
 * both what the grids and messages show and the raw rows that notices() and memos() read back in
 * row-key order.
 */
#include "core/clock.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/values.h"
#include "office/screens/tcktzf.h"
#include "office/screens/tmmxxf.h"
#include "office/screens/ttzf.h"
#include "ui/testing/screenrun.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// Every window sees this date as today, so expected rows such as 2026-05-10 and 2026-05-09 follow
// from it.
const QDate kToday(2026, 5, 10);

// Reads the display text of one column across every loaded row of the grid's model.
QStringList gridColumn(ui::DataGrid* grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

void saveScreenshot(QWidget* window)
{
    // CROPDESK_SCREENSHOT names a folder to keep a picture of each window in.
    if (const QString folder = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !folder.isEmpty())
        window->grab().save(folder + '/' + window->objectName() + ".png");
}

} // namespace

class TestOfficeScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    std::unique_ptr<ScreenRun> m_run;

    db::Connection& c() { return m_set->connection(); }
    template <class T = QWidget> T* control(QWidget* window, const QString& name)
    {
        return findControl<T>(window, name);
    }
    void typeText(QPlainTextEdit* box, const QString& text)
    {
        ScreenRun::focus(box);
        box->setPlainText(text);
    }
    // 时间|标题|内容 of every notice in the order stored.
    QStringList notices()
    {
        // Each row is joined as 时间|标题|内容, so a whole notice compares as one string with its line
        // breaks included.
        db::Query query(c(), "SELECT 时间, 标题, 内容 FROM tz ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList rows;
        while (query.next())
            rows << db::readDate(query.value(0)).toString(Qt::ISODate) + '|' + query.value(1).toString() +
                        '|' + query.value(2).toString();
        return rows;
    }
    QStringList memos()
    {
        db::Query query(c(), "SELECT 人员, 标题, 内容, 日期 FROM bwl ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString() + '|' + query.value(1).toString() + '|' +
                        query.value(2).toString() + '|' + db::readDate(query.value(3)).toString(Qt::ISODate);
        return rows;
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        core::Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Both tables are emptied before each test so rows never carry over between tests, while
        // the account set itself is shared for the whole run.
        db::execute(c(), "DELETE FROM tz");
        db::execute(c(), "DELETE FROM bwl");
        // A new ScreenRun per test starts with no recorded messages.
        m_run = std::make_unique<ScreenRun>(*m_set);
    }
    void cleanup() { m_run.reset(); }

    void publishRefusesBlanksStoresAndWithdrawsTheCurrentRow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("no content") << "停电"
                                    << ""
                                    << "请输入通知的标题或内容！";
        QTest::newRow("no title") << ""
                                  << "周五停电"
                                  << "请输入通知的标题或内容！";
        // The title is one character over the 20 given to textTooLongMessage, so the refusal is
        // the width error rather than the blank one.
        QTest::newRow("title too long")
            << QString(21, u'停') << "周五停电" << db::textTooLongMessage("标题", 20, 21);
        // Surrounding spaces in the title are stored trimmed, while the content keeps its line
        // break.
        QTest::newRow("stored") << " 停电 "
                                << "周五停电\n请提前安排"
                                << "";
    }
    void publishRefusesBlanksStoresAndWithdrawsTheCurrentRow()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, message);
        office::Ttzf window(m_run->context);
        QVERIFY(ScreenRun::open(&window));
        QCOMPARE(window.windowTitle(), QString("发布通知"));
        ScreenRun::type(control<QLineEdit>(&window, "标题："), title);
        typeText(control<QPlainTextEdit>(&window, "通知内容"), content);
        m_run->messages.expectErrors(true);
        ScreenRun::click(control<QPushButton>(&window, "发通知"));
        if (!message.isEmpty()) {
            QCOMPARE(m_run->messages.texts(), QStringList{message});
            // A refused publish writes no row.
            QCOMPARE(notices(), QStringList{});
            return;
        }
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(notices(), QStringList{"2026-05-10|停电|周五停电\n请提前安排"});
        // After a successful publish both inputs are cleared for the next notice.
        QVERIFY(control<QLineEdit>(&window, "标题：")->text().isEmpty());
        QVERIFY(control<QPlainTextEdit>(&window, "通知内容")->toPlainText().isEmpty());

        // Two identical notices: withdrawing the second leaves the first.
        typeText(control<QPlainTextEdit>(&window, "通知内容"), "周五停电\n请提前安排");
        ScreenRun::type(control<QLineEdit>(&window, "标题："), "停电");
        ScreenRun::click(control<QPushButton>(&window, "发通知"));
        auto* grid = findControl<ui::DataGrid>(&window, "已发布的通知");
        QCOMPARE(gridColumn(grid, 1), (QStringList{"停电", "停电"}));
        // The first notice has the smaller row key, so after withdrawing grid row 1 it must be the
        // one left.
        const qint64 first =
            db::scalar(c(), "SELECT min(" + db::Dialect::rowKey() + ") FROM tz").toLongLong();
        saveScreenshot(&window);
        ScreenRun::clickRow(grid, 1);
        ScreenRun::click(control<QPushButton>(&window, "取消通知"));
        // Only one row remains, so this scalar returns that row's key.
        QCOMPARE(db::scalar(c(), "SELECT " + db::Dialect::rowKey() + " FROM tz").toLongLong(), first);
        // The next click withdraws the remaining notice without any message.
        ScreenRun::click(control<QPushButton>(&window, "取消通知"));
        QCOMPARE(notices(), QStringList{});
        // With no notice left, this click is refused with kNothingChosen, the only message of the
        // test.
        ScreenRun::click(control<QPushButton>(&window, "取消通知"));
        QCOMPARE(m_run->messages.texts(), QStringList{"没有选择要取消的通知或已经没有可以取消的通知了！"});
    }

    void viewListsTheLastWeekAndShowsTheClickedText()
    {
        // Days -8, -7 and 0 sit just outside, on the edge of, and inside the default range of the
        // last seven days.
        const QList<std::pair<QDate, QString>> published = {
            {kToday.addDays(-8), "旧"}, {kToday.addDays(-7), "周前"}, {kToday, "今天"}};
        for (const auto& [day, title] : published)
            db::execute(c(), "INSERT INTO tz (时间, 标题, 内容) VALUES (?, ?, ?)",
                        {db::dateValue(day), title, QString(title + "\n第二行")});
        office::Tcktzf window(m_run->context);
        QVERIFY(ScreenRun::open(&window));
        auto* grid = findControl<ui::DataGrid>(&window, "通知");
        auto* from = control<QDateEdit>(&window, "自");
        auto* to = control<QDateEdit>(&window, "至");
        QCOMPARE(from->date(), kToday.addDays(-7));
        QCOMPARE(to->date(), kToday);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("时      间"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("标      题"));
        QCOMPARE(grid->model()->columnCount(), 2);
        // The -7 notice is listed because both bounds are inclusive, and the -8 notice is not.
        QCOMPARE(gridColumn(grid, 1), (QStringList{"周前", "今天"}));

        ScreenRun::clickRow(grid, 1);
        QCOMPARE(control<QPlainTextEdit>(&window, "通知内容")->toPlainText(), QString("今天\n第二行"));
        saveScreenshot(&window);

        // A start after the end lists nothing, and widening to 30 days brings back all three in
        // the order inserted.
        from->setDate(kToday.addDays(1));
        QCOMPARE(gridColumn(grid, 1), QStringList{});
        from->setDate(kToday.addDays(-30));
        QCOMPARE(gridColumn(grid, 1), (QStringList{"旧", "周前", "今天"}));
        QCOMPARE(m_run->messages.texts(), QStringList{});
    }

    void memoWindowKeepsToTheUserAndTheChosenMemo()
    {
        const QDate yesterday = kToday.addDays(-1);
        // Three identical memos that differ only by day or by user, so a change or deletion that
        // hits the wrong row shows up in memos().
        db::execute(
            c(), "INSERT INTO bwl (标题, 内容, 日期, 人员) VALUES (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?)",
            {"浇水", "东棚", db::dateValue(yesterday), "张三", "浇水", "东棚", db::dateValue(kToday), "李四",
             "浇水", "东棚", db::dateValue(kToday), "张三"});
        office::Tmmxxf window(m_run->context);
        QVERIFY(ScreenRun::open(&window));
        auto* grid = findControl<ui::DataGrid>(&window, "当日已有备忘录：");
        auto* title = control<QLineEdit>(&window, "标  题");
        auto* content = control<QPlainTextEdit>(&window, "内容");
        auto* day = control<QDateEdit>(&window, "日  期");
        QCOMPARE(day->date(), kToday);
        // Opening lists every memo of the user, whatever its day.
        QCOMPARE(grid->model()->rowCount(), 2);

        // Nothing is typed yet, so recording is refused as blank.
        ScreenRun::click(control<QPushButton>(&window, "记录"));
        QCOMPARE(m_run->messages.texts(), QStringList{"请填写备忘录相关信息！"});
        ScreenRun::type(title, "浇水");
        typeText(content, "东棚");
        // The title and content match the user's memo of today, so this is a duplicate, and the
        // title box is still emptied afterwards.
        ScreenRun::click(control<QPushButton>(&window, "记录"));
        QCOMPARE(m_run->messages.lastText(), QString("已经添加了相同内容，请勿重复添加！"));
        QVERIFY(title->text().isEmpty());
        m_run->messages.clear();

        ScreenRun::type(title, "施肥");
        typeText(content, "西棚");
        ScreenRun::click(control<QPushButton>(&window, "记录"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        // Right after recording, the grid still lists every memo of the user, not only today's.
        QCOMPARE(gridColumn(grid, 0), (QStringList{"浇水", "浇水", "施肥"}));

        // Today's 浇水 of 张三 is changed; 李四's identical memo and yesterday's stay.
        day->setDate(kToday);
        // The date already equals kToday, so setting it alone emits no dateChanged. Moving to
        // tomorrow and back forces the list of that day, which drops yesterday's memo.
        day->setDate(kToday.addDays(1));
        day->setDate(kToday);
        QCOMPARE(gridColumn(grid, 0), (QStringList{"浇水", "施肥"}));
        // Clicking a row fills the title and content boxes from that memo.
        ScreenRun::clickRow(grid, 0);
        QCOMPARE(title->text(), QString("浇水"));
        QCOMPARE(content->toPlainText(), QString("东棚"));
        typeText(content, "东棚浇透");
        ScreenRun::click(control<QPushButton>(&window, "修改"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        // Only the picked row's content changes, while 李四's identical memo and the memo of
        // yesterday keep 东棚.
        QCOMPARE(memos(), (QStringList{"张三|浇水|东棚|2026-05-09", "李四|浇水|东棚|2026-05-10",
                                       "张三|浇水|东棚浇透|2026-05-10", "张三|施肥|西棚|2026-05-10"}));
        saveScreenshot(&window);

        // Row 1 is 施肥, and the second click deletes the remaining 浇水, which leaves the day's list
        // empty.
        ScreenRun::clickRow(grid, 1);
        ScreenRun::click(control<QPushButton>(&window, "删除"));
        ScreenRun::click(control<QPushButton>(&window, "删除"));
        QCOMPARE(gridColumn(grid, 0), QStringList{});
        // A third click with nothing left is refused with kNone.
        ScreenRun::click(control<QPushButton>(&window, "删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"已经没有记录了！"});
        QCOMPARE(memos(), (QStringList{"张三|浇水|东棚|2026-05-09", "李四|浇水|东棚|2026-05-10"}));
    }
};

QTEST_MAIN(TestOfficeScreens)
#include "tst_officescreens.moc"
