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
    quint16 port = 0;
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port = server.serverPort();
        m_ready.release();
        QList<QTcpSocket*> held;
        while (!isInterruptionRequested()) {
            if (server.waitForNewConnection(50))
                held << server.nextPendingConnection();
        }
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
        const QStringList names = core::listAccountSets(location);
        const qint64 elapsed = timer.elapsed();
        silent.requestInterruption();
        silent.wait();

        QVERIFY(names.isEmpty());
        QVERIFY2(elapsed < 9000, qPrintable(QString::number(elapsed)));
    }

    void refusedPortGivesAnEmptyList()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();

        db::ServerLocation location;
        location.backend = db::Backend::Postgresql;
        location.host = "127.0.0.1";
        location.port = port;
        QVERIFY(core::listAccountSets(location).isEmpty());
        QVERIFY_THROWS_EXCEPTION(db::DbError, core::openAccountSet(location, "种植业_测试"));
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
        QVERIFY(!QFile::exists(dir.filePath("not-made-yet/种植业_测试.db")));
    }
};

QTEST_GUILESS_MAIN(TestUnreachableServer)
#include "tst_unreachableserver.moc"
