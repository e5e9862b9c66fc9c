#pragma once

#include "testbackend.h"
#include "ui/appcontext.h"
#include "ui/backgroundread.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>

namespace cropdesk::testing {

// A logged-in session on the test's account set, with messages the test reads and answers.
struct ScreenRun
{
    core::Session session;
    ui::testing::RecordingMessages messages;
    ui::AppContext context;

    explicit ScreenRun(ScratchAccountSet& set)
        : context{session, messages, QString(), configUnderTest(), [](const QString&) { return true; }}
    {
        session.AccountSet = set.name();
        session.CurrentDepartment = QStringLiteral("办公室");
        session.CurrentUser = QStringLiteral("张三");
        session.MainConnection = set.openAnother();
    }

    // Shows `window` and waits until it has the focus, as a window the user opened.
    static bool open(QWidget* window)
    {
        window->show();
        window->activateWindow();
        // Figures over whole tables follow the first page; a user sees them a moment later.
        return QTest::qWaitForWindowActive(window) && ui::BackgroundRead::settle();
    }

    // Moves the focus as a user does, so that enter handlers run. A list is clicked: its popup
    // opens and closes again, as when the user looks at its entries.
    static void focus(QWidget* widget)
    {
        widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        if (auto* list = qobject_cast<ui::PickList*>(widget)) {
            list->showPopup();
            QCoreApplication::processEvents();
            list->hidePopup();
            QCoreApplication::processEvents();
        }
    }

    static void type(QLineEdit* field, const QString& text)
    {
        focus(field);
        field->clear();
        // QTest types Latin-1 only; other characters arrive as key events carrying their text,
        // as an input method delivers them, so the key filters still see each one.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(field, QString(c));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
            QCoreApplication::sendEvent(field, &release);
        }
    }

    static void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(ui::BackgroundRead::settle());
    }

    static void clickRow(ui::DataGrid* grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace cropdesk::testing
