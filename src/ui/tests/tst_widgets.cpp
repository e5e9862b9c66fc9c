/*
 * Tests the program's widgets and helpers without a database. It covers DataGrid title sorting,
 * colours, Tab handling and column widths, and the key filters of NumberField and DateTextField.
 * It also covers the date picker, PickList refills, keyboard use and when it emits entered, Qt's
 * own texts in Chinese, and runAction's handling of thrown errors. The rest checks grid accessible
 * names, titles of real message boxes, displayText and the Chinese columns of the file dialogs.
 * initTestCase makes Chinese (China) the default locale, which several expected texts depend on.
 */
#include "db/chineseforms.h"
#include "db/dberror.h"
#include "ui/actionrunner.h"
#include "ui/appcontext.h"
#include "ui/datagrid.h"
#include "ui/display.h"
#include "ui/fields.h"
#include "ui/filedialogs.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/testing/recordingmessages.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace cropdesk;
using ui::DataGrid;

class TestWidgets : public QObject
{
    Q_OBJECT

    static QStringList column(const DataGrid& grid, int c)
    {
        QStringList values;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            values << grid.model()->index(row, c).data().toString();
        return values;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void titleClicksCycleAndRestyleTheTitles()
    {
        QStandardItemModel model(0, 2);
        // The rows b/2, c/1 and a/3 are in neither column's order, so each sort visibly changes
        // what is shown.
        for (const auto& [name, amount] : {std::pair{"b", 2}, {"c", 1}, {"a", 3}})
            model.appendRow({new QStandardItem(name), new QStandardItem(QString::number(amount))});
        DataGrid grid;
        grid.setModel(&model);
        grid.setTitleSorting(true);
        // Turning title sorting on also sets the tooltip that tells the user to click a title.
        QCOMPARE(grid.toolTip(), QString("点击标题排序！"));

        auto titleColor = [&](int c) { return grid.model()->headerData(c, Qt::Horizontal, Qt::ForegroundRole); };
        auto titleBold = [&](int c) {
            return grid.model()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
        };

        // An unsorted title has no foreground colour of its own.
        QVERIFY(!titleColor(0).isValid());
        // First click: ascending, shown by a red, bold title.
        grid.sortByTitle(0);
        QCOMPARE(column(grid, 0), QStringList({"a", "b", "c"}));
        QCOMPARE(titleColor(0).value<QColor>(), QColor(Qt::red));
        QVERIFY(titleBold(0));

        // Second click on the same title: descending, shown in blue.
        grid.sortByTitle(0);
        QCOMPARE(column(grid, 0), QStringList({"c", "b", "a"}));
        QCOMPARE(titleColor(0).value<QColor>(), QColor(Qt::blue));

        // Another title: ascending again, and the first title back to normal.
        grid.sortByTitle(1);
        QCOMPARE(column(grid, 1), QStringList({"1", "2", "3"}));
        QCOMPARE(grid.sortState(1), DataGrid::SortState::Ascending);
        QCOMPARE(grid.sortState(0), DataGrid::SortState::None);
        QVERIFY(!titleColor(0).isValid());
        QVERIFY(!titleBold(0));

        // A third click on the same title goes back to ascending.
        grid.sortByTitle(1);
        grid.sortByTitle(1);
        QCOMPARE(grid.sortState(1), DataGrid::SortState::Ascending);
    }

    void rowColoursFollowTheConventions()
    {
        DataGrid grid;
        // Selected rows look the same whether or not the grid's window is active.
        QCOMPARE(grid.palette().color(QPalette::Active, QPalette::Highlight), QColor(128, 128, 192));
        QCOMPARE(grid.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(128, 128, 192));
        QCOMPARE(grid.palette().color(QPalette::HighlightedText), QColor(Qt::white));
        QCOMPARE(grid.palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(grid.palette().color(QPalette::AlternateBase), QColor(192, 220, 192));
        QVERIFY(grid.alternatingRowColors());
        // Whole rows are selected, and cells cannot be edited in place.
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void tabLeavesTheGrid()
    {
        QStandardItemModel model(0, 2);
        model.appendRow({new QStandardItem("a"), new QStandardItem("1")});
        model.appendRow({new QStandardItem("b"), new QStandardItem("2")});
        QWidget window;
        auto* grid = new DataGrid(&window);
        grid->setModel(&model);
        auto* after = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        grid->setFocus();
        grid->setCurrentIndex(model.index(0, 0));
        // Down still moves between rows, so the grid keeps the arrow keys while handing Tab on.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
        // Tab moves the focus to the next widget instead of the next cell; QTRY_ because the focus
        // change arrives through events.
        QTest::keyClick(grid, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), after);
    }

    // Every cell's text fits the text area the style leaves inside the cell, so nothing is elided.
    static void verifyCellsWhole(DataGrid& grid)
    {
        // Builds the style option a view uses to draw a displayed item, asks the style for that
        // item's text rectangle, and compares the text's width in the grid's font against it.
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            for (int c = 0; c < grid.model()->columnCount(); ++c) {
                const QModelIndex index = grid.model()->index(row, c);
                QStyleOptionViewItem option;
                option.initFrom(&grid);
                option.rect = grid.visualRect(index);
                option.text = index.data().toString();
                option.features = QStyleOptionViewItem::HasDisplay;
                const QRect text = grid.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &grid);
                QVERIFY2(grid.fontMetrics().horizontalAdvance(option.text) <= text.width(), qPrintable(option.text));
            }
        }
        // Titles count too: no column may be narrower than its header section asks for.
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            QVERIFY(grid.columnWidth(c) >= grid.horizontalHeader()->sectionSizeHint(c));
    }

    void filledGridsShowEveryTextWhole()
    {
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({"类型", "一个很长很长的标题"});
        model.appendRow({new QStandardItem("短"), new QStandardItem("1")});
        model.appendRow({new QStandardItem("一段相当长的资金来源说明文字"), new QStandardItem("2")});
        DataGrid grid;
        grid.resize(800, 300);
        grid.setModel(&model);
        // The grid is never shown, so these widths come from setModel alone.
        verifyCellsWhole(grid);
        // The column is wider than its longest text by more than 5 pixels, which leaves room for
        // the cell's margins.
        QVERIFY(grid.columnWidth(0) > grid.fontMetrics().horizontalAdvance("一段相当长的资金来源说明文字") + 5);

        // Rows that arrive later widen their column; a bold sorted title still fits.
        model.appendRow({new QStandardItem("再长一些的一段资金来源说明文字，还要更长"), new QStandardItem("12345678901.25")});
        verifyCellsWhole(grid);
        // Sorting makes title 1 bold and coloured, which widens it; after fitColumns the bold
        // title must still fit.
        grid.sortByTitle(1);
        grid.fitColumns();
        verifyCellsWhole(grid);
    }

    // A long page fits what is shown at once and widens for the rows that scrolling brings into view.
    void scrolledRowsWidenTheirColumn()
    {
        QStandardItemModel model(0, 1);
        model.setHorizontalHeaderLabels({"类型"});
        for (int row = 0; row < 300; ++row)
            model.appendRow(new QStandardItem(row == 280 ? "一段相当长的资金来源说明文字，在最后几行" : "短"));
        QWidget window;
        auto* grid = new DataGrid(&window);
        grid->resize(400, 200);
        grid->setModel(&model);
        // The focus, which fits every loaded row, stays elsewhere.
        auto* elsewhere = new QLineEdit(&window);
        elsewhere->move(0, 220);
        elsewhere->setFocus();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int wide = grid->fontMetrics().horizontalAdvance(model.item(280)->text());
        // Before scrolling, the column fits only the rows in view, so it is narrower than row
        // 280's text.
        QVERIFY(grid->columnWidth(0) < wide);
        QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0);
        // Scrolling until row 280 is in view widens the column to that text.
        grid->verticalScrollBar()->setValue(277);
        QTRY_VERIFY(grid->columnWidth(0) > wide);
    }

    void numberFieldFiltersKeys()
    {
        ui::NumberField field;
        // Letters and the minus sign are dropped, while digits and the point are kept: a1b.2x-
        // becomes 1.2.
        QTest::keyClicks(&field, "a1b.2x-");
        QCOMPARE(field.text(), QString("1.2"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QString("1."));
        // A second point still gets through; the check before use catches it.
        QTest::keyClicks(&field, ".3");
        QCOMPARE(field.text(), QString("1..3"));
        // number() refuses 1..3, so the key filter alone does not make a valid number.
        QVERIFY(!field.number());
    }

    void numberFieldReadsOnlyNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "1500" << true << 1500.0;
        QTest::newRow("fraction") << "0.3" << true << 0.3;
        // A missing whole part or fraction part is allowed on either side of a single point.
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "7." << true << 7.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        // Empty text is no number either, so requireNumber throws for it.
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void numberFieldReadsOnlyNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        ui::NumberField field;
        field.setAccessibleName("金额");
        field.setText(text);
        // number() is empty for exactly the invalid rows, and for those same texts requireNumber
        // throws db::InputError.
        QCOMPARE(field.number().has_value(), valid);
        if (valid)
            QCOMPARE(field.requireNumber(), value);
        else
            QVERIFY_THROWS_EXCEPTION(db::InputError, field.requireNumber());
    }

    void dateFieldTakesDigitsAndDashes()
    {
        ui::DateTextField field;
        QTest::keyClicks(&field, "2026y-06/15");
        // y and / are dropped while typing: 2026y-06/15 becomes 2026-0615.
        QCOMPARE(field.text(), QString("2026-0615"));
        // The short form a window fills in can be corrected by hand.
        field.setText(db::shortDate(QDate(2026, 12, 13)));
        QTest::keyClick(&field, Qt::Key_End);
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClicks(&field, "4/");
        QCOMPARE(field.text(), QString("2026/12/14"));
    }

    void datePickerDropsACalendar()
    {
        QWidget parent;
        // makeDatePicker parents the picker to the given widget and turns on its calendar popup.
        QDateEdit* picker = ui::makeDatePicker(&parent);
        QCOMPARE(picker->parent(), &parent);
        QVERIFY(picker->calendarPopup());
        picker->setDate(QDate(2026, 6, 15));
        // Under the default Chinese locale the date shows as year/month/day without zero padding.
        QCOMPARE(picker->text(), QString("2026/6/15"));
    }

    // Under a locale whose short form has a two-digit year the picker still shows and keeps the
    // whole year.
    void datePickerKeepsTheCentury()
    {
        // The picker takes its format from the locale at creation: the default is restored right
        // away, yet the picker keeps the US form.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDateEdit* picker = ui::makeDatePicker();
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // Made without a parent, so the test owns the picker.
        std::unique_ptr<QDateEdit> owner(picker);
        picker->setDate(QDate(2026, 12, 13));
        QCOMPARE(picker->text(), QString("12/13/2026"));
        // Setting 1999 first makes sure the date checked below comes from the typed text.
        picker->setDate(QDate(1999, 1, 2));
        picker->findChild<QLineEdit*>()->setText("12/13/2026");
        QTest::keyClick(picker, Qt::Key_Enter);
        QCOMPARE(picker->date(), QDate(2026, 12, 13));
    }

    void pickListRefillsWithoutTypingOrDoubles()
    {
        ui::PickList list(ui::PickList::Keys::BackspaceOnly);
        // The repeated 办公室 is kept once, leaving three entries.
        list.refill({"办公室", "财务部", "办公室", "运营部"});
        QCOMPARE(list.count(), 3);
        list.setCurrentIndex(1);
        // With Keys::BackspaceOnly a typed letter changes nothing.
        QTest::keyClicks(&list, "y");
        QCOMPARE(list.text(), QString("财务部"));
        // The shown entry survives a refill that still holds it, and goes when it does not.
        list.refill({"运营部", "财务部"});
        QCOMPARE(list.text(), QString("财务部"));
        // Once a refill no longer holds 财务部, the list shows nothing rather than another entry.
        list.refill({"运营部"});
        QCOMPARE(list.text(), QString());
        list.setCurrentIndex(0);
        // Backspace clears the choice, leaving no current index.
        QTest::keyClick(&list, Qt::Key_Backspace);
        QCOMPARE(list.currentIndex(), -1);
    }

    void pickListWorksWithTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void pickListWorksWithTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QWidget window;
        auto* list = new ui::PickList(ui::PickList::Keys::None, &window);
        list->refill({"办公室", "财务部", "运营部"});
        list->setCurrentIndex(0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->setFocus();

        // Arrows step through the entries; letters pick nothing.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->text(), QString("财务部"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->text(), QString("办公室"));
        QTest::keyClicks(list, "yc");
        QCOMPARE(list->text(), QString("办公室"));

        // The list opens from the keyboard, Down and Enter choose in it, letters still pick nothing.
        QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(list->view()->isVisible());
        // A letter in the open popup moves nothing. Two Downs from 办公室 reach 运营部, and Return
        // closes the popup with it chosen.
        QTest::keyClicks(list->view(), "y");
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!list->view()->isVisible());
        QCOMPARE(list->text(), QString("运营部"));
    }

    // Showing a window reads none of its lists: the list holding the window's first focus is entered
    // (and refilled) when the user first steps through or opens it; a list the window works with
    // as it opens is entered at once.
    void pickListsAreEnteredWhenUsedNotWhenShown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Down steps") << int(Qt::Key_Down) << QString("甲");
        // F4 opens the popup without choosing, so nothing is shown after Escape. Down steps onto
        // 甲, the first entry of the refill.
        QTest::newRow("F4 opens") << int(Qt::Key_F4) << QString();
    }
    void pickListsAreEnteredWhenUsedNotWhenShown()
    {
        QFETCH(int, key);
        QFETCH(QString, shown);
        QWidget window;
        auto* first = new ui::PickList(ui::PickList::Keys::None, &window);
        auto* second = new ui::PickList(ui::PickList::Keys::None, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        int firstEntered = 0;
        int secondEntered = 0;
        connect(first, &ui::PickList::entered, first, [&] {
            ++firstEntered;
            first->refill({"甲", "乙"});
        });
        connect(second, &ui::PickList::entered, second, [&] { ++secondEntered; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus starts in first, yet showing the window does not count as entering it, so the
        // list is still empty.
        QCOMPARE(QApplication::focusWidget(), first);
        QCOMPARE(firstEntered, 0);
        QCOMPARE(first->count(), 0);

        // The first key emits entered, whose handler fills the list before the key acts, so Down
        // lands on 甲.
        QTest::keyClick(first, Qt::Key(key));
        QCOMPARE(firstEntered, 1);
        QCOMPARE(first->count(), 2);
        if (first->view()->isVisible()) {
            QTest::keyClick(first->view(), Qt::Key_Escape);
            QTRY_VERIFY(!first->view()->isVisible());
        }
        QCOMPARE(first->text(), shown);
        // Stepping on, or coming back from the popup, is not entering again.
        QTest::keyClick(first, Qt::Key_Up);
        QCOMPARE(firstEntered, 1);

        // Tabbing into second enters it, and Backtab back into first enters first again, since the
        // focus came from another control.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(secondEntered, 1);
        QTest::keyClick(second, Qt::Key_Backtab);
        QCOMPARE(firstEntered, 2);

        // The window goes (closed, or another in front) with the focus in the list and comes back,
        // as the window system reports it: the list is read when next used, whatever its window
        // did to it meanwhile.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // Focus lost and regained because the window deactivated is not entering. Meanwhile the
        // window cuts the list to one entry; the next Down enters again, and the handler's refill
        // brings back two entries.
        QApplication::sendEvent(first, &away);
        first->refill({"甲"});
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(first, &back);
        QCOMPARE(firstEntered, 2);
        QTest::keyClick(first, Qt::Key_Down);
        QCOMPARE(firstEntered, 3);
        QCOMPARE(first->count(), 2);
        // Turning the wheel over a list is using it.
        QWheelEvent wheel(QPointF(5, 5), second->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // second does not have the focus here, yet a wheel event over it enters it.
        QApplication::sendEvent(second, &wheel);
        QCOMPARE(secondEntered, 2);

        QWidget login;
        auto* accountSets = new ui::PickList(ui::PickList::Keys::None, &login);
        // With this set, the list is entered once as its window is first activated, before any
        // use.
        accountSets->setEnteredAsWindowOpens(true);
        int accountSetsEntered = 0;
        connect(accountSets, &ui::PickList::entered, accountSets, [&] { ++accountSetsEntered; });
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QCOMPARE(accountSetsEntered, 1);
    }

    // Qt's own texts (dialog buttons, context menus) are Chinese whatever the machine is set to.
    void qtSpeaksChinese()
    {
        // speakChinese changes the default locale, so the test puts back the one set in
        // initTestCase for the tests that follow.
        const QLocale before;
        QVERIFY(ui::speakChinese(*QCoreApplication::instance()));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QLocale::setDefault(before);
        // The standard button texts come from Qt's own translated texts, so their Chinese wording
        // shows that speakChinese reached Qt itself.
        QMessageBox box(QMessageBox::Question, "你确定？", "确定吗？", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("取消"));
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        // Only the paste entry is checked; the menu's other entries and their order are left open.
        QVERIFY2(texts.join(' ').contains("粘贴"), qPrintable(texts.join(' ')));
    }

    void actionRunnerShowsRefusalsAndFailures()
    {
        ui::testing::RecordingMessages messages;
        // The DbError below must show an error box, which would otherwise fail the test.
        messages.expectErrors(true);
        QVERIFY(ui::runAction(messages, nullptr, [] {}));
        // An InputError is a refusal, shown as an information box with its text. A DbError becomes
        // an error box. The action that throws nothing shows nothing, so there are two boxes in
        // all.
        QVERIFY(!ui::runAction(messages, nullptr, [] { throw db::InputError("太长了"); }));
        QVERIFY(!ui::runAction(messages, nullptr, [] { throw db::DbError("连接已断开"); }));
        QCOMPARE(messages.shown().size(), 2);
        QCOMPARE(messages.shown().at(0).kind, ui::testing::RecordingMessages::Kind::Information);
        QCOMPARE(messages.shown().at(0).text, QString("太长了"));
        QCOMPARE(messages.shown().at(1).kind, ui::testing::RecordingMessages::Kind::Error);
        QCOMPARE(messages.shown().at(1).text, QString("连接已断开"));
    }

    void gridsAreNamedByTheirGroup()
    {
        QWidget window;
        auto* group = new QGroupBox(QStringLiteral("资金明细"), &window);
        auto* inner = new QWidget(group);
        // This grid sits in a plain widget inside the group, and still takes its name from the
        // group box above it.
        auto* grid = new DataGrid(inner);
        auto* named = new DataGrid(group);
        // A name set by hand wins over the group's title.
        named->setAccessibleName(QStringLiteral("历史总入库信息"));
        auto* loose = new DataGrid(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(group);
        layout->addWidget(loose);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto heard = [](QWidget* widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        QCOMPARE(heard(grid), QString("资金明细"));
        QCOMPARE(heard(named), QString("历史总入库信息"));
        // A grid outside any group gets no name.
        QCOMPARE(heard(loose), QString());
    }

    void realBoxesCarryTheProgramTitle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // kind selects the method called below: 0 information, 1 warning, 2 error, 3 a question.
        QTest::newRow("information") << 0 << QString() << ui::applicationTitle();
        QTest::newRow("information with its title") << 0 << QStringLiteral("退出？") << QStringLiteral("退出？");
        QTest::newRow("warning") << 1 << QString() << ui::applicationTitle();
        QTest::newRow("error") << 2 << QString() << ui::applicationTitle();
        // A question without a title of its own gets the default question title 你确定？, not the
        // program title.
        QTest::newRow("question") << 3 << QString() << QStringLiteral("你确定？");
    }
    void realBoxesCarryTheProgramTitle()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        // No application display name is set, as in the program: Qt would add it to every title.
        QVERIFY(QGuiApplication::applicationDisplayName() != ui::applicationTitle());
        QString seen;
        QTimer answer;
        // The boxes are modal and wait for the user. This timer, firing every 10 ms, reads the
        // active box's title and rejects the box, which ends the call.
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->windowTitle();
                box->reject();
            }
        });
        answer.start(10);
        ui::QtMessages messages;
        switch (kind) {
        case 0:
            messages.information(nullptr, QStringLiteral("更换背景成功！"), title);
            break;
        case 1:
            messages.warning(nullptr, QStringLiteral("注意"), title);
            break;
        case 2:
            messages.error(nullptr, QStringLiteral("连接已断开"));
            break;
        default:
            messages.askOkCancel(nullptr, QStringLiteral("确定删除吗？"));
        }
        QCOMPARE(seen, expected);
    }

    void valuesDisplayInTheirGeneralForm_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dateColumn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole float") << QVariant(1500.0) << false << "1500";
        QTest::newRow("negative fraction") << QVariant(-0.3) << false << "-0.3";
        // In double arithmetic 0.1 + 0.2 is not exactly 0.3; the general form shows it as 0.3.
        QTest::newRow("sum noise") << QVariant(0.1 + 0.2) << false << "0.3";
        QTest::newRow("date text") << QVariant("2026-06-15") << true << "2026/6/15";
        // A moment's seconds are dropped.
        QTest::newRow("moment text") << QVariant("2026-06-15 08:05:00") << true << "2026/6/15 08:05";
        // A QDateTime at midnight shows only its date, even outside a date column.
        QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2026, 1, 2), QTime())) << false << "2026/1/2";
        // Trailing spaces are trimmed.
        QTest::newRow("padded text") << QVariant("种子  ") << false << "种子";
        // A null value shows as empty text.
        QTest::newRow("null") << QVariant() << true << "";
    }
    void valuesDisplayInTheirGeneralForm()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, dateColumn);
        QFETCH(QString, shown);
        QCOMPARE(ui::displayText(value, dateColumn), shown);
    }

    // The program's file dialogs speak its language whatever the system's: titles, a folder's
    // type, a file's type and size and the time it changed, as views and screen readers read them.
    void fileDialogsShowChineseColumns()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("子目录"));
        QFile file(QDir(folder.path()).filePath("报表.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 2048 bytes, which the dialog shows as 2 kB.
        file.write(QByteArray(2048, 'x'));
        file.close();
        // setFileTime works on an open file, hence the second open.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 6, 15), QTime(9, 30)), QFileDevice::FileModificationTime));
        file.close();

        QStringList fileRow;
        QStringList folderRow;
        QStringList titles;
        Qt::WindowFlags flags;
        // askOpenFile waits inside its own event loop. This zero-delay timer runs within that
        // loop, finds the dialog as the active modal widget, reads its model and rejects it, so
        // askOpenFile returns an empty string.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            flags = dialog->windowFlags();
            QAbstractItemModel* shown = dialog->proxyModel();
            auto* files = dialog->findChild<QFileSystemModel*>();
            if (shown && files) {
                // The file system model fills in the background, so this waits until both entries
                // of the folder are listed.
                QTRY_VERIFY(files->rowCount(files->index(folder.path())) == 2);
                auto row = [&](const QString& name) {
                    QStringList cells;
                    const QModelIndex source = files->index(QDir(folder.path()).filePath(name));
                    // Columns 1 to 3 are size, type and date modified. Each source index is mapped
                    // through the dialog's proxy model before it is read.
                    for (int column = 1; column < 4; ++column)
                        cells << shown->data(dialog->proxyModel()->mapFromSource(source.siblingAtColumn(column))).toString();
                    return cells;
                };
                fileRow = row("报表.pdf");
                // A folder has no size, so its row drops that cell and starts at its type.
                folderRow = row("子目录").mid(1);
                for (int column = 0; column < 4; ++column)
                    titles << shown->headerData(column, Qt::Horizontal).toString();
            }
            dialog->reject();
        });
        QWidget parent;
        QCOMPARE(ui::askOpenFile(&parent, "打开", folder.path(), "所有文件 (*)"), QString());
        // The dialog is kept above other windows.
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(titles, (QStringList{"名称", "大小", "类型", "修改日期"}));
        QCOMPARE(fileRow, (QStringList{"2 kB", "PDF 文件", "2026-06-15 09:30"}));
        QCOMPARE(folderRow.value(0), QString("文件夹"));
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
