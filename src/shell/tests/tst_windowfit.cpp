/*
 * Opens each registered window except the main one on each of two offscreen screens and checks
 * that its frame fits. main writes a screen layout for Qt's offscreen platform before QApplication
 * exists, and initTestCase confirms the screen count and sizes. Each row builds a fresh registry
 * on its own connection to a shared scratch account set, with a session holding all six permission
 * flags, and logs the main window in on the target screen. It then shows the window under test and
 * checks three things: the frame's size against the available area less margins, that the frame
 * lies wholly within the screen under its centre, and that no message box appeared.
 */
#include "core/session.h"
#include "shell/tmanin.h"
#include "shell/windowregistry.h"
#include "testbackend.h"
#include "ui/testing/recordingmessages.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;

// Every window is whole on the office screens, a 1366×768 laptop and a 1280×1024 monitor: its
// frame inside the screen less a task bar, so every control can be reached.
class TestWindowFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        // One scratch account set lives for the whole run. Each row opens another connection to
        // it, and cleanupTestCase drops it after the last row.
        m_set = std::make_unique<testing::ScratchAccountSet>();
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::screens().at(0)->size(), QSize(1366, 768));
        QCOMPARE(QGuiApplication::screens().at(1)->size(), QSize(1280, 1024));
    }
    void cleanupTestCase() { m_set.reset(); }

    void windowsFitTheScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("window");
        core::Session session;
        ui::testing::RecordingMessages messages;
        // The data function needs only the window names, so it builds the windows without a
        // connection or a program folder.
        ui::AppContext context{session, messages, QString(), testing::configUnderTest(), {}};
        shell::WindowRegistry windows(context);
        windows.createAll();
        for (int screen : {0, 1}) {
            for (const QString& name : windows.creationOrder()) {
                // The main window gets no row of its own; each row shows it maximized as the
                // backdrop for the window under test.
                if (name != "Tmanin")
                    QTest::addRow("%s %s", screen == 0 ? "1366x768" : "1280x1024", qPrintable(name)) << screen << name;
            }
        }
    }
    void windowsFitTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(QString, window);
        core::Session session;
        ui::testing::RecordingMessages messages;
        QTemporaryDir folder;
        ui::AppContext context{session, messages, folder.path(), testing::configUnderTest(),
                               [](const QString&) { return true; }};
        shell::WindowRegistry windows(context);
        windows.createAll();
        // The session is filled after the windows are created but before showAfterLogin, which
        // reads the account set, user, department and permissions.
        session.MainConnection = m_set->openAnother();
        session.AccountSet = m_set->name();
        session.CurrentDepartment = "办公室";
        session.CurrentUser = "系统管理员";
        session.permissions = {true, true, true, true, true, true};
        QScreen* target = QGuiApplication::screens().at(screen);
        windows.mainWindow()->setScreen(target);
        // Logging in applies permissions, starts the timers and reads the reminders over the
        // connection, so the window under test sits over a working main window.
        windows.mainWindow()->showAfterLogin();

        QWidget* shown = windows.window(window);
        shown->setScreen(target);
        shown->show();
        QVERIFY(shown->isVisible());
        // Room for a task bar and the title bar and borders a window manager adds.
        const QRect room = target->availableGeometry().adjusted(0, 0, -8, -72);
        const QSize size = shown->frameGeometry().size();
        QVERIFY2(size.width() <= room.width() && size.height() <= room.height(),
                 qPrintable(QString("%1×%2 on %3×%4").arg(size.width()).arg(size.height()).arg(room.width()).arg(room.height())));
        // Over the main window, but whole on a screen.
        const QRect frame = shown->frameGeometry();
        // screenAt returns null when the frame's centre lies on no screen, and that also fails the
        // check.
        const QScreen* on = QGuiApplication::screenAt(frame.center());
        QVERIFY2(on && on->availableGeometry().contains(frame),
                 qPrintable(QString("at %1,%2").arg(frame.x()).arg(frame.y())));
        // On failure, the text of any message the window or login raised is printed.
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.texts().join('\n')));
    }
};

// Two offscreen screens of the sizes above.
int main(int argc, char* argv[])
{
    // The folder and its config file are removed only when main returns, after the tests have run.
    QTemporaryDir folder;
    const QString config = folder.filePath("screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "office", "x": 1366, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    file.close();
    // The variable must be set before QApplication is constructed, because the platform plugin
    // reads it at start-up. The two screens sit side by side, the second starting at x 1366.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
