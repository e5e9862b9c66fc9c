/*
 * Drives two land screens, the reminder settings window land::Trctxf and the plot overview
 * land::Tzhxxf, against a scratch database and checks what they show and store. Each slot seeds
 * tables such as td, txsz and cpzz with SQL. It then opens a window through open(), works its
 * controls by the names findControl looks up, and compares the widgets, the txsz rows read back by
 * stored(), and the texts gathered by the run's message recorder. init empties the tables and
 * builds a fresh ScreenRun before every slot, and cleanup drops the window and then the run, so no
 * state carries from one slot to the next. The scratch account set lives for the whole case.
 */
#include "core/clock.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "land/screens/trctxf.h"
#include "land/screens/tzhxxf.h"
#include "ui/backgroundread.h"
#include "ui/testing/screenrun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// Collects the horizontal header text of every column in model order, so a whole header row can be
// checked in one comparison.
QStringList titles(const ui::DataGrid* grid)
{
    QStringList all;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        all << grid->model()->headerData(column, Qt::Horizontal).toString();
    return all;
}

// Lists the entry texts in index order; the slots use it to see how many entries a combo box has
// loaded at a given moment.
QStringList items(const QComboBox* list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}

// CROPDESK_SCREENSHOT names a folder to keep each window's picture in (run under Xvfb to see it).
void keepPicture(QWidget* window)
{
    // The if-initializer keeps folder scoped to the check; nothing is saved unless the variable is
    // set and non-empty, and the file takes the window's objectName plus ".png".
    if (const QString folder = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !folder.isEmpty())
        window->grab().save(QDir(folder).filePath(window->objectName() + ".png"));
}

} // namespace

// Qt Test runs initTestCase once, then wraps every other private slot in init and cleanup, and
// finally runs cleanupTestCase.
class TestRemindersAndOverview : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Rebuilt in init for every slot; each window is built from its context.
    std::unique_ptr<ScreenRun> m_run;
    // Owns whichever screen open() made last; cleanup resets it before m_run so the window never
    // outlives the context it was built from.
    std::unique_ptr<QWidget> m_window;

    // Valid only between initTestCase and cleanupTestCase, while m_set holds the scratch account
    // set.
    db::Connection& c() { return m_set->connection(); }
    // Searches only the current window, so a window must have been made before any control is
    // looked up.
    template <class T = QWidget> T* control(const QString& name)
    {
        return findControl<T>(m_window.get(), name);
    }
    QLineEdit* field(const QString& caption) { return control<QLineEdit>(caption); }
    QComboBox* list(const QString& caption) { return control<QComboBox>(caption); }
    QPushButton* button(const QString& text) { return control<QPushButton>(text); }
    QRadioButton* radio(const QString& text) { return control<QRadioButton>(text); }
    QPlainTextEdit* content() { return control<QPlainTextEdit>("提醒内容"); }
    ui::DataGrid* reminderGrid() { return control<ui::DataGrid>("已设置的提醒"); }

    // Making the new window destroys any previous one, and a failed ScreenRun::open yields nullptr
    // so QVERIFY(open<...>()) stops the slot.
    template <class Window> Window* open()
    {
        m_window = std::make_unique<Window>(m_run->context);
        if (!ScreenRun::open(m_window.get()))
            return nullptr;
        // The cast is sound because m_window was just created as a Window.
        return static_cast<Window*>(m_window.get());
    }
    // The plot is bound as a parameter, so names like P'1 need no quoting; td takes repeated
    // numbers, as reminderWindowOpensReady relies on.
    void addPlot(const QString& plot) { db::execute(c(), "INSERT INTO td (土地编号) VALUES (?)", {plot}); }
    // Returns each stored reminder as its ten columns joined by '|', in db::Dialect::rowKey()
    // order; null columns come out empty, e.g. a daily reminder reads "A1|浇灌||||07|30|浇水|按时间|每天".
    QStringList stored()
    {
        db::Query query(
            c(),
            "SELECT 土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒类型, 提醒方式 FROM txsz ORDER BY " +
                db::Dialect::rowKey());
        query.exec();
        QStringList all;
        while (query.next()) {
            QStringList values;
            // Ten matches the number of columns in the SELECT above.
            for (int i = 0; i < 10; ++i)
                values << query.value(i).toString();
            all << values.join('|');
        }
        return all;
    }
    // Focusing first makes the previously focused field lose focus, which is when the window gives
    // its advice, e.g. the two-digit month warning in warningsAdviseButDoNotBlock.
    void typeContent(const QString& text)
    {
        ScreenRun::focus(content());
        content()->setPlainText(text);
    }
    // The buttons of the overview's current page that show, in order.
    QStringList shownPlots()
    {
        QStringList plots;
        // A button counts only when not explicitly hidden and carrying an icon; isHidden rather
        // than isVisible keeps the check meaningful even while the window itself is hidden.
        for (QToolButton* plot : m_window->findChildren<QToolButton*>()) {
            if (!plot->isHidden() && plot->icon().isNull() == false)
                plots << plot->accessibleName();
        }
        return plots;
    }
    QToolButton* plotButton(const QString& plot) { return control<QToolButton>(plot); }

private slots:
    void initTestCase()
    {
        // The environment is pinned before the account set is created, so the set is made under
        // the pinned settings.
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Every slot starts from empty tables, and the new ScreenRun is created only after the
        // wipe.
        for (const char* table : {"td", "txsz", "cpzz", "tdfp", "gzjd"})
            db::execute(c(), QString("DELETE FROM ") + table);
        m_run = std::make_unique<ScreenRun>(*m_set);
    }
    void cleanup()
    {
        // The picture is taken while the window still exists, just before it is destroyed.
        if (m_window)
            keepPicture(m_window.get());
        m_window.reset();
        m_run.reset();
    }

    // ---- 日常维护提醒设置 ----

    void reminderWindowOpensReady()
    {
        // B2 is inserted twice and A1 once, yet the list shows "B2", "A1": repeats are merged and
        // first-insertion order is kept rather than sorted.
        addPlot("B2");
        addPlot("A1");
        addPlot("B2");
        // One stored reminder, so the grid checked below holds exactly one row.
        db::execute(c(), "INSERT INTO txsz (土地编号, 维护类型, 日, 内容, 提醒类型, 提醒方式) VALUES "
                         "('A1', '浇灌', '15', '浇水', '按日期', '每月一次')");
        QVERIFY(open<land::Trctxf>());
        QCOMPARE(m_window->windowTitle(), QString("日常维护提醒设置"));
        QCOMPARE(items(list("选择日常维护类型")),
                 (QStringList{"浇灌", "施肥", "除草", "喷药", "修剪", "收获", "其它"}));
        QCOMPARE(list("选择日常维护类型")->currentText(), QString("浇灌"));
        // The first plot shows at once; entering the list reads them all.
        QCOMPARE(items(list("选择需日常维护的土地/单株编号")), QStringList{"B2"});
        ScreenRun::focus(list("选择需日常维护的土地/单株编号"));
        QCOMPARE(items(list("选择需日常维护的土地/单株编号")), (QStringList{"B2", "A1"}));
        QCOMPARE(list("选择需日常维护的土地/单株编号")->currentText(), QString("B2"));
        // Closed with the list in hand and opened again: the list is whole again when clicked.
        m_window->hide();
        QVERIFY(ScreenRun::open(m_window.get()));
        // The offscreen platform keeps its window active across hide and show; a desktop activates
        // it again, which gives the list its focus back.
        QApplication::setActiveWindow(m_window.get());
        QCOMPARE(QApplication::focusWidget(), list("选择需日常维护的土地/单株编号"));
        QCOMPARE(items(list("选择需日常维护的土地/单株编号")), QStringList{"B2"});
        ScreenRun::focus(list("选择需日常维护的土地/单株编号"));
        QCOMPARE(items(list("选择需日常维护的土地/单株编号")), (QStringList{"B2", "A1"}));
        QVERIFY(radio("按日期设置")->isChecked());
        QCOMPARE(list("提醒方式")->currentText(), QString("仅一次"));
        QCOMPARE(titles(reminderGrid()), (QStringList{"编号", "维护类型", "年", "月", "日", "时", "分",
                                                      "内容", "提醒类型", "提醒方式"}));
        QCOMPARE(reminderGrid()->model()->rowCount(), 1);
        QCOMPARE(field("年")->toolTip(), QString("四位数年份"));
        // Digits only, as many as the part has.
        ScreenRun::type(field("年"), "2a0x16-7");
        QCOMPARE(field("年")->text(), QString("2016"));
        ScreenRun::type(field("每隔"), "12345");
        QCOMPARE(field("每隔")->text(), QString("123"));
    }

    // Tab walks the window in its reading order.
    void keyboardReachesEveryControl()
    {
        addPlot("A1");
        QVERIFY(open<land::Trctxf>());
        ScreenRun::focus(list("选择日常维护类型"));
        QStringList walked;
        // Fourteen steps, one per name expected below; each records the focused control and then
        // presses Tab.
        for (int i = 0; i < 14; ++i) {
            QWidget* focused = QApplication::focusWidget();
            // An empty entry marks a step where nothing had focus.
            walked << (focused ? focused->accessibleName() : QString());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(walked, (QStringList{"选择日常维护类型", "选择需日常维护的土地/单株编号", "按日期设置", "年",
                                      "月", "日", "提醒方式", "每隔", "时", "分", "提醒内容", "已设置的提醒",
                                      "确定", "删除"}));
    }

    void fieldsFollowTheKindChosen()
    {
        QVERIFY(open<land::Trctxf>());
        ScreenRun::type(field("年"), "2016");
        ScreenRun::type(field("月"), "05");
        // 每月一次 disables and empties year and month; 每年一次 frees only month; 仅一次 frees both again.
        list("提醒方式")->setCurrentText("每月一次");
        QVERIFY(!field("年")->isEnabled() && !field("月")->isEnabled());
        QVERIFY(field("年")->text().isEmpty() && field("月")->text().isEmpty());
        list("提醒方式")->setCurrentText("每年一次");
        QVERIFY(!field("年")->isEnabled() && field("月")->isEnabled());
        list("提醒方式")->setCurrentText("仅一次");
        QVERIFY(field("年")->isEnabled() && field("月")->isEnabled());

        // A number of days puts the list aside until it is emptied.
        list("提醒方式")->setCurrentText("每年一次");
        // A day count disables the frequency list and re-enables year although 每年一次 is still
        // selected; clearing the count restores both.
        ScreenRun::type(field("每隔"), "3");
        QVERIFY(!list("提醒方式")->isEnabled() && field("年")->isEnabled());
        field("每隔")->clear();
        QVERIFY(list("提醒方式")->isEnabled() && !field("年")->isEnabled());

        // Entering a field chooses its group.
        ScreenRun::focus(field("时"));
        QVERIFY(radio("按时间设置")->isChecked());
        ScreenRun::focus(field("日"));
        QVERIFY(radio("按日期设置")->isChecked());
    }

    void savingStoresOrRefuses_data()
    {
        // Each row sets a group, a frequency and six typed parts, then expects either one stored
        // row or one message.
        QTest::addColumn<QString>("group");     // 日期 or 时间
        QTest::addColumn<QString>("kind");      // the frequency list
        QTest::addColumn<QStringList>("typed"); // 年, 月, 日, 每隔, 时, 分
        QTest::addColumn<QString>("message");   // empty when saved
        QTest::addColumn<QString>("row");
        // "003" is stored as 3天提醒一次, while month 5 and day 1 are padded to 05 and 01.
        QTest::newRow("every 3 days from 2016-5-1")
            << "日期"
            << "仅一次" << QStringList{"2016", "5", "1", "003", "", ""} << ""
            << "P'1|施肥|2016|05|01|||追肥|按日期|3天提醒一次";
        QTest::newRow("once, month 5") << "日期"
                                       << "仅一次" << QStringList{"2016", "5", "20", "", "", ""} << ""
                                       << "P'1|施肥|2016|05|20|||追肥|按日期|仅一次";
        QTest::newRow("yearly") << "日期"
                                << "每年一次" << QStringList{"", "12", "1", "", "", ""} << ""
                                << "P'1|施肥||12|01|||追肥|按日期|每年一次";
        // The time group with 仅一次 is stored as 每天, and 6 and 0 become 06 and 00.
        QTest::newRow("daily") << "时间"
                               << "仅一次" << QStringList{"", "", "", "", "6", "0"} << ""
                               << "P'1|施肥||||06|00|追肥|按时间|每天";
        // The date is checked as a whole, so February 30 is refused with the date quoted back.
        QTest::newRow("2016-02-30") << "日期"
                                    << "仅一次" << QStringList{"2016", "02", "30", "", "", ""}
                                    << "“2016年02月30日”不是有效的日期，请重新输入！"
                                    << "";
        QTest::newRow("monthly without a day")
            << "日期"
            << "每月一次" << QStringList{"", "", "", "", "", ""} << "请输入日！"
            << "";
        QTest::newRow("every 0 days")
            << "日期"
            << "仅一次" << QStringList{"2016", "05", "01", "0", "", ""} << "请输入正确的天数！"
            << "";
        QTest::newRow("no minute") << "时间"
                                   << "仅一次" << QStringList{"", "", "", "", "6", ""} << "请输入时或分！"
                                   << "";
    }
    void savingStoresOrRefuses()
    {
        QFETCH(QString, group);
        QFETCH(QString, kind);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, row);
        // The quote in P'1 checks that the plot number survives the save and the read-back
        // unchanged.
        addPlot("P'1");
        QVERIFY(open<land::Trctxf>());
        list("选择日常维护类型")->setCurrentText("施肥");
        list("提醒方式")->setCurrentText(kind);
        const QStringList fields{"年", "月", "日", "每隔", "时", "分"};
        for (int i = 0; i < fields.size(); ++i) {
            // Empty parts are left untouched rather than typed as empty text.
            if (!typed.at(i).isEmpty())
                ScreenRun::type(field(fields.at(i)), typed.at(i));
        }
        // The radio is clicked after typing because entering a field selects that field's group,
        // which would otherwise override the group the row asks for.
        ScreenRun::click(radio(group == "日期" ? "按日期设置" : "按时间设置"));
        content()->setPlainText("追肥");
        ScreenRun::click(button("确定"));
        // A save leaves one stored row, selects it as grid row 0 and empties every input; a
        // refusal stores nothing and keeps the content for correction.
        if (message.isEmpty()) {
            QCOMPARE(m_run->messages.texts(), QStringList());
            QCOMPARE(stored(), QStringList{row});
            QCOMPARE(reminderGrid()->model()->rowCount(), 1);
            QCOMPARE(reminderGrid()->currentRow(), 0);
            QVERIFY(content()->toPlainText().isEmpty());
            for (const QString& name : fields)
                QVERIFY2(field(name)->text().isEmpty(), qPrintable(name));
        } else {
            QCOMPARE(m_run->messages.texts(), QStringList{message});
            QCOMPARE(stored(), QStringList());
            QCOMPARE(content()->toPlainText(), QString("追肥"));
        }
    }

    void tooLongContentIsRefusedWhole()
    {
        addPlot("A1");
        QVERIFY(open<land::Trctxf>());
        list("提醒方式")->setCurrentText("每月一次");
        ScreenRun::type(field("日"), "08");
        // 51 characters against a limit of 50 refuses the save outright instead of cutting the
        // text down.
        content()->setPlainText(QString(51, QChar(u'草')));
        ScreenRun::click(button("确定"));
        QCOMPARE(m_run->messages.texts(),
                 QStringList{"“提醒内容”最多只能输入50个字符，现在输入了51个字符，请修改后再保存！"});
        QCOMPARE(stored(), QStringList());
        // The field itself takes no more than 255 characters.
        content()->setPlainText(QString(300, QChar(u'草')));
        QCOMPARE(content()->toPlainText().size(), 255);
    }

    void warningsAdviseButDoNotBlock()
    {
        addPlot("A1");
        QVERIFY(open<land::Trctxf>());
        ScreenRun::type(field("年"), "2016");
        ScreenRun::type(field("月"), "5");
        typeContent("浇水");
        // Entering the content field after a one-digit month advises two digits, but nothing is
        // blocked.
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入两位数月份！"});

        m_run->messages.clear();
        field("月")->clear();
        field("年")->clear();
        // The Enter event stands in for the pointer moving onto 确定; with year and month cleared,
        // it advises that details are missing.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button("确定"), &enter);
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入相关信息！"});
        // Back over 确定 as the box closes: the same entry is not advised again.
        QCoreApplication::sendEvent(button("确定"), &enter);
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入相关信息！"});

        // The time group gets no advice.
        m_run->messages.clear();
        // Choosing the time group stops the advice, so hovering 确定 adds nothing.
        ScreenRun::click(radio("按时间设置"));
        QCoreApplication::sendEvent(button("确定"), &enter);
        QCOMPARE(m_run->messages.texts(), QStringList());

        // The keyboard saves too: Ctrl+Enter from the content field.
        ScreenRun::type(field("时"), "7");
        ScreenRun::type(field("分"), "30");
        ScreenRun::focus(content());
        // Ctrl+Return from the content field saves with the default type 浇灌 and, for the time
        // group, the frequency 每天.
        QTest::keyClick(content(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(stored(), QStringList{"A1|浇灌||||07|30|浇水|按时间|每天"});
    }

    void removeTakesTheCurrentRow()
    {
        // The first two rows are identical, so removing grid row 1 shows that one row is removed
        // by position and its twin stays.
        db::execute(c(), "INSERT INTO txsz (土地编号, 维护类型, 日, 内容, 提醒类型, 提醒方式) VALUES "
                         "('A1', '浇灌', '15', '一', '按日期', '每月一次'), ('A1', '浇灌', '15', '一', "
                         "'按日期', '每月一次'), "
                         "('B1', '除草', '01', '二', '按日期', '每月一次')");
        QVERIFY(open<land::Trctxf>());
        ScreenRun::clickRow(reminderGrid(), 1);
        ScreenRun::click(button("删除"));
        QCOMPARE(stored(),
                 (QStringList{"A1|浇灌|||15|||一|按日期|每月一次", "B1|除草|||01|||二|按日期|每月一次"}));
        QCOMPARE(m_run->messages.texts(), QStringList());
        // The table is emptied behind the window; after 退出 and reopening, 删除 finds no record and
        // says so.
        db::execute(c(), "DELETE FROM txsz");
        ScreenRun::click(button("退出"));
        QVERIFY(ScreenRun::open(m_window.get()));
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"已经没有记录了！"});
    }

    // ---- 综合信息查看 ----

    // 75 plots: seventy on the first page, five on the second, pictures by planted state.
    void overviewPagesEveryPlot()
    {
        QStringList plots;
        // Plots go in from P75 down to P01 but show from P01 up, so the overview orders by number,
        // not by insertion.
        for (int i = 75; i >= 1; --i)
            addPlot(QString("P%1").arg(i, 2, 10, QChar('0')));
        for (int i = 1; i <= 75; ++i)
            plots << QString("P%1").arg(i, 2, 10, QChar('0'));
        // P01 carries original planting information and P72 actual information; both show as
        // planted.
        db::execute(c(), "INSERT INTO cpzz (土地编号, 数量, 备注) VALUES ('P01', 5, '原始种植信息'), ('P72', "
                         "5, '实际信息')");
        QVERIFY(open<land::Tzhxxf>());
        QCOMPARE(m_window->windowTitle(),
                 QString("综合信息查看(您可以选择下列的一个土地/单株编号查看详细信息)"));
        auto* pages = list("页");
        QCOMPARE(items(pages), (QStringList{"第一页", "第二页"}));
        QCOMPARE(pages->currentText(), QString("第一页"));
        QCOMPARE(shownPlots(), plots.mid(0, 70));

        const QImage planted(":/land/zz.png");
        const QImage notPlanted(":/land/wzz.png");
        QVERIFY(!planted.isNull() && !notPlanted.isNull() && planted != notPlanted);
        // Compared as drawn: premultiplied, as the icon keeps its pixmaps.
        auto drawn = [](const QImage& image) {
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        // Icons are compared at 48×48, the size the buttons' pictures are drawn at.
        auto picture = [&](QToolButton* plot) { return drawn(plot->icon().pixmap(QSize(48, 48)).toImage()); };
        QCOMPARE(picture(plotButton("P01")), drawn(planted));
        QCOMPARE(plotButton("P01")->accessibleDescription(), QString("已种植"));
        QCOMPARE(picture(plotButton("P02")), drawn(notPlanted));
        QCOMPARE(plotButton("P02")->accessibleDescription(), QString("未种植"));

        // An empty search still reports the plot as not found.
        ScreenRun::click(button("查找")); // nothing typed
        QCOMPARE(m_run->messages.texts(), QStringList{"没有找到此土地/单株编号！"});
        ScreenRun::click(button("下一页"));
        QCOMPARE(pages->currentText(), QString("第二页"));
        QCOMPARE(shownPlots(), plots.mid(70));
        QCOMPARE(plotButton("P72")->accessibleDescription(), QString("已种植"));
        // On the last page 下一页 stays at index 1 instead of wrapping.
        ScreenRun::click(button("下一页"));
        QCOMPARE(pages->currentIndex(), 1);
        // The page turns back with the keyboard, and is picked from the list.
        QTest::keyClick(m_window.get(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(shownPlots(), plots.mid(0, 70));
        pages->setCurrentIndex(1);
        QCOMPARE(shownPlots(), plots.mid(70));

        // A plot registered meanwhile shows when the window opens again, on its first page.
        addPlot("Q1");
        m_window->hide();
        QVERIFY(ScreenRun::open(m_window.get()));
        QCOMPARE(pages->currentIndex(), 0);
        pages->setCurrentIndex(1);
        QCOMPARE(shownPlots(), plots.mid(70) + QStringList{"Q1"});
    }

    // Page one shows while the pages are still being counted; a plot found meanwhile on a later
    // page is shown there, and the count that arrives keeps the page the user is on.
    void overviewShowsPageOneBeforeThePagesAreCounted()
    {
        // 145 plots fill 70 + 70 + 5, three pages.
        for (int i = 1; i <= 145; ++i)
            addPlot(QString("P%1").arg(i, 3, 10, QChar('0')));
        m_window = std::make_unique<land::Tzhxxf>(m_run->context);
        auto* pages = list("页");
        {
            // While held lives the page count has not arrived, as the single 第一页 entry shows.
            const auto held = ui::BackgroundRead::holdWorker();
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
            QCOMPARE(items(pages), QStringList{"第一页"});
            QCOMPARE(shownPlots().size(), 70);
            QCOMPARE(shownPlots().first(), QString("P001"));
            ScreenRun::type(field("查找土地/单株编号："), "P142");
            // P142 is the 142nd plot, so it falls on page three (index 141 / 70 = 2), and the page
            // list grows at once to reach it.
            QTest::keyClick(field("查找土地/单株编号："), Qt::Key_Return);
            QCOMPARE(items(pages), (QStringList{"第一页", "第二页", "第三页"}));
            QCOMPARE(pages->currentText(), QString("第三页"));
            QCOMPARE(shownPlots(), (QStringList{"P141", "P142", "P143", "P144", "P145"}));
        }
        // Once pending reads settle, the arriving count of three pages keeps the user on 第三页.
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(items(pages), (QStringList{"第一页", "第二页", "第三页"}));
        QCOMPARE(pages->currentText(), QString("第三页"));

        // Plots gone since: the count shrinks the list and the last page left is shown.
        m_window->hide();
        // Leaves P001 to P075, 75 plots, which fill two pages.
        db::execute(c(), "DELETE FROM td WHERE 土地编号 > 'P075'");
        {
            const auto held = ui::BackgroundRead::holdWorker();
            m_window->show();
            QCOMPARE(pages->currentIndex(), 0);
            // Picking page three before the count arrives shows no buttons; the count then shrinks
            // the list and falls back to the last page, 第二页.
            pages->setCurrentIndex(2);
            QCOMPARE(shownPlots(), QStringList());
        }
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(items(pages), (QStringList{"第一页", "第二页"}));
        QCOMPARE(pages->currentText(), QString("第二页"));
        QCOMPARE(shownPlots(), (QStringList{"P071", "P072", "P073", "P074", "P075"}));
        QCOMPARE(m_run->messages.texts(), QStringList());
    }

    void overviewShowsAProfileAndFindsAPlot()
    {
        addPlot("A'1");
        addPlot("Z&9");
        // Quotes are doubled inside the SQL literal; the profile reads original 100 against actual
        // 60 + 30 = 90, giving 90 alive, 10 dead and 90/100 = 90.00%.
        db::execute(c(),
                    "INSERT INTO cpzz (土地编号, 名称, 数量, 单位, 备注) VALUES "
                    "('A''1', '月季', 100, '株', '原始种植信息'), ('A''1', '月季', 60, '株', '实际信息'), "
                    "('A''1', '月季', 30, '株', '实际信息')");
        QVERIFY(open<land::Tzhxxf>());
        ScreenRun::click(plotButton("A'1"));
        const QString profile = control<QPlainTextEdit>("详细信息")->toPlainText();
        QVERIFY2(profile.startsWith("土地信息\n-----------------------\n编号：A'1\n"), qPrintable(profile));
        QVERIFY2(profile.contains("\n成活：90株\n死亡：10株\n成活率：90.00%\n"), qPrintable(profile));
        // Button text doubles the ampersand, since a single & marks a keyboard mnemonic in Qt,
        // while the search below uses the plain Z&9.
        QCOMPARE(plotButton("Z&9")->text(), QString("Z&&9"));

        ScreenRun::type(field("查找土地/单株编号："), "Z&9");
        QTest::keyClick(field("查找土地/单株编号："), Qt::Key_Return);
        QVERIFY(control<QPlainTextEdit>("详细信息")
                    ->toPlainText()
                    .startsWith("土地信息\n-----------------------\n编号：Z&9\n"));
        QCOMPARE(m_run->messages.texts(), QStringList());
    }
};

// QTEST_MAIN creates the application and runs the slots, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRemindersAndOverview)
#include "tst_remindersandoverview.moc"
