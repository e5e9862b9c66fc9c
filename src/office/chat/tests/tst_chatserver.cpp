#include "office/chat/chatprotocol.h"
#include "office/chat/chatserver.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtTest>

using namespace cropdesk::office::chat;

namespace {

// A client speaking the wire format by hand, so the test controls every byte.
struct RawClient
{
    QTcpSocket socket;
    MessageReader reader;
    QStringList received;

    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            if (const auto message = reader.feed(socket.readAll()))
                received << *message;
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool join(const QString& nickname)
    {
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(encode(nicknameMessage(nickname)));
        return true;
    }
    void say(const QString& target, const QString& text) { socket.write(encode(talkMessage(target, text))); }
};

} // namespace

class TestChatServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChatServer> m_server;

private slots:
    void init()
    {
        m_server = std::make_unique<ChatServer>();
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    }
    void cleanup() { m_server.reset(); }

    void clientReadsServerMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fields");
        using K = ServerMessage::Kind;
        QTest::newRow("online list") << "添加用户@张三^10.0.0.2@用户甲^x@" << int(K::UserList)
                                     << QStringList{"张三", "用户甲"};
        QTest::newRow("entry without data") << "添加用户@李四@" << int(K::UserList) << QStringList{"李四"};
        QTest::newRow("talk keeps its @")
            << "交谈@张三@  a@b" << int(K::Talk) << QStringList{"张三", "  a@b"};
        QTest::newRow("leave") << "离开@张三" << int(K::Leave) << QStringList{"张三"};
        QTest::newRow("two in one read: first decides")
            << "离开@张三交谈@李四@hi" << int(K::Leave) << QStringList{"张三交谈@李四@hi"};
        QTest::newRow("unknown command") << "广播@大家好" << int(K::Other) << QStringList{};
        QTest::newRow("no command word") << "乱码" << int(K::Other) << QStringList{};
    }
    void clientReadsServerMessages()
    {
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(QStringList, fields);
        const ServerMessage parsed = parseServerMessage(message);
        QCOMPARE(int(parsed.kind), kind);
        switch (parsed.kind) {
        case ServerMessage::Kind::UserList:
            QCOMPARE(parsed.names, fields);
            break;
        case ServerMessage::Kind::Talk:
            QCOMPARE((QStringList{parsed.sender, parsed.text}), fields);
            break;
        case ServerMessage::Kind::Leave:
            QCOMPARE(QStringList{parsed.name}, fields);
            break;
        case ServerMessage::Kind::Other:
            break;
        }
    }

    void serverReadsClientMessages()
    {
        QCOMPARE(talkMessage("李四", "你好"), QString("交谈@to李四@  你好"));
        const ClientMessage talk = parseClientMessage(talkMessage("李四", "你好"));
        QCOMPARE(int(talk.kind), int(ClientMessage::Kind::Talk));
        QCOMPARE(talk.target, QString("李四"));
        QCOMPARE(talk.text, QString("  你好"));
        QCOMPARE(parseClientMessage("昵称@张三").nickname, QString("张三"));
        QCOMPARE(int(parseClientMessage("交谈@李四").kind), int(ClientMessage::Kind::Other));
    }

    void aCharacterSplitOverTwoReadsArrivesWhole()
    {
        const QByteArray bytes = encode("交谈@张三@你好𠀀");
        QCOMPARE(bytes.right(4).size(), 4); // 𠀀 takes four bytes in GB18030
        for (const qsizetype cut : {bytes.size() - 5, bytes.size() - 3, bytes.size() - 2, bytes.size() - 1}) {
            MessageReader reader;
            QVERIFY(!reader.feed(bytes.left(cut)));
            QCOMPARE(reader.feed(bytes.mid(cut)), std::optional<QString>("交谈@张三@你好𠀀"));
        }
        MessageReader reader;
        QCOMPARE(reader.feed(encode("离开@a")), std::optional<QString>("离开@a"));
        QCOMPARE(reader.feed(QByteArray(kMessageLimit + 1, 'x')), std::nullopt);
        QVERIFY(reader.overflowed());
    }

    void joinsTalksAndLeaves()
    {
        RawClient a(m_server->port()), b(m_server->port()), c(m_server->port());
        QVERIFY(a.join("张三"));
        QTRY_COMPARE(a.received, QStringList{"添加用户@张三^127.0.0.1@"});
        QVERIFY(b.join("李四"));
        QVERIFY(c.join("张三"));
        // A name already online gets a number; everyone hears the whole list, newcomer last.
        const QString all = "添加用户@张三^127.0.0.1@李四^127.0.0.1@张三(2)^127.0.0.1@";
        QTRY_COMPARE(c.received, QStringList{all});
        QTRY_COMPARE(a.received.size(), 3);
        QCOMPARE(a.received.last(), all);
        QCOMPARE(m_server->names(), (QStringList{"张三", "李四", "张三(2)"}));

        a.say("李四", "晚上开会");
        QTRY_COMPARE(b.received.size(), 3);
        QCOMPARE(b.received.last(), QString("交谈@张三@  晚上开会"));
        // A talk to nobody online goes nowhere, and only the target hears a talk.
        a.say("王五", "在吗");
        c.say("张三", "我也在");
        QTRY_COMPARE(a.received.size(), 4);
        QCOMPARE(a.received.last(), QString("交谈@张三(2)@  我也在"));
        QCOMPARE(b.received.size(), 3);
        QCOMPARE(c.received.size(), 1);

        c.socket.disconnectFromHost();
        QTRY_COMPARE(a.received.size(), 5);
        QCOMPARE(a.received.last(), QString("离开@张三(2)"));
        QTRY_COMPARE(b.received.last(), QString("离开@张三(2)"));
        QCOMPARE(m_server->names(), (QStringList{"张三", "李四"}));
    }

    void aTalkSplitMidCharacterIsForwardedWhole()
    {
        RawClient a(m_server->port()), b(m_server->port());
        QVERIFY(a.join("张三"));
        QTRY_COMPARE(a.received.size(), 1);
        QVERIFY(b.join("李四"));
        QTRY_COMPARE(b.received.size(), 1);
        const QByteArray talk = encode(talkMessage("李四", "你好"));
        a.socket.write(talk.left(talk.size() - 1));
        QVERIFY(a.socket.waitForBytesWritten(1000));
        QTest::qWait(100);
        a.socket.write(talk.right(1));
        QTRY_COMPARE(b.received.size(), 2);
        QCOMPARE(b.received.last(), QString("交谈@张三@  你好"));
    }

    void garbageAndBrokenClientsDoNotStopTheRoom()
    {
        RawClient a(m_server->port()), b(m_server->port());
        QVERIFY(a.join("张三"));
        QVERIFY(b.join("李四"));
        QTRY_COMPARE(b.received.size(), 1);

        // A megabyte of noise, then one that stops inside a character and hangs up.
        RawClient noisy(m_server->port());
        QVERIFY(noisy.socket.waitForConnected(5000));
        QByteArray noise(1024 * 1024, Qt::Uninitialized);
        for (char& byte : noise)
            byte = char(QRandomGenerator::global()->bounded(256));
        noisy.socket.write(noise);
        RawClient halfway(m_server->port());
        QVERIFY(halfway.join("王五"));
        QTRY_COMPARE(b.received.size(), 2);
        halfway.socket.write(encode("交谈@to张三@  你").chopped(1));
        QVERIFY(halfway.socket.waitForBytesWritten(1000));
        halfway.socket.abort();
        QTRY_COMPARE(b.received.size(), 3);
        QCOMPARE(b.received.last(), QString("离开@王五"));
        QTRY_VERIFY(noisy.socket.state() == QAbstractSocket::UnconnectedState ||
                    noisy.socket.bytesToWrite() == 0);

        a.say("李四", "还在吗");
        QTRY_COMPARE(b.received.last(), QString("交谈@张三@  还在吗"));
        QCOMPARE(m_server->names(), (QStringList{"张三", "李四"}));
    }

    void theProgramServesOnTheGivenPort()
    {
        QProcess program;
        program.start(QStringLiteral(CHATSERVER_PATH), {"--address", "127.0.0.1", "--port", "0"});
        QVERIFY(program.waitForStarted(5000));
        QVERIFY(program.waitForReadyRead(5000));
        const quint16 port = quint16(program.readLine().trimmed().toUInt());
        QVERIFY(port > 0);
        RawClient a(port);
        QVERIFY(a.join("张三"));
        QTRY_COMPARE(a.received, QStringList{"添加用户@张三^127.0.0.1@"});
        program.kill();
        program.waitForFinished(5000);

        QProcess refused;
        refused.start(QStringLiteral(CHATSERVER_PATH), {"--port", "70000"});
        QVERIFY(refused.waitForFinished(5000));
        QCOMPARE(refused.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestChatServer)
#include "tst_chatserver.moc"
