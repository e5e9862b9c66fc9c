#include "core/hjpzconfig.h"
#include "core/session.h"
#include "ui/appcontext.h"
#include "shell/tdlf.h"
#include "shell/windowregistry.h"
#include "ui/language.h"
#include "ui/messages.h"

#include <QApplication>
#include <QDir>

using namespace cropdesk;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ui::speakChinese(app);
    QApplication::setApplicationName(QStringLiteral("cropdesk"));

    const QString programFolder = QApplication::applicationDirPath();
    core::Session session;
    ui::QtMessages messages;
    ui::AppContext context{session, messages, programFolder,
                              core::HjpzConfig::read(QDir(programFolder).filePath(core::HjpzConfig::fileName())),
                              [programFolder](const QString& name) { return ui::startFromFolder(programFolder, name); }};
    session.ServerIp = context.config.serverIp;
    session.ServerName = context.config.serverName;

    shell::WindowRegistry windows(context);
    windows.createAll();
    windows.login()->show();
    return app.exec();
}
