/*
 * Starts the chat room server from the command line. It parses a port and an optional listen
 * address, and an invalid value of either ends the run with exit code 2. It forwards each log line
 * of the server to stderr with a timestamp and exits with 1 when listening fails. Once listening,
 * it prints the bound port to stdout and runs the event loop until the application quits.
 */
#include "office/chat/chatprotocol.h"
#include "office/chat/chatserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

using namespace cropdesk::office;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("聊天服务器"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tillora种植业管理系统的聊天室服务器"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("监听的端口（默认 %1）").arg(chat::kDefaultPort),
                                        QStringLiteral("端口"), QString::number(chat::kDefaultPort));
    const QCommandLineOption addressOption(QStringList{QStringLiteral("a"), QStringLiteral("address")},
                                           QStringLiteral("监听的地址（默认所有地址）"),
                                           QStringLiteral("地址"));
    parser.addOption(portOption);
    parser.addOption(addressOption);
    parser.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // toUInt accepts any unsigned value, so 70000 parses with ok true and is refused only here.
    // The check must come before the quint16 cast below, which would otherwise wrap 70000 to 4464.
    if (!ok || port > 65535) {
        err << QStringLiteral("端口无效：") << parser.value(portOption) << Qt::endl;
        return 2;
    }
    QHostAddress address = QHostAddress::Any;
    // The address is parsed only when -a is given; otherwise the server listens on
    // QHostAddress::Any. setAddress returns false for any text that is not an IP address, such as
    // a host name.
    if (parser.isSet(addressOption) && !address.setAddress(parser.value(addressOption))) {
        err << QStringLiteral("地址无效：") << parser.value(addressOption) << Qt::endl;
        return 2;
    }

    chat::ChatServer server;
    // The server's log: whom it refused or dropped, and why.
    QObject::connect(&server, &chat::ChatServer::logged, [&err](const QString& line) {
        err << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) << line << Qt::endl;
    });
    if (!server.listen(address, quint16(port))) {
        err << QStringLiteral("无法监听端口 %1：").arg(port) << server.errorString() << Qt::endl;
        return 1;
    }
    // The port actually taken (port 0 picks a free one), for whoever started the server.
    QTextStream(stdout) << server.port() << Qt::endl;
    return app.exec();
}
