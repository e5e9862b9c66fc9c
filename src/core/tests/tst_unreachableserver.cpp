/*
 * Checks that listing and opening account sets fail quickly, and with a stated reason, when no
 * database answers. The cases are a server that accepts and never replies, a closed port, a wrong
 * password and a missing SQLite data folder. listAccountSets gives an empty list in these cases,
 * openAccountSet throws DbError, and readAccountSets throws a DbError whose message the tests
 * inspect.
 */
#include "core/accountsets.h"
#include "db/dberror.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace cropdesk;

// A server that accepts connections and never answers, like a hung machine.
class SilentServer : public QThread
{
public:
    // Written by run() before the semaphore is released; readers must call waitReady() first so
    // the port is set when they read it.
    quint16 port = 0;
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port = server.serverPort();
        m_ready.release();
        QList<QTcpSocket*> held;
        // Waiting in 50 ms steps lets requestInterruption() end the loop soon after it is called.
        // Accepted sockets are held open and never read, so the client keeps waiting for a reply.
        while (!isInterruptionRequested()) {
            if (server.waitForNewConnection(50))
                held << server.nextPendingConnection();
        }
        // The held sockets are freed on the thread that accepted them, after the loop ends.
        qDeleteAll(held);
    }
    void waitReady() { m_ready.acquire(); }

private:
    QSemaphore m_ready;
};

class TestUnreachableServer : public QObject
{
    Q_OBJECT

private slots:
    void silentServerGivesAnEmptyListWithinTheTimeOut()
    {
        SilentServer silent;
        silent.start();
        silent.waitReady();

        db::ServerLocation location;
        location.backend = db::Backend::Postgresql;
        location.host = "127.0.0.1";
        location.port = silent.port;
        location.user = "nobody";

        QElapsedTimer timer;
        timer.start();
        // Timed from just before the call to just after it. The interruption comes only
        // afterwards, so the silent server is still holding the connection for the whole call.
        const QStringList names = core::listAccountSets(location);
        const qint64 elapsed = timer.elapsed();
        silent.requestInterruption();
        silent.wait();

        QVERIFY(names.isEmpty());
        // The list must come back empty in under 9000 ms.
        QVERIFY2(elapsed < 9000, qPrintable(QString::number(elapsed)));
    }

    void refusedPortGivesAnEmptyList()
    {
        QTcpServer probe;
        // Listening on port 0 picks a free port, and closing it straight away leaves a port with
        // nothing behind it.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();

        db::ServerLocation location;
        location.backend = db::Backend::Postgresql;
        location.host = "127.0.0.1";
        location.port = port;
        QVERIFY(core::listAccountSets(location).isEmpty());
        // openAccountSet throws on that port.
        QVERIFY_THROWS_EXCEPTION(db::DbError, core::openAccountSet(location, "种植业_测试"));
    }

    // `cropdesk --list` says why it lists nothing.
    void listingSaysWhy_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing on the port") << "refused port" << "服务器拒绝连接，此端口上没有数据库服务";
        QTest::newRow("wrong password") << "wrong password" << "登录名或密码不正确";
        QTest::newRow("no data folder") << "no folder" << "不存在，请检查hjpz.ini中的数据目录！";
    }
    void listingSaysWhy()
    {
        QFETCH(QString, store);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        db::ServerLocation location;
        location.backend = db::Backend::Postgresql;
        location.host = "127.0.0.1";
        if (store == "refused port") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            location.port = probe.serverPort();
            probe.close();
        } else if (store == "wrong password") {
            // The test server of the data tests, with a password it does not take.
            if (qEnvironmentVariable("CROPDESK_PG_HOST").isEmpty())
                QSKIP("no PostgreSQL test server (. /tmp/cropdesk-pg/env)");
            location.host = qEnvironmentVariable("CROPDESK_PG_HOST");
            location.port = qEnvironmentVariableIntValue("CROPDESK_PG_PORT");
            location.user = qEnvironmentVariable("CROPDESK_PG_USER");
            // The "not-" prefix keeps the password from matching the right one.
            location.password = "not-" + qEnvironmentVariable("CROPDESK_PG_PASSWORD");
        } else {
            location.backend = db::Backend::Sqlite;
            location.dataFolder = dir.filePath("not-made-yet");
        }
        QString message;
        try {
            core::readAccountSets(location);
        } catch (const db::DbError& failure) {
            message = failure.message();
        }
        QVERIFY2(message.contains(reason), qPrintable(message));
        // PostgreSQL failures must begin with the host and port in the stated form. SQLite
        // messages are checked only for the reason.
        if (location.backend == db::Backend::Postgresql)
            QVERIFY2(message.startsWith(QStringLiteral("无法连接数据库服务器 %1:%2：").arg(location.host).arg(location.port)),
                     qPrintable(message));
    }

    void missingDataFolderGivesAnEmptyList()
    {
        QTemporaryDir dir;
        db::ServerLocation location;
        location.backend = db::Backend::Sqlite;
        location.dataFolder = dir.filePath("not-made-yet");
        QVERIFY(core::listAccountSets(location).isEmpty());
        // Opening an account set that is not there fails instead of making an empty one.
        QVERIFY_THROWS_EXCEPTION(db::DbError, core::openAccountSet(location, "种植业_测试"));
        // The failed open must leave no database file behind.
        QVERIFY(!QFile::exists(dir.filePath("not-made-yet/种植业_测试.db")));
    }
};

QTEST_GUILESS_MAIN(TestUnreachableServer)
#include "tst_unreachableserver.moc"
