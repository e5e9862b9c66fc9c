/*
 * Runs DataManagement against a scratch account set with recorded messages from ScreenRun. The
 * pickers return m_chosen and record the suggested name, and the ending only counts its calls.
 * Backup files go into one temporary folder shared by all test functions, and restore tests make
 * their backup the first time they need it. Rows each test adds to zj after a backup are deleted
 * at its end, so the next test sees the backed-up content.
 */
#include "accountsets/screens/datamanagement.h"
#include "accountsets/screens/progresswindow.h"
#include "accountsets/tests/accountsetrows.h"
#include "ui/testing/screenrun.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace cropdesk;
using testing::ScreenRun;

class TestDataManagement : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<QWidget> m_main;
    accountsets::DataManagement* m_data = nullptr;
    QTemporaryDir m_folder;
    QString m_suggested;
    QString m_chosen;
    int m_endings = 0;

    db::Connection& c() { return m_set->connection(); }
    void addLedgerRow(const QString& type)
    {
        // The type text tells the rows apart, so a test can delete the ones it added.
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)",
                    {type, 12.5, db::dateValue(QDate(2026, 6, 15))});
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        // Added before any backup, so every backup holds at least this row.
        addLedgerRow("备份前");
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        m_run = std::make_unique<ScreenRun>(*m_set);
        m_main = std::make_unique<QWidget>();
        // DataManagement is a child of m_main, so resetting m_main in cleanup deletes it.
        m_data = new accountsets::DataManagement(m_run->context, m_main.get());
        m_chosen.clear();
        m_endings = 0;
        m_data->setSaveFilePicker([this](const QString& suggested) {
            m_suggested = suggested;
            return m_chosen;
        });
        m_data->setOpenFilePicker([this] { return m_chosen; });
        m_data->setEnding([this] { ++m_endings; });
    }
    void cleanup()
    {
        // m_main goes first because DataManagement holds a reference to m_run's context.
        m_main.reset();
        m_run.reset();
    }

    void backupWritesTheChosenFile()
    {
        // m_chosen is empty here, so the picker acts as a cancel: only the suggested name is
        // recorded and no message follows.
        m_data->backUp();
        QCOMPARE(QFileInfo(m_suggested).fileName(), m_set->name() + "_20260615_093000.db");
        QCOMPARE(m_run->messages.texts(), QStringList{});

        m_chosen = m_folder.filePath("备份.db");
        m_data->backUp();
        QCOMPARE(m_run->messages.texts(), QStringList{"数据库已经成功备份到服务端的相应位置！"});
        QVERIFY(QFileInfo(m_chosen).size() > 0);

        // A folder it cannot write in.
        m_run->messages.clear();
        // A folder the test cannot write in must give the failure message and leave no file
        // behind.
        m_chosen = "/proc/备份.db";
        m_data->backUp();
        QCOMPARE(m_run->messages.texts(), QStringList{"数据库备份失败"});
        QVERIFY(!QFile::exists(m_chosen));
    }

    void restoreAsksThenReplacesTheBookAndEnds_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // the reply; empty: none
        QTest::addColumn<bool>("replaced");
        // Each row gives the answer to the first question, the file picked in the temporary
        // folder, the expected second message, and whether the book should then equal the backup.
        QTest::newRow("cancelled") << false << "备份.db"
                                   << "" << false;
        QTest::newRow("no file chosen") << true << ""
                                        << "" << false;
        // garbage.db is an empty file, and its refusal names the missing table bm.
        QTest::newRow("no backup") << true << "garbage.db"
                                   << "所选文件不是本系统的帐套备份文件，帐套数据没有改动。\n缺少数据表 bm"
                                   << false;
        QTest::newRow("restored") << true << "备份.db"
                                  << "数据库恢复完成,现在重新启动本系统" << true;
    }
    void restoreAsksThenReplacesTheBookAndEnds()
    {
        QFETCH(bool, confirmed);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, replaced);
        const QString backup = m_folder.filePath("备份.db");
        // The backup is made once and reused by the later rows.
        if (!QFile::exists(backup)) {
            m_chosen = backup;
            m_data->backUp();
            m_run->messages.clear();
        }
        const QString garbage = m_folder.filePath("garbage.db");
        if (!QFile::exists(garbage)) {
            QFile other(garbage);
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        const auto backedUp = testing::accountSetRows(c());
        // Added after the backup, so a restored book differs from the current one.
        addLedgerRow("备份后");
        const auto before = testing::accountSetRows(c());

        m_chosen = file.isEmpty() ? QString() : m_folder.filePath(file);
        // The answer is queued for the first question; with false, restore returns after asking
        // it.
        m_run->messages.answer(confirmed);
        m_data->restore();
        const auto& shown = m_run->messages.shown();
        QCOMPARE(shown.first().title, QString("恢复数据库？"));
        QCOMPARE(shown.first().text,
                 QString("请在服务端计算机运行此功能！\n\n请先确认现在没有任何客户端正在使用数据库！\n\n"
                         "请选择你当前帐套的相应备份文件！\n\n是否现在进行恢复？"));
        // A cancel or an empty file choice shows only the first question.
        QCOMPARE(shown.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QCOMPARE(m_run->messages.lastText(), message);
        QCOMPARE(testing::accountSetRows(c()), replaced ? backedUp : before);
        QCOMPARE(m_endings, replaced ? 1 : 0);
        // After a restore the row is already gone; after a refusal this removes it.
        db::execute(c(), "DELETE FROM zj WHERE 类型 = ?", {"备份后"});
    }

    // While the book is replaced no other window takes input: a window whose button writes a row
    // through the program's connection, clicked throughout the run, changes nothing; a refused
    // file gives the windows back.
    void otherWindowsTakeNoInputDuringARestore()
    {
        const QString backup = m_folder.filePath("阻塞.db");
        m_chosen = backup;
        m_data->backUp();
        const auto backedUp = testing::accountSetRows(c());
        m_run->messages.clear();

        QWidget other;
        QPushButton save("保存", &other);
        int saved = 0;
        // The slot writes through the session's main connection, and saved counts how often it
        // ran.
        connect(&save, &QPushButton::clicked, &other, [&] {
            db::execute(m_run->session.MainConnection, "INSERT INTO zj (类型, 金额) VALUES (?, ?)", {"恢复中保存", 1.0});
            ++saved;
        });
        QVERIFY(ScreenRun::open(&other));
        int clicks = 0;
        QTimer clicking;
        // A zero interval fires on every pass of the event loop, including the processEvents in
        // each progress report.
        clicking.setInterval(0);
        connect(&clicking, &QTimer::timeout, &other, [&] {
            ++clicks;
            QTest::mouseClick(&save, Qt::LeftButton);
        });
        clicking.start();
        // The window shows at once, so every progress report lets the clicks run; the guard puts
        // the 300 ms default back.
        accountsets::ProgressWindow::setShowAfter(0);
        const auto showLater = qScopeGuard([] { accountsets::ProgressWindow::setShowAfter(300); });

        m_run->messages.answer(true);
        m_data->restore();
        clicking.stop();
        QCOMPARE(m_run->messages.lastText(), QString("数据库恢复完成,现在重新启动本系统"));
        // clicks > 0 shows that the timer fired during the run, and saved == 0 shows that none of
        // those clicks reached the disabled button.
        QVERIFY(clicks > 0);
        QCOMPARE(saved, 0);
        QCOMPARE(testing::accountSetRows(c()), backedUp);
        QVERIFY(other.isEnabled());

        // Refused: the windows work again.
        m_chosen = m_folder.filePath("nothing.db");
        // nothing.db does not exist, so the restore is refused, and the windows blocked during it
        // must work afterwards.
        m_run->messages.answer(true);
        m_data->restore();
        QVERIFY(other.isEnabled());
        QTest::mouseClick(&save, Qt::LeftButton);
        QCOMPARE(saved, 1);
        db::execute(c(), "DELETE FROM zj WHERE 类型 = ?", {"恢复中保存"});
    }

    // On the server, a restore while another workstation works in the account set needs an
    // explicit yes naming how many others there are.
    void aRestoreWithOthersConnectedNeedsAYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void aRestoreWithOthersConnectedNeedsAYes()
    {
        QFETCH(bool, yes);
        // otherSessions only sees other connections on the PostgreSQL backend.
        if (testing::backendUnderTest() != db::Backend::Postgresql)
            QSKIP("only the server sees the other workstations");
        const QString backup = m_folder.filePath("其他连接.db");
        if (!QFile::exists(backup)) {
            m_chosen = backup;
            m_data->backUp();
        }
        const auto backedUp = testing::accountSetRows(c());
        addLedgerRow("备份后");
        const auto before = testing::accountSetRows(c());
        db::Connection workstation = m_set->openAnother();
        db::execute(workstation, "SET application_name = '另一台工作站'");
        m_run->messages.clear();

        m_chosen = backup;
        m_run->messages.answer(true);
        // The second answer goes to the question about other connections.
        m_run->messages.answer(yes);
        m_data->restore();
        const auto& shown = m_run->messages.shown();
        QVERIFY(shown.size() >= 2);
        // The extra connection opened above is the only other session, so the count reads 1.
        QCOMPARE(shown.at(1).text, QString("还有 1 个其他连接（其他工作站或程序）正在使用本帐套！\n\n"
                                           "恢复将替换它们正在使用的数据，请先让它们退出本系统。\n\n是否仍然进行恢复？"));
        QCOMPARE(testing::accountSetRows(c()), yes ? backedUp : before);
        QCOMPARE(m_endings, yes ? 1 : 0);
        db::execute(c(), "DELETE FROM zj WHERE 类型 = ?", {"备份后"});
    }

    // The program's own file dialogs: above the data windows, modal, and the suggested backup
    // folder made when it is not there yet.
    void fileDialogsOpenOnTop_data()
    {
        QTest::addColumn<bool>("backingUp");
        QTest::addColumn<QString>("title");
        QTest::newRow("backup") << true << "备份当前帐套数据";
        QTest::newRow("restore") << false << "恢复当前帐套数据";
    }
    void fileDialogsOpenOnTop()
    {
        QFETCH(bool, backingUp);
        QFETCH(QString, title);
        QTemporaryDir home;
        // HOME points at a fresh temporary folder, so Documents does not exist yet and the test
        // can see backUp create it.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        const auto homeBack = qScopeGuard([&] { qputenv("HOME", oldHome); });
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(documents.startsWith(home.path()));

        // plain keeps the dialogs its constructor set up, unlike m_data with its test pickers.
        accountsets::DataManagement plain(m_run->context, m_main.get());
        QString seen;
        Qt::WindowFlags flags;
        Qt::WindowModality modality = Qt::NonModal;
        QString folder;
        // The zero-delay shot runs inside the modal dialog's own event loop; it reads the dialog's
        // properties and rejects it, so the picker returns empty. Without an active modal file
        // dialog nothing is recorded, and the comparison of titles fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = dialog->windowTitle();
            flags = dialog->windowFlags();
            modality = dialog->windowModality();
            folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        // This answers the restore's first question; backUp asks nothing and ignores it.
        m_run->messages.answer(true);
        if (backingUp)
            plain.backUp();
        else
            plain.restore();
        QCOMPARE(seen, title);
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(modality, Qt::ApplicationModal);
        if (backingUp) {
            QCOMPARE(folder, documents);
            QVERIFY(QFileInfo(documents).isDir());
        }
    }
};

QTEST_MAIN(TestDataManagement)
#include "tst_datamanagement.moc"
