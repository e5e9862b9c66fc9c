/*
 * Tests the setup tool by running its executable as a separate process against the backend chosen
 * for the test run, then inspecting hjpz.ini, the account sets and the tool's output. One
 * temporary folder receives the configuration for the tests that do not make their own.
 * backendArguments builds --init arguments for either backend from the location set in
 * initTestCase. The cases cover a first and a repeated --init, refusal of unusable existing
 * configurations, a read-only program folder, --upgrade, a missing --init and an unreachable
 * server.
 */
#include "core/accountsets.h"
#include "core/clock.h"
#include "core/hjpzconfig.h"
#include "core/inifile.h"
#include "db/dialect.h"
#include "db/query.h"
#include "schema/versions.h"
#include "testbackend.h"
#include "version1fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace cropdesk;

class TestEnvsetup : public QObject
{
    Q_OBJECT

    struct Run
    {
        // exitCode is -1 when the process did not finish in time. out and err are trimmed, so
        // comparisons ignore trailing newlines.
        int exitCode;
        QString out;
        QString err;
    };

    Run envsetup(const QStringList& arguments, const QString& program = ENVSETUP_PATH,
                 const QProcessEnvironment& extra = {})
    {
        QProcess process;
        // The run starts from the caller's environment so that PATH and similar settings still
        // reach the tool. Entries from extra are inserted last and so override both the system
        // values and PGPASSWORD.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The command line runs on machines without any display.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(name);
        // Per its --user help, the tool takes the PostgreSQL password only from PGPASSWORD or
        // ~/.pgpass, so the test's password is passed this way.
        if (!m_location.password.isEmpty())
            environment.insert("PGPASSWORD", m_location.password);
        for (const QString& name : extra.keys())
            environment.insert(name, extra.value(name));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // A run that does not finish within 60 s returns -1 with empty output, so a test fails on
        // its exit code instead of hanging.
        if (!process.waitForFinished(60000))
            return {-1, {}, {}};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(process.readAllStandardError()).trimmed()};
    }

    QStringList backendArguments() const
    {
        // For SQLite, --init and the folder are enough because the backend defaults to sqlite. For
        // PostgreSQL, the test server's host, port and user are added.
        QStringList arguments{"--init", "--folder", m_dir.path()};
        if (m_location.backend == db::Backend::Postgresql)
            arguments << "--backend" << "postgresql" << "--host" << m_location.host << "--port"
                      << QString::number(m_location.port) << "--user" << m_location.user;
        return arguments;
    }

    void dropInitialSet()
    {
        // The location comes from the written hjpz.ini, so the drop targets the store the tool
        // actually used. The test's own password is added to it before dropping.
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
        // On the shared PostgreSQL server the account set may be left from an earlier run, so it
        // is dropped first. A SQLite set lives in the fresh temporary folder.
        if (m_location.backend == db::Backend::Postgresql)
            db::Dialect::of(m_location.backend).dropDatabase(m_location, "种植业_测试");

        const Run first = envsetup(backendArguments());
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out,
                 QString("成功创建新帐套：种植业_测试！初始用户'系统管理员'密码为'1'\n已写入配置文件 %1")
                     .arg(m_dir.filePath("hjpz.ini")));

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
            // Six rows in rylx show that the creation filled the new account set with its initial
            // data, not just an empty store.
            QCOMPARE(db::scalar(connection, "SELECT count(*) FROM rylx").toInt(), 6);
        }

        // A second run fails at the creation, says why and leaves hjpz.ini as it was.
        QFile file(m_dir.filePath("hjpz.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        file.close();
        const Run second = envsetup(backendArguments());
        QVERIFY(second.exitCode != 0);
        QCOMPARE(second.err, QString("要增加的帐套已经存在，请重新输入'帐套名称'！"));
        QVERIFY(second.out.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written);

        dropInitialSet();
    }

    // Nothing is written and no account set made when the existing hjpz.ini cannot be used: it is
    // held to the main program's rules, and what is wrong in it is named as the program names it.
    void unusableConfigurationIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // or the special file named by `special`
        QTest::addColumn<QString>("special");
        QTest::addColumn<QString>("message"); // %1: the file's path
        // Every row starts from a valid [服务器ip] section with CRLF line ends, so only the row's own
        // flaw can cause the refusal.
        const QByteArray head = "[服务器ip]\r\nip=10.0.0.5\r\n";
        const QByteArray sqlite = head + "[数据库]\r\n类型=SQLite\r\n数据目录=data\r\n";
        QTest::newRow("初始密码 longer than the login takes")
            << sqlite + "初始密码=abcdefg\r\n" << ""
            << "%1 中[数据库]的“初始密码”最多 6 个字符（登录窗口的密码框只能输入 6 个字符），现在是 7 个字符！";
        const QString text = QString::fromUtf8(head);
        // The file is the UTF-16 byte order mark FF FE followed by the text's UTF-16 code units,
        // two bytes each.
        QTest::newRow("UTF-16 file")
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) << ""
            << "无法读取 %1：文件是 UTF-16（Unicode）编码，请另存为 UTF-8 编码";
        QTest::newRow("端口=abc")
            << head + "[数据库]\r\n类型=PostgreSQL\r\n端口=abc\r\n" << ""
            << "%1 中[数据库]的“端口”应为 1 到 65535 之间的数字，现在是“abc”！";
        // A PostgreSQL key is still checked when 类型 is SQLite, so a bad value left over from
        // another store is refused.
        QTest::newRow("端口=abc left from another store")
            << sqlite + "端口=abc\r\n" << ""
            << "%1 中[数据库]的“端口”应为 1 到 65535 之间的数字，现在是“abc”！";
        QTest::newRow("unknown 类型") << head + "[数据库]\r\n类型=Access\r\n" << ""
                                     << "%1 中[数据库]的“类型”只能是 SQLite 或 PostgreSQL，现在是“Access”！";
        QTest::newRow("[自动备份] 时间 25:00")
            << sqlite + "[自动备份]\r\n目录=备份\r\n时间=25:00\r\n" << ""
            << "%1 中[自动备份]的“时间”应为“时:分”（如 22:30），现在是“25:00”！";
        QTest::newRow("[自动备份] without 目录")
            << sqlite + "[自动备份]\r\n时间=22:30\r\n" << ""
            << "%1 中[自动备份]的“目录”为空，请填写存放备份文件的目录！";
        QTest::newRow("[自动备份] 保留份数 1000")
            << sqlite + "[自动备份]\r\n目录=备份\r\n时间=22:30\r\n保留份数=1000\r\n" << ""
            << "%1 中[自动备份]的“保留份数”应为 1 到 999 之间的数字，现在是“1000”！";
        const QString special = "无法读取 %1：这不是普通文件（是命名管道、设备或其他特殊文件），请换成普通的文本文件";
        QTest::newRow("named pipe") << QByteArray() << "fifo" << special;
        QTest::newRow("link to /dev/zero") << QByteArray() << "/dev/zero" << special;
        QTest::newRow("link to /dev/urandom") << QByteArray() << "/dev/urandom" << special;
        QTest::newRow("folder") << QByteArray() << "folder" << "无法读取 %1：这是一个文件夹，不是文件";
        // kMaxBytes semicolons plus the 28-byte head give 1048604 bytes, which is 28 over the
        // 1048576 limit named in the message.
        QTest::newRow("over 1 MB")
            << head + QByteArray(core::IniFile::kMaxBytes, ';') << ""
            << "无法读取 %1：文件太大（1048604 字节），配置文件最多 1048576 字节";
    }
    void unusableConfigurationIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, special);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("hjpz.ini");
        if (special == "fifo") {
            // Opening a named pipe for reading waits for a writer, and the 10 s limit below checks
            // that the tool does not wait on one.
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (special == "folder") {
            QVERIFY(QDir().mkdir(file));
        } else if (!special.isEmpty()) {
            // An absolute special is a link target, so hjpz.ini becomes a symlink to a device
            // file.
            QVERIFY(QFile::link(special, file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QStringList arguments = backendArguments();
        // Only the folder is swapped, so the other backend arguments still reach the tool and the
        // refusal must come from the configuration.
        arguments[arguments.indexOf("--folder") + 1] = dir.path();
        QElapsedTimer clock;
        clock.start();
        const Run run = envsetup(arguments);
        // A pipe or an endless device such as /dev/zero must be refused by inspecting the file,
        // not by reading it until the 60 s process timeout.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, message.arg(file));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath("data")));
        // Afterwards the folder must hold only hjpz.ini, with nothing else created beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"hjpz.ini"});
        if (special.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        } else {
            QCOMPARE(QFileInfo(file).isSymLink(), special.startsWith('/'));
        }
        if (m_location.backend == db::Backend::Postgresql)
            QVERIFY(!core::listAccountSets(m_location).contains("种植业_测试"));
    }

    // An installed package's folder is not the user's to write: hjpz.ini goes into the user's
    // configuration folder, the account sets into the user's data folder, and the tool says where.
    void readOnlyProgramFolderWritesIntoTheUsersFolders()
    {
        if (m_location.backend != db::Backend::Sqlite)
            QSKIP("where the files go does not depend on the backend");
        if (geteuid() == 0)
            QSKIP("root writes whatever the permissions say; the package check runs this as a normal user");
        QTemporaryDir root;
        const QString programs = root.filePath("programs");
        QVERIFY(QDir().mkpath(programs));
        QVERIFY(QFile::copy(ENVSETUP_PATH, programs + "/envsetup"));
        // The program folder gets only read and execute for the owner, so the tool cannot create
        // hjpz.ini beside itself. Write permission is restored right after the run so
        // QTemporaryDir can remove the folder.
        QVERIFY(QFile::setPermissions(programs, QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment extra;
        // Pointing XDG_CONFIG_HOME and XDG_DATA_HOME into the temporary root keeps the fallback
        // folders, cropdesk under each, inside the test.
        extra.insert("XDG_CONFIG_HOME", root.filePath("config"));
        extra.insert("XDG_DATA_HOME", root.filePath("share"));

        const Run run = envsetup({"--init"}, programs + "/envsetup", extra);
        QFile::setPermissions(programs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QString file = root.filePath("config/cropdesk/hjpz.ini");
        QVERIFY(run.out.endsWith("\n已写入配置文件 " + file));
        QVERIFY(!QFileInfo::exists(programs + "/hjpz.ini"));
        const core::HjpzConfig config = core::HjpzConfig::read(file);
        QCOMPARE(config.dataFolder, root.filePath("share/cropdesk"));
        QCOMPARE(core::listAccountSets(config.location(config.folder())), QStringList{"种植业_测试"});
    }

    // --upgrade brings every account set of the configured store to this program's version, one
    // line each. (On the shared test server it would reach other tests' account sets; the steps
    // themselves are tested on both backends.)
    void upgradeBringsEveryAccountSetToThisVersion()
    {
        if (m_location.backend == db::Backend::Postgresql)
            QSKIP("the test server is shared with the other tests' account sets");
        // The fixed clock applies only to this process, for example to installVersion1. The tool
        // runs in its own process, so the backup name it makes is checked only by its prefix.
        core::Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        QTemporaryDir dir;
        QCOMPARE(envsetup({"--init", "--folder", dir.path()}).exitCode, 0);
        const db::ServerLocation location = core::HjpzConfig::read(dir.filePath("hjpz.ini")).location(dir.path());
        // A second account set at data version 1 is added beside the version-2 set made by --init.
        testing::installVersion1(location, "种植业_旧帐");

        const Run run = envsetup({"--upgrade", "--folder", dir.path()});
        QCOMPARE(run.exitCode, 0);
        const QStringList backups = QDir(dir.filePath("data/升级前备份")).entryList(QDir::Files);
        QCOMPARE(backups.size(), 1);
        QVERIFY2(backups.first().startsWith("种植业_旧帐_版本1_"), qPrintable(backups.first()));
        QCOMPARE(run.out, QString("正在检查帐套“种植业_旧帐”……\n"
                                  "帐套“种植业_旧帐”已从数据版本 1 升级到版本 2。\n升级前的数据已备份到：%1\n"
                                  "正在检查帐套“种植业_测试”……\n"
                                  "帐套“种植业_测试”的数据版本已是 2，无需升级。")
                              .arg(dir.filePath("data/升级前备份/" + backups.first())));
        QCOMPARE(schema::storedVersion(db::Connection::open(location, "种植业_旧帐")), 2);

        // A book of a newer program is reported and fails the run; the others are still done.
        {
            db::Connection newer = db::Connection::open(location, "种植业_测试");
            // Raising the stored version to 3 makes 种植业_测试 look like the book of a newer program.
            db::execute(newer, "UPDATE cropdesk_version SET 版本 = 3");
        }
        const Run refused = envsetup({"--upgrade", "--folder", dir.path()});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.out.endsWith("帐套“种植业_测试”的数据版本为 3，本程序只能使用版本 2 及以前的帐套，请使用新版本的程序！"),
                 qPrintable(refused.out));
        QVERIFY(refused.out.contains("帐套“种植业_旧帐”的数据版本已是 2，无需升级。"));
    }

    void withoutInitItShowsHowToUseIt()
    {
        // --folder alone is neither --init nor --upgrade, so the tool prints its help to stderr
        // and exits with 2.
        const Run run = envsetup({"--folder", m_dir.path()});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains("--init"));
    }

    // Nothing points the programs at a server without the account set.
    void unreachableServerFailsWithTheDriversMessage()
    {
        QTemporaryDir dir;
        const Run run = envsetup({"--init", "--folder", dir.path(), "--backend", "postgresql", "--host",
                                  "127.0.0.1", "--port", "1", "--user", "nobody"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.err.isEmpty());
        // The failed run must leave no hjpz.ini in the folder.
        QVERIFY(!QFile::exists(dir.filePath("hjpz.ini")));
    }
};

QTEST_GUILESS_MAIN(TestEnvsetup)
#include "tst_envsetup.moc"
