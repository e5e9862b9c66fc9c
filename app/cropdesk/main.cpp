/*
 * Entry point of the desktop program. Arguments asking for the list or for help take a
 * console-only path: it reads hjpz.ini from the program folder and prints the account sets,
 * returning 1 when the configuration is bad or missing or the store raises a db::Error. Otherwise
 * it builds a widget application, a shared Session, and an AppContext holding the loaded
 * configuration and a callback that hands a program name to ui::startFromFolder with the program
 * folder. It then copies the configured server address and name into the session, creates every
 * window and shows the login window.
 */
#include "core/accountsets.h"
#include "core/hjpzconfig.h"
#include "core/session.h"
#include "db/dberror.h"
#include "shell/tdlf.h"
#include "shell/windowregistry.h"
#include "ui/appcontext.h"
#include "ui/language.h"
#include "ui/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

using namespace cropdesk;

namespace {

// `cropdesk --list` prints the account sets the login window would offer, one a line, without a
// display: a quick check of hjpz.ini and the store behind it, e.g. after installing.
int commandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cropdesk"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tillora种植业管理系统"));
    parser.addHelpOption();
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("列出登录窗口中可选的帐套后退出"));
    parser.addOption(list);
    parser.process(app);

    QTextStream err(stderr);
    const core::HjpzConfig config = core::HjpzConfig::load(QCoreApplication::applicationDirPath());
    if (!config.problem.isEmpty()) {
        err << config.problem << Qt::endl;
        return 1;
    }
    if (!config.isPresent()) {
        err << QStringLiteral("没有找到环境配置信息（%1），请先运行 envsetup --init！").arg(config.file)
            << Qt::endl;
        return 1;
    }
    try {
        QTextStream out(stdout);
        for (const QString& name : core::readAccountSets(config.location(config.folder())))
            out << name << Qt::endl;
    } catch (const db::Error& failure) {
        err << failure.message() << Qt::endl;
        return 1;
    }
    return 0;
}

// The arguments are checked on the raw argv before any application object exists, because the
// result decides between a QCoreApplication and a QApplication. Only exact matches count, so an
// argument such as --list=x goes to the windows path.
bool wantsCommandLine(int argc, char* argv[])
{
    // Qt's own options (-platform, -style, …) still go to the windows.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--list" || argument == "--help" || argument == "--help-all" || argument == "-h")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (wantsCommandLine(argc, argv))
        return commandLine(argc, argv);

    QApplication app(argc, argv);
    ui::speakChinese(app);
    QApplication::setApplicationName(QStringLiteral("cropdesk"));

    const QString programFolder = QApplication::applicationDirPath();
    core::Session session;
    ui::QtMessages messages;
    ui::AppContext context{
        session, messages, programFolder, core::HjpzConfig::load(programFolder),
        [programFolder](const QString& name) { return ui::startFromFolder(programFolder, name); }};
    session.ServerIp = context.config.serverIp;
    session.ServerName = context.config.serverName;

    shell::WindowRegistry windows(context);
    windows.createAll();
    windows.login()->show();
    return app.exec();
}
