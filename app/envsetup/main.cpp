/*
 * Entry point of the setup tool, which has three ways in. With no arguments it shows the setup
 * window. --upgrade loads hjpz.ini and upgrades every account set it points to, printing one line
 * per set. --init turns the options into InitialSetupOptions and runs the first-time setup. Any
 * other argument list prints the help text and exits with 2, as do bad --backend or --port values.
 * Failures of the setup or the upgrade itself exit with 1.
 */
#include "envsetup/initialsetup.h"
#include "envsetup/setupwindow.h"
#include "envsetup/upgradeall.h"
#include "ui/language.h"
#include "ui/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

using namespace cropdesk;

namespace {

// Started without arguments, as the main program starts it when hjpz.ini is missing: the window.
int showWindow(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ui::speakChinese(app);
    QApplication::setApplicationName(QStringLiteral("envsetup"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillora软件安装程序"));
    ui::QtMessages messages;
    envsetup::SetupWindow window(messages, envsetup::Launcher::desktop(), QApplication::applicationDirPath());
    window.show();
    return app.exec();
}

// `envsetup --upgrade`: every account set of the configured store, one line each.
int upgradeAccountSets(const QString& folder, QTextStream& out, QTextStream& err)
{
    // Without --folder the configuration is found through HjpzConfig::load, starting from this
    // tool's own folder. With --folder, only the hjpz.ini in that folder is read.
    const core::HjpzConfig config =
        folder.isEmpty() ? core::HjpzConfig::load(QCoreApplication::applicationDirPath())
                         : core::HjpzConfig::read(QDir(folder).filePath(QStringLiteral("hjpz.ini")));
    if (!config.problem.isEmpty()) {
        err << config.problem << Qt::endl;
        return 1;
    }
    if (!config.isPresent()) {
        err << QStringLiteral("没有找到环境配置信息（%1），请先运行 envsetup --init！").arg(config.file) << Qt::endl;
        return 1;
    }
    // Each progress line goes to stdout as it arrives. The exit code depends only on the report's
    // overall result, so one failing set makes the run return 1 even when the others were
    // upgraded.
    const envsetup::UpgradeReport report = envsetup::upgradeAll(config, [&](const QString& line) { out << line << Qt::endl; });
    return report.ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line never needs a display, so it must not make a widget application.
    if (argc <= 1)
        return showWindow(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("envsetup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tillora软件安装程序"));
    parser.addHelpOption();
    const QCommandLineOption init(QStringLiteral("init"),
                                  QStringLiteral("写入 hjpz.ini 并建立初始账套“种植业_测试”（第三步：建立初始账套）"));
    const QCommandLineOption backend(QStringLiteral("backend"), QStringLiteral("sqlite（默认）或 postgresql"),
                                     QStringLiteral("kind"), QStringLiteral("sqlite"));
    const QCommandLineOption dataFolder(
        QStringLiteral("data-folder"),
        QStringLiteral("SQLite 帐套文件所在目录，相对于 hjpz.ini 所在目录（默认：程序目录下的 data；"
                       "程序目录不可写时为 ~/.local/share/cropdesk）"),
        QStringLiteral("folder"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("PostgreSQL 服务器（默认：本机地址）"),
                                  QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("PostgreSQL 端口"), QStringLiteral("port"),
                                  QStringLiteral("5432"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("PostgreSQL 登录名（密码取自 PGPASSWORD 或 ~/.pgpass）"),
                                  QStringLiteral("name"));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("写入 hjpz.ini 的目录（默认：本程序所在目录；不可写时为 ~/.config/cropdesk）"),
        QStringLiteral("folder"));
    const QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral("把 hjpz.ini 所指的全部帐套升级到本程序的数据版本（每个帐套先备份到“升级前备份”）"));
    parser.addOptions({init, backend, dataFolder, host, port, user, folder, upgrade});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // --upgrade wins when it is given together with --init, and --folder is the only other option
    // it uses.
    if (parser.isSet(upgrade))
        return upgradeAccountSets(parser.isSet(folder) ? parser.value(folder) : QString(), out, err);
    if (!parser.isSet(init)) {
        err << parser.helpText();
        return 2;
    }

    envsetup::InitialSetupOptions options = envsetup::defaultOptions(QCoreApplication::applicationDirPath());
    // An explicit folder resets the data folder to the struct's own default, the relative data.
    // This replaces whatever data folder defaultOptions chose for the program folder.
    if (parser.isSet(folder)) {
        options.folder = parser.value(folder);
        options.dataFolder = envsetup::InitialSetupOptions().dataFolder;
    }
    // Matching is case-insensitive, so PostgreSQL is accepted too. The option's default value
    // makes an absent --backend mean sqlite.
    const QString kind = parser.value(backend).toLower();
    if (kind == QLatin1String("sqlite")) {
        options.backend = db::Backend::Sqlite;
    } else if (kind == QLatin1String("postgresql")) {
        options.backend = db::Backend::Postgresql;
    } else {
        err << "--backend: sqlite 或 postgresql\n";
        return 2;
    }
    if (parser.isSet(dataFolder))
        options.dataFolder = parser.value(dataFolder);
    options.host = parser.value(host);
    bool portOk = false;
    options.port = parser.value(port).toInt(&portOk);
    // toInt clears portOk for text such as abc. Zero and values above 65535 are refused
    // separately: --port 70000 parses but stops here with exit code 2.
    if (!portOk || options.port <= 0 || options.port > 65535) {
        err << "--port: 1-65535\n";
        return 2;
    }
    options.user = parser.value(user);

    const envsetup::InitialSetupResult result = envsetup::runInitialSetup(options);
    if (!result.ok) {
        err << result.message << '\n';
        return 1;
    }
    out << result.message << '\n' << envsetup::writtenTo(result.file) << '\n';
    return 0;
}
