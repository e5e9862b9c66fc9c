#include "core/accountsets.h"
#include "core/hjpzconfig.h"
#include "db/dialect.h"
#include "db/query.h"
#include "testbackend.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;

class TestEnvsetup : public QObject
{
    Q_OBJECT

    struct Run
    {
        int exitCode;
        QString out;
        QString err;
    };

    Run envsetup(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!m_location.password.isEmpty())
            environment.insert("PGPASSWORD", m_location.password);
        process.setProcessEnvironment(environment);
        process.start(ENVSETUP_PATH, arguments);
        if (!process.waitForFinished(60000))
            return {-1, {}, {}};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(process.readAllStandardError()).trimmed()};
    }

    QStringList backendArguments() const
    {
        QStringList arguments{"--init", "--folder", m_dir.path()};
        if (m_location.backend == db::Backend::Postgresql)
            arguments << "--backend" << "postgresql" << "--host" << m_location.host << "--port"
                      << QString::number(m_location.port) << "--user" << m_location.user;
        return arguments;
    }

    void dropInitialSet()
    {
        const db::ServerLocation location =
            core::HjpzConfig::read(m_dir.filePath("hjpz.ini")).location(m_dir.path());
        db::ServerLocation withPassword = location;
        withPassword.password = m_location.password;
        db::Dialect::of(location.backend).dropDatabase(withPassword, "种植业_测试");
    }

    QTemporaryDir m_dir;
    db::ServerLocation m_location;

private slots:
    void initTestCase() { m_location = testing::locationUnderTest(); }

    void initWritesTheConfigurationAndCreatesTheFirstAccountSet()
    {
        if (m_location.backend == db::Backend::Postgresql)
            db::Dialect::of(m_location.backend).dropDatabase(m_location, "种植业_测试");

        const Run first = envsetup(backendArguments());
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out, QString("成功创建新帐套：种植业_测试！初始用户'系统管理员'密码为'1'"));

        const core::HjpzConfig config = core::HjpzConfig::read(m_dir.filePath("hjpz.ini"));
        QVERIFY(config.isPresent());
        QVERIFY(config.serverName.endsWith("\\HOME"));
        QCOMPARE(config.backend, m_location.backend);
        db::ServerLocation location = config.location(m_dir.path());
        location.password = m_location.password;
        if (m_location.backend == db::Backend::Sqlite)
            QCOMPARE(location.dataFolder, m_dir.filePath("data"));
        QVERIFY(core::listAccountSets(location).contains("种植业_测试"));
        {
            db::Connection connection = core::openAccountSet(location, "种植业_测试");
            QCOMPARE(db::scalar(connection, "SELECT count(*) FROM rylx").toInt(), 6);
        }

        // A second run rewrites hjpz.ini but fails at the creation, and says why.
        const Run second = envsetup(backendArguments());
        QVERIFY(second.exitCode != 0);
        QCOMPARE(second.err, QString("要增加的帐套已经存在，请重新输入'帐套名称'！"));
        QVERIFY(second.out.isEmpty());

        dropInitialSet();
    }

    void withoutInitItShowsHowToUseIt()
    {
        const Run run = envsetup({"--folder", m_dir.path()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("--init"));
    }

    void unreachableServerFailsWithTheDriversMessage()
    {
        QTemporaryDir dir;
        const Run run = envsetup({"--init", "--folder", dir.path(), "--backend", "postgresql", "--host",
                                  "127.0.0.1", "--port", "1", "--user", "nobody"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(QFile::exists(dir.filePath("hjpz.ini")));
    }
};

QTEST_GUILESS_MAIN(TestEnvsetup)
#include "tst_envsetup.moc"
