#include "core/accountsets.h"
#include "core/hjpzconfig.h"
#include "db/dialect.h"
#include "db/query.h"
#include "envsetup/setupwindow.h"
#include "testbackend.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QLayout>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace cropdesk;
using ui::testing::findControl;
using Kind = ui::testing::RecordingMessages::Kind;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// The window on a temporary program folder, with the desktop calls recorded.
struct Setup
{
    QTemporaryDir folder;
    ui::testing::RecordingMessages messages;
    QStringList started;
    QStringList opened;
    std::unique_ptr<envsetup::SetupWindow> window;

    // `programFolder`: another folder than the temporary one.
    explicit Setup(const QString& programFolder = {})
    {
        // Programs do run: the window reports what they say.
        envsetup::Launcher launcher{[this](const QString& program, const QString& log) {
                                        started << program;
                                        return envsetup::Launcher::desktop().startProgram(program, log);
                                    },
                                    [this](const QString& file) { opened << file; return true; }};
        window = std::make_unique<envsetup::SetupWindow>(
            messages, launcher, programFolder.isEmpty() ? folder.path() : programFolder);
        window->show();
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    QPushButton* button(const QString& caption) const { return findControl<QPushButton>(window.get(), caption); }
    void click(const QString& caption) const { QTest::mouseClick(button(caption), Qt::LeftButton); }

    // Step three runs beside the window: no step can start meanwhile, then its result is shown.
    void createInitialAccountSet() const
    {
        click("第三步：建立初始账套");
        QVERIFY(window->isBusy());
        QVERIFY(!button("第一步：安装数据库")->isEnabled());
        QVERIFY(messages.texts().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isBusy(), 60000);
        QVERIFY(button("第一步：安装数据库")->isEnabled());
    }

    // Picks the backend the test runs on, with the test server's login for PostgreSQL.
    void chooseBackendUnderTest(const db::ServerLocation& location) const
    {
        if (location.backend == db::Backend::Sqlite) {
            findControl<QRadioButton>(window.get(), "嵌入式数据库（SQLite）")->setChecked(true);
            return;
        }
        choosePostgresql(location.host, location.port, location.user, location.password);
    }

    void choosePostgresql(const QString& host, int port, const QString& user, const QString& password) const
    {
        findControl<QRadioButton>(window.get(), "PostgreSQL 数据库服务器")->setChecked(true);
        findControl<QLineEdit>(window.get(), "主机")->setText(host);
        findControl<QSpinBox>(window.get(), "端口")->setValue(port);
        findControl<QLineEdit>(window.get(), "登录名")->setText(user);
        findControl<QLineEdit>(window.get(), "密码")->setText(password);
    }
};

// Stands in for prepare-server.sh or the client installer: records its arguments and input, then ends with `exitCode`
// after a moment, so the window has to wait for it.
QByteArray standInScript(int exitCode)
{
    return "#!/bin/sh\necho \"$@\" > arguments.txt\ncat > input.txt\nsleep 0.5\necho 正在准备\nexit "
           + QByteArray::number(exitCode) + "\n";
}

} // namespace

class TestSetupWindow : public QObject
{
    Q_OBJECT

    db::ServerLocation m_location;

    void dropInitialSet()
    {
        if (m_location.backend == db::Backend::Postgresql)
            db::Dialect::of(m_location.backend).dropDatabase(m_location, envsetup::initialAccountSet());
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_location = testing::locationUnderTest();
    }

    void windowShowsTheStepsInChinese()
    {
        Setup setup;
        QCOMPARE(setup.window->windowTitle(), QString("Tillora软件安装程序"));
        for (const char* caption : {"第一步：安装数据库", "第二步：启动数据服务", "第三步：建立初始账套",
                                    "第一步：安装客户端程序", "第二步：自动环境配置", "怎样设置固定IP地址？", "退    出"})
            QVERIFY(setup.button(caption));
        QVERIFY(setup.button("退    出")->isDefault());
        // Fixed in both directions.
        QCOMPARE(setup.window->minimumSize(), setup.window->maximumSize());
        QVERIFY(setup.window->minimumHeight() >= setup.window->layout()->totalMinimumSize().height());
        QCOMPARE(findControl<QLineEdit>(setup.window.get(), "主程序目录")->text(),
                 QDir::toNativeSeparators(setup.folder.path()));
        // The server's login is asked only for the server.
        QVERIFY(!findControl<QLineEdit>(setup.window.get(), "密码")->isEnabled());
        QVERIFY(findControl<QLineEdit>(setup.window.get(), "数据目录")->isEnabled());
        if (const QString shot = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !shot.isEmpty())
            QVERIFY(setup.window->grab().save(shot));
    }

    // Step three makes the first account set on the chosen store and only then writes hjpz.ini;
    // a second run fails at the creation and leaves the file as it was.
    void stepThreeCreatesTheFirstAccountSetOnce()
    {
        dropInitialSet();
        Setup setup;
        setup.chooseBackendUnderTest(m_location);
        setup.createInitialAccountSet();
        QCOMPARE(setup.messages.texts(), QStringList{"成功创建新帐套：种植业_测试！初始用户'系统管理员'密码为'1'"});

        const QString ini = setup.path("hjpz.ini");
        const QByteArray written = contentOf(ini);
        for (const char* section : {"[服务器ip]", "[SQL服务器名称]", "[数据库]"})
            QVERIFY2(written.contains(section), section);
        if (!m_location.password.isEmpty())
            QVERIFY(!written.contains(m_location.password.toUtf8()));
        const core::HjpzConfig config = core::HjpzConfig::read(ini);
        QVERIFY(config.problem.isEmpty());
        QCOMPARE(config.serverIp, envsetup::localIpAddress());
        // The workstations need an address they can reach, not this machine's loopback.
        const auto addresses = QNetworkInterface::allAddresses();
        const bool networked = std::any_of(addresses.begin(), addresses.end(), [](const QHostAddress& address) {
            return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
        });
        if (networked)
            QVERIFY2(!config.serverIp.startsWith("127."), qPrintable(config.serverIp));
        QVERIFY(config.serverName.endsWith("\\HOME"));
        QCOMPARE(config.backend, m_location.backend);
        db::ServerLocation location = config.location(setup.folder.path());
        location.password = m_location.password;
        if (m_location.backend == db::Backend::Sqlite)
            QCOMPARE(location.dataFolder, setup.path("data"));
        else
            QCOMPARE(location.port, m_location.port);
        {
            db::Connection connection = core::openAccountSet(location, envsetup::initialAccountSet());
            QCOMPARE(db::scalar(connection, "SELECT count(*) FROM rylx").toInt(), 6);
        }

        // Run again after the server's address changed: the file takes the current address
        // again, and the step reports the account set that is there, under the window's title.
        {
            QFile moved(ini);
            QVERIFY(moved.open(QIODevice::WriteOnly | QIODevice::Truncate));
            moved.write(QString::fromUtf8(written).replace(QRegularExpression("ip=[^\n]*"), "ip=10.9.9.9").toUtf8());
        }
        QVERIFY(contentOf(ini) != written);
        setup.messages.clear();
        setup.messages.expectErrors(true);
        setup.createInitialAccountSet();
        QCOMPARE(setup.messages.shown().size(), 1);
        QCOMPARE(setup.messages.shown().first().kind, Kind::Error);
        QCOMPARE(setup.messages.shown().first().title, setup.window->windowTitle());
        QCOMPARE(setup.messages.lastText(), QString("要增加的帐套已经存在，请重新输入'帐套名称'！"));
        QCOMPARE(contentOf(ini), written);
        dropInitialSet();
    }

    // An installed package's folder is not the user's to write: step three puts hjpz.ini into the
    // user's configuration folder and the account set into the user's data folder, and says where.
    void stepThreeWritesIntoTheUsersFoldersBesideAnInstalledPackage()
    {
        if (m_location.backend != db::Backend::Sqlite)
            QSKIP("where the files go does not depend on the backend");
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("share").toUtf8());
        // A folder that is not there cannot be written, not even by root.
        Setup setup(home.filePath("programs"));
        QCOMPARE(findControl<QLineEdit>(setup.window.get(), "数据目录")->text(),
                 QDir::toNativeSeparators(home.filePath("share/cropdesk")));
        setup.chooseBackendUnderTest(m_location);
        setup.createInitialAccountSet();
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");

        const QString ini = home.filePath("config/cropdesk/hjpz.ini");
        QCOMPARE(
            setup.messages.texts(),
            QStringList{"成功创建新帐套：种植业_测试！初始用户'系统管理员'密码为'1'\n已写入配置文件 " + ini});
        QVERIFY(!QFileInfo::exists(home.filePath("programs")));
        const core::HjpzConfig config = core::HjpzConfig::read(ini);
        QCOMPARE(config.dataFolder, home.filePath("share/cropdesk"));
        QCOMPARE(core::listAccountSets(config.location(config.folder())), QStringList{"种植业_测试"});
    }

    // A failed creation writes no hjpz.ini at all, and an old one keeps its keys.
    void failedCreationLeavesNoConfiguration()
    {
        Setup setup;
        const QByteArray old = "[服务器ip]\r\nip=10.0.0.5\r\n[其他]\r\n键=值\r\n";
        writeFile(setup.path("hjpz.ini"), old);
        setup.choosePostgresql("127.0.0.1", 1, "nobody", "secret");
        setup.messages.expectErrors(true);
        setup.createInitialAccountSet();
        QCOMPARE(setup.messages.shown().size(), 1);
        QCOMPARE(setup.messages.shown().first().kind, Kind::Error);
        QVERIFY(!setup.messages.lastText().isEmpty());
        QCOMPARE(contentOf(setup.path("hjpz.ini")), old);
    }

    // Steps that start a program beside the tool say when it is not there.
    void missingProgramsAreReported_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("present"); // a file put beside the tool first, or none
        QTest::addColumn<QStringList>("texts"); // %1: the program folder
        QTest::addColumn<QStringList>("started");
        QTest::newRow("chat server missing")
            << "第一步：安装数据库" << ""
            << QStringList{"嵌入式数据库（SQLite）随程序一起工作，不需要安装。",
                           "找不到聊天服务器程序 %1/聊天服务器，聊天服务器没有启动！"}
            << QStringList{};
        QTest::newRow("chat server started")
            << "第一步：安装数据库" << "聊天服务器"
            << QStringList{"嵌入式数据库（SQLite）随程序一起工作，不需要安装。",
                           "聊天服务器已经启动，以后可以从 %1 打开聊天服务器！"}
            << QStringList{"%1/聊天服务器"};
        QTest::newRow("client installer missing")
            << "第一步：安装客户端程序" << ""
            << QStringList{"找不到客户端安装程序 %1/cropinst！请把服务器上的整个程序目录复制到本机后再安装，"
                           "或者直接在复制来的目录中运行主程序。"}
            << QStringList{};
        QTest::newRow("help document missing")
            << "怎样设置固定IP地址？" << "" << QStringList{"找不到说明文档 %1/设置固定IP地址.html！"} << QStringList{};
        QTest::newRow("embedded store has no service")
            << "第二步：启动数据服务" << "" << QStringList{"嵌入式数据库（SQLite）没有单独的数据服务，不需要启动。"}
            << QStringList{};
    }
    void missingProgramsAreReported()
    {
        QFETCH(QString, step);
        QFETCH(QString, present);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, started);
        Setup setup;
        // A stand-in that says, as the chat server does, on which port it listens.
        if (!present.isEmpty())
            writeFile(setup.path(present), "#!/bin/sh\necho 5555\n", true);
        setup.click(step);
        QTRY_VERIFY_WITH_TIMEOUT(!setup.window->isBusy(), 10000);
        for (QString& text : texts)
            text = text.arg(setup.folder.path());
        for (QString& program : started)
            program = program.arg(setup.folder.path());
        QCOMPARE(setup.messages.texts(), texts);
        QCOMPARE(setup.started, started);
        QVERIFY(setup.opened.isEmpty());
    }

    // Step one reports what the chat server it started did: listen, or end at once because its
    // port is taken (by another chat server, say), or say nothing at all.
    void chatServerStartReportsWhatHappened_data()
    {
        QTest::addColumn<QByteArray>("program"); // a stand-in script, or empty: the real server
        QTest::addColumn<QString>("text");       // %1: the program folder, %2: the port's error
        const QString embedded = "嵌入式数据库（SQLite）随程序一起工作，不需要安装。";
        QTest::newRow("real server, port taken") << QByteArray() << "聊天服务器没有启动：无法监听端口 5555：%2";
        QTest::newRow("listens") << QByteArray("#!/bin/sh\necho 5555\nsleep 1\n")
                                 << "聊天服务器已经启动，以后可以从 %1 打开聊天服务器！";
        QTest::newRow("says why and ends")
            << QByteArray("#!/bin/sh\necho 无法监听端口 5555：地址已被占用 >&2\nexit 1\n")
            << "聊天服务器没有启动：无法监听端口 5555：地址已被占用";
        QTest::newRow("says nothing") << QByteArray("#!/bin/sh\nsleep 7\n")
                                      << "聊天服务器没有启动：5 秒内没有报告它监听的端口，请查看 %1/聊天服务器.log！";
    }
    void chatServerStartReportsWhatHappened()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, text);
        // The port stays taken whoever holds it: this test, or a chat server already running.
        QTcpServer holder;
        holder.listen(QHostAddress::Any, 5555);
        QTcpServer second;
        QVERIFY(!second.listen(QHostAddress::Any, 5555));

        Setup setup;
        const QString path = setup.path("聊天服务器");
        if (program.isEmpty())
            QVERIFY(QFile::link(CHATSERVER_PATH, path));
        else
            writeFile(path, program, true);
        // An earlier run's line in the log is not taken for this one's.
        writeFile(setup.path("聊天服务器.log"), "5555\n");
        setup.click("第一步：安装数据库");
        QVERIFY(setup.window->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!setup.window->isBusy(), 15000);
        QCOMPARE(setup.messages.texts(),
                 (QStringList{"嵌入式数据库（SQLite）随程序一起工作，不需要安装。",
                              QString(text).replace("%1", setup.folder.path()).replace("%2", second.errorString())}));
        QCOMPARE(setup.started, QStringList{path});
        QCOMPARE(setup.messages.shown().last().kind, text.contains("没有启动") ? Kind::Warning : Kind::Information);
    }

    void helpLinkOpensTheShippedDocument()
    {
        Setup setup;
        writeFile(setup.path("设置固定IP地址.html"), "<html></html>");
        setup.click("怎样设置固定IP地址？");
        QCOMPARE(setup.opened, QStringList{setup.path("设置固定IP地址.html")});
        QVERIFY(setup.messages.texts().isEmpty());
    }

    // The programs a step waits for run asynchronously: the window shows its progress, takes no
    // second step meanwhile and reports what the program's exit code says.
    void startedProgramsReportTheRealEnd_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("program"); // the stand-in put beside the tool
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("shownWhileRunning");
        QTest::addColumn<QStringList>("texts"); // with the program's path and the program folder
        const QString script = "prepare-server.sh";
        QTest::newRow("service started")
            << "第二步：启动数据服务" << script << 0 << "start" << QByteArray() << 0 << QStringList{"第二步成功完成！"};
        QTest::newRow("service failed")
            << "第二步：启动数据服务" << script << 3 << "start" << QByteArray() << 0
            << QStringList{"第二步未完成：<program> 退出码为 3，请查看窗口中的输出！"};
        // The role's password reaches the script on its input only.
        QTest::newRow("server installed")
            << "第一步：安装数据库" << script << 0 << "install cropdesk" << QByteArray("geheim\n") << 0
            << QStringList{"第一步成功完成！", "找不到聊天服务器程序 <folder>/聊天服务器，聊天服务器没有启动！"};
        QTest::newRow("installation failed")
            << "第一步：安装数据库" << script << 100 << "install cropdesk" << QByteArray("geheim\n") << 0
            << QStringList{"第一步未完成：<program> 退出码为 100，请查看窗口中的输出！"};
        QTest::newRow("client installed")
            << "第一步：安装客户端程序" << "cropinst" << 0 << "" << QByteArray() << 1
            << QStringList{"完成'1、安装客户端'后，请运行'2、自动环境配置！'", "客户端程序安装完成！"};
        QTest::newRow("client installation failed")
            << "第一步：安装客户端程序" << "cropinst" << 1 << "" << QByteArray() << 1
            << QStringList{"完成'1、安装客户端'后，请运行'2、自动环境配置！'",
                           "安装客户端程序未完成：<program> 退出码为 1，请查看窗口中的输出！"};
    }
    void startedProgramsReportTheRealEnd()
    {
        QFETCH(QString, step);
        QFETCH(QString, program);
        QFETCH(int, exitCode);
        QFETCH(QString, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, shownWhileRunning);
        QFETCH(QStringList, texts);
        Setup setup;
        const QString path = setup.path(program);
        writeFile(path, standInScript(exitCode), true);
        // Nothing answers on this port, so step one has a server to install.
        setup.choosePostgresql("127.0.0.1", 1, "cropdesk", "geheim");
        setup.click(step);

        for (QString& text : texts)
            text.replace("<program>", path).replace("<folder>", setup.folder.path());
        QVERIFY(setup.window->isBusy());
        QVERIFY(findControl<QProgressBar>(setup.window.get(), "进度")->isVisible());
        QVERIFY(!setup.button("第三步：建立初始账套")->isEnabled());
        QCOMPARE(setup.messages.texts(), texts.mid(0, shownWhileRunning));
        QTRY_VERIFY_WITH_TIMEOUT(!setup.window->isBusy(), 10000);
        QVERIFY(!findControl<QProgressBar>(setup.window.get(), "进度")->isVisible());
        QVERIFY(setup.button("第三步：建立初始账套")->isEnabled());

        QCOMPARE(setup.messages.texts(), texts);
        QCOMPARE(contentOf(setup.path("arguments.txt")).trimmed(), arguments.toUtf8());
        QCOMPARE(contentOf(setup.path("input.txt")), input);
        QVERIFY(findControl<QPlainTextEdit>(setup.window.get(), "输出")->toPlainText().contains("正在准备"));
    }

    void leavingWhileAStepRunsIsAsked()
    {
        Setup setup;
        writeFile(setup.path("prepare-server.sh"), "#!/bin/sh\nsleep 30\n", true);
        setup.choosePostgresql("127.0.0.1", 1, "cropdesk", "");
        setup.click("第二步：启动数据服务");
        QVERIFY(setup.window->isBusy());
        setup.messages.answer(false);
        setup.click("退    出");
        QCOMPARE(setup.messages.texts(),
                 QStringList{QString("%1 仍在运行，现在退出会中止它。确定要退出吗？").arg(setup.path("prepare-server.sh"))});
        QVERIFY(setup.window->isVisible());
        QVERIFY(setup.window->isBusy());
        setup.messages.answer(true);
        setup.click("退    出");
        QVERIFY(!setup.window->isVisible());
    }

    void missingServerScriptIsReported()
    {
        Setup setup;
        setup.choosePostgresql("127.0.0.1", 1, "cropdesk", "");
        setup.click("第二步：启动数据服务");
        QCOMPARE(setup.messages.texts(),
                 QStringList{QString("找不到服务器准备脚本 %1，无法启动数据服务！").arg(setup.path("prepare-server.sh"))});
        QVERIFY(!setup.window->isBusy());
    }

    // hjpz.ini goes into the main program's folder; one already there is replaced only when the
    // user says so.
    void workstationConfiguration_data()
    {
        QTest::addColumn<bool>("sourcePresent");
        QTest::addColumn<QByteArray>("existing"); // in the main program's folder; empty: none
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("text"); // %1: the source, %2: the target
        const QByteArray server = "[服务器ip]\r\nip=192.168.1.10\r\n";
        const QByteArray old = "[服务器ip]\r\nip=10.0.0.1\r\n";
        const QString done = "已完成自动环境配置，现在可以使用系统了！";
        QTest::newRow("copied") << true << QByteArray() << false << server << done;
        QTest::newRow("replaced when asked") << true << old << true << server << done;
        QTest::newRow("kept when declined")
            << true << old << false << old << "没有复制 hjpz.ini，主程序目录中原有的文件保持不变。";
        QTest::newRow("nothing to copy")
            << false << QByteArray() << false << QByteArray()
            << "找不到 %1！请先在服务器上执行“第三步：建立初始账套”，再把整个程序目录复制到本机。";
    }
    void workstationConfiguration()
    {
        QFETCH(bool, sourcePresent);
        QFETCH(QByteArray, existing);
        QFETCH(bool, replace);
        QFETCH(QByteArray, expected);
        QFETCH(QString, text);
        Setup setup;
        QTemporaryDir mainProgram;
        const QString source = setup.path("hjpz.ini");
        const QString target = mainProgram.filePath("hjpz.ini");
        if (sourcePresent)
            writeFile(source, "[服务器ip]\r\nip=192.168.1.10\r\n");
        if (!existing.isEmpty()) {
            writeFile(target, existing);
            setup.messages.answer(replace);
        }
        findControl<QLineEdit>(setup.window.get(), "主程序目录")->setText(QDir::toNativeSeparators(mainProgram.path()));
        setup.click("第二步：自动环境配置");
        QCOMPARE(setup.messages.lastText(), text.arg(source, target));
        if (!existing.isEmpty())
            QCOMPARE(setup.messages.shown().first().text,
                     QString("%1 已经存在，要用本程序目录中的 hjpz.ini 替换它吗？").arg(target));
        QCOMPARE(contentOf(target), expected);
        QCOMPARE(QDir(mainProgram.path()).entryList(QDir::Files).size(), expected.isEmpty() ? 0 : 1);
    }

    // The workstation gets only a hjpz.ini that the main program would take: a special file or
    // a file with a bad key in the tool's folder is refused at once, by the program's message,
    // and nothing is copied.
    void workstationConfigurationRefusesAnUnusableFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // %1: the source
        const QString special = "无法读取 %1：这不是普通文件（是命名管道、设备或其他特殊文件），请换成普通的文本文件";
        QTest::newRow("named pipe") << "fifo" << special;
        QTest::newRow("link to /dev/zero") << "/dev/zero" << special;
        QTest::newRow("link to /dev/urandom") << "/dev/urandom" << special;
        QTest::newRow("端口=abc") << "bad port" << "%1 中[数据库]的“端口”应为 1 到 65535 之间的数字，现在是“abc”！";
    }
    void workstationConfigurationRefusesAnUnusableFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        Setup setup;
        QTemporaryDir mainProgram;
        const QString source = setup.path("hjpz.ini");
        if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        else if (kind.startsWith('/'))
            QVERIFY(QFile::link(kind, source));
        else
            writeFile(source, "[服务器ip]\r\nip=192.168.1.10\r\n[数据库]\r\n类型=PostgreSQL\r\n端口=abc\r\n");
        findControl<QLineEdit>(setup.window.get(), "主程序目录")->setText(QDir::toNativeSeparators(mainProgram.path()));
        QElapsedTimer clock;
        clock.start();
        setup.click("第二步：自动环境配置");
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(setup.messages.texts(), QStringList{text.arg(source)});
        QCOMPARE(setup.messages.shown().last().kind, Kind::Warning);
        QCOMPARE(QDir(mainProgram.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // An installed main program's folder is not the user's to write: the user's own hjpz.ini,
    // which that program reads next, gets the copy instead, and the message says where it went.
    void workstationConfigurationOfAnInstalledPackage()
    {
        if (geteuid() == 0)
            QSKIP("root writes whatever the permissions say");
        Setup setup;
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        QTemporaryDir installed;
        QVERIFY(QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::ExeOwner));
        writeFile(setup.path("hjpz.ini"), "[服务器ip]\r\nip=192.168.1.10\r\n");
        findControl<QLineEdit>(setup.window.get(), "主程序目录")
            ->setText(QDir::toNativeSeparators(installed.path()));
        setup.click("第二步：自动环境配置");
        qunsetenv("XDG_CONFIG_HOME");
        QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString target = home.filePath("config/cropdesk/hjpz.ini");
        QCOMPARE(setup.messages.texts(),
                 QStringList{"已完成自动环境配置，现在可以使用系统了！\n已写入配置文件 " + target});
        QCOMPARE(contentOf(target), QByteArray("[服务器ip]\r\nip=192.168.1.10\r\n"));
        QVERIFY(QDir(installed.path()).isEmpty());
    }
};

QTEST_MAIN(TestSetupWindow)
#include "tst_setupwindow.moc"
