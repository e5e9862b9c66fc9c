/*
 * Tests a new user's first steps with the keyboard alone. It creates WindowRegistry's windows over
 * a scratch account set and logs in with F4, arrows, Tab and Return. It opens 资金管理 from the menu
 * bar with Alt and the arrows, then books an income in the funds window. It checks both the stored
 * sum and the balance a screen reader hears. Controls are found by their accessible names, and
 * keys go to the focused widget, or to the active window when nothing has focus.
 */
#include "db/query.h"
#include "shell/tdlf.h"
#include "shell/tmanin.h"
#include "shell/windowregistry.h"
#include "testbackend.h"
#include "ui/fields.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>

using namespace cropdesk;
using ui::testing::findControl;

// A new user's first steps with the keyboard alone, checked through what a screen reader is given.
class TestKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

    static QWidget* focused() { return QApplication::focusWidget(); }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, key, modifiers);
    }

    // Tab until the focus reaches the control a screen reader calls `name`.
    static void tabTo(const QString& name)
    {
        // At most 40 Tabs are sent, so a control missing from the tab order fails the check below
        // instead of looping forever.
        for (int i = 0; i < 40 && !(focused() && focused()->accessibleName() == name); ++i)
            press(Qt::Key_Tab);
        QVERIFY2(focused() && focused()->accessibleName() == name, qPrintable(name));
    }

    // Step through the focused pick list with the arrow keys until it shows `value`.
    static void stepTo(const QString& value)
    {
        auto* list = qobject_cast<ui::PickList*>(focused());
        QVERIFY(list);
        const int wanted = list->findText(value);
        QVERIFY2(wanted >= 0, qPrintable(value));
        // With no current entry, the first Down selects one. Down or Up then moves one entry at a
        // time until the wanted index is reached.
        if (list->currentIndex() < 0)
            press(Qt::Key_Down);
        while (list->currentIndex() < wanted)
            press(Qt::Key_Down);
        while (list->currentIndex() > wanted)
            press(Qt::Key_Up);
        QCOMPARE(list->text(), value);
    }

    static QString heard(QWidget* widget)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        // Joins the name and value with a space, as a screen reader announces them. Gives an empty
        // string when the widget has no accessible interface.
        return face ? face->text(QAccessible::Name) + QLatin1Char(' ') + face->text(QAccessible::Value) : QString();
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }

    void logInOpenFundsBookAnIncomeAndHearTheBalance()
    {
        core::Session session;
        ui::testing::RecordingMessages messages;
        const core::HjpzConfig config = testing::configUnderTest();
        // The program starter accepts any name and starts nothing.
        ui::AppContext context{session, messages, QString(), config, [](const QString&) { return true; }};
        shell::WindowRegistry windows(context);
        windows.createAll();
        windows.login()->show();
        windows.login()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(windows.login()));

        // The login window opens in the account-set list; F4 opens it, the arrows choose.
        QTRY_COMPARE(focused() ? focused()->accessibleName() : QString(), QString("请选择帐套:"));
        auto* accountSets = qobject_cast<ui::PickList*>(focused());
        // F4 opens the list's popup. The arrows then move within the popup itself, and Return
        // chooses an entry and closes it.
        press(Qt::Key_F4);
        QTRY_VERIFY(accountSets->view()->isVisible());
        const int wanted = accountSets->findText(m_set->name());
        QVERIFY(wanted >= 0);
        QAbstractItemView* popup = accountSets->view();
        while (popup->currentIndex().row() < wanted)
            QTest::keyClick(popup, Qt::Key_Down);
        while (popup->currentIndex().row() > wanted)
            QTest::keyClick(popup, Qt::Key_Up);
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!accountSets->view()->isVisible());
        QCOMPARE(accountSets->text(), m_set->name());

        tabTo("部      门");
        stepTo("办公室");
        tabTo("人      员");
        stepTo("系统管理员");
        tabTo("密      码");
        QTest::keyClicks(focused(), "1");
        press(Qt::Key_Return);
        shell::Tmanin* main = windows.mainWindow();
        QTRY_VERIFY(main->isVisible());
        // A wrong password or a failed open would show a message, and the recorded texts are
        // printed when this check fails.
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join('\n')));
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));

        // Alt reaches the menu bar; the arrows walk to 资金管理 and Enter opens it.
        QTest::keyClick(main, Qt::Key_Alt);
        QTRY_VERIFY(main->menuBar()->activeAction());
        // Sends up to 30 Right presses across the top-level menus until the active one is 资金管理.
        for (int i = 0; i < 30 && main->menuBar()->activeAction()->text() != "资金管理"; ++i)
            QTest::keyClick(main->menuBar(), Qt::Key_Right);
        QCOMPARE(main->menuBar()->activeAction()->text(), QString("资金管理"));
        QTest::keyClick(main->menuBar(), Qt::Key_Return);
        // The funds window is fetched by its registry name and must be active before Tab can reach
        // its fields.
        QWidget* funds = windows.window("Tcwf");
        QTRY_VERIFY(funds->isVisible());
        funds->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(funds));

        tabTo("收入金额");
        QTest::keyClicks(focused(), "1500");
        tabTo("来源");
        stepTo("产品销售额");
        tabTo("收入备注");
        QTest::keyClicks(focused(), "first");
        tabTo("入账");
        press(Qt::Key_Space);
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join('\n')));
        // The entry is checked in the database too. The sum over zj must be exactly the 1500
        // typed, which holds only if the scratch set starts with no other amounts.
        QCOMPARE(db::scalar(m_set->connection(), "SELECT sum(金额) FROM zj").toDouble(), 1500.0);

        // A screen reader hears the new balance.
        auto* balance = funds->findChild<QLabel*>("balance");
        QVERIFY(balance);
        // It comes once the ledger is summed, off the interface thread.
        QTRY_VERIFY2(heard(balance).contains("1500"), qPrintable(heard(balance)));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
