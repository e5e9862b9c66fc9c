/*
 * Tests ui::BackgroundRead against a scratch account set whose zj table holds one row. Each read
 * runs on another thread with a connection of its own. Of several requests to one reader, only the
 * newest is run and shown. A dropped request, or one whose owner is deleted, shows nothing. A
 * failing read reaches the failure callback, and later requests still run. Every check comes after
 * ui::BackgroundRead::settle(), which lets queued reads finish and deliver their results.
 */
#include "db/connection.h"
#include "db/query.h"
#include "testbackend.h"
#include "ui/backgroundread.h"

#include <QThread>
#include <QtTest>
#include <atomic>

using namespace cropdesk;

class TestBackgroundRead : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }

    // Builds a read that counts how often it ran, so a test can tell a request that was skipped
    // from one that ran but whose result was not shown. The lambda holds runs by reference, so
    // each test's counter must live until settle() returns.
    static std::function<int(db::Connection&)> countLedger(std::atomic<int>& runs)
    {
        return [&runs](db::Connection& own) {
            ++runs;
            return db::scalar(own, "SELECT count(*) FROM zj").toInt();
        };
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        // Every count below starts from this single ledger row.
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES ('其它', 5, '2026-06-15')");
    }
    void cleanupTestCase() { m_set.reset(); }

    void readsOffTheInterfaceThreadOnItsOwnConnection()
    {
        QObject owner;
        QStringList failures;
        ui::BackgroundRead read(&owner, [&](const QString& message) { failures << message; });
        QThread* ranOn = nullptr;
        const db::Connection* ranWith = nullptr;
        int shown = -1;
        read.request<int>(
            c(),
            [&](db::Connection& own) {
                // Recorded inside the read so the test can compare them afterwards with its own
                // thread and its own connection.
                ranOn = QThread::currentThread();
                ranWith = &own;
                return db::scalar(own, "SELECT count(*) FROM zj").toInt();
            },
            [&](const int& count) { shown = count; });
        // pending() is true from request() until the result has been handed to the show callback.
        QVERIFY(read.pending());
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(shown, 1);
        QVERIFY(!read.pending());
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        // The read was given a connection other than the one passed to request().
        QVERIFY(ranWith != &c());
        QCOMPARE(failures, QStringList());
    }

    void onlyTheNewestRequestIsRunAndShown()
    {
        std::atomic<int> runs{0};
        QList<int> shown;
        ui::BackgroundRead read(nullptr, {});
        {
            // While held is alive the worker starts neither request, so both are queued before
            // either can run.
            const auto held = ui::BackgroundRead::holdWorker();
            read.request<int>(c(), countLedger(runs), [&](const int& count) { shown << count; });
            // The row added between the two requests makes the count 2. The value 200 can only
            // come from the second callback (count × 100), which proves the newest request ran
            // after the insert and the first never ran.
            db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES ('其它', 6, '2026-06-15')");
            read.request<int>(c(), countLedger(runs), [&](const int& count) { shown << count * 100; });
        }
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(shown, QList<int>({200}));
        QCOMPARE(runs.load(), 1);
        // Puts zj back to the single row that the other tests count on.
        db::execute(c(), "DELETE FROM zj WHERE 金额 = 6");
    }

    void aDroppedOrOrphanedRequestShowsNothing()
    {
        std::atomic<int> runs{0};
        int shown = 0;
        ui::BackgroundRead dropped(nullptr, {});
        auto* owner = new QObject;
        // owner stands for a window. It is deleted below while orphaned's request is still held
        // back.
        auto* orphaned = new ui::BackgroundRead(owner, {});
        {
            const auto held = ui::BackgroundRead::holdWorker();
            dropped.request<int>(c(), countLedger(runs), [&](const int&) { ++shown; });
            // drop() withdraws the queued request at once: pending() goes false before the worker
            // ever sees it.
            dropped.drop();
            QVERIFY(!dropped.pending());
            orphaned->request<int>(c(), countLedger(runs), [&](const int&) { ++shown; });
            delete owner; // the window closed for good before its figure came
        }
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(shown, 0);
        QCOMPARE(runs.load(), 1); // the orphan still ran: it was the newest of its own
    }

    void aFailedReadEndsInItsMessage()
    {
        QStringList failures;
        bool shown = false;
        ui::BackgroundRead read(nullptr, [&](const QString& message) { failures << message; });
        // The missing table makes db::scalar fail inside the worker, and the message passed to the
        // failure callback names that table.
        read.request<int>(
            c(),
            [](db::Connection& own) { return db::scalar(own, "SELECT count(*) FROM no_such_table").toInt(); },
            [&](const int&) { shown = true; });
        QVERIFY(ui::BackgroundRead::settle());
        QVERIFY(!shown);
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains("no_such_table"), qPrintable(failures.first()));
        QVERIFY(!read.pending());

        // The worker goes on after a failure.
        int count = -1;
        // The same reader is used again after its failure: the count still arrives.
        read.request<int>(
            c(), [](db::Connection& own) { return db::scalar(own, "SELECT count(*) FROM zj").toInt(); },
            [&](const int& value) { count = value; });
        QVERIFY(ui::BackgroundRead::settle());
        QCOMPARE(count, 1);
    }
};

QTEST_MAIN(TestBackgroundRead)
#include "tst_backgroundread.moc"
