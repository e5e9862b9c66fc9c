/*
 * Exercises the chat protocol and ChatServer over real loopback sockets. Data-driven rows check
 * parsing, nickname cleaning and the GB18030 reader. The remaining tests drive one in-process
 * ChatServer, rebuilt for each test by init(), with RawClient sockets that write the wire format
 * by hand and collect what comes back. The last two start the server program at CHATSERVER_PATH,
 * read the port it prints first, and check its log on standard error, its peak memory and its exit
 * code. QTRY_ macros keep the event loop running while they wait, so server and clients both make
 * progress.
 */
#include "office/chat/chatprotocol.h"
#include "office/chat/chatserver.h"

#include <QElapsedTimer>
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
    // One reader per client, so a server message split over two reads still lands as one entry in
    // received.
    MessageReader reader;
    QStringList received;

    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            if (const auto message = reader.feed(socket.readAll()))
                received << *message;
        });
        // Connects asynchronously; join() waits for the connection before its first write.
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
        // Port 0 lets the system pick a free port, which the tests read back through port().
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    }
    // Destroying the server also deletes its sockets, which are its children, before the next
    // test's server starts.
    void cleanup() { m_server.reset(); }

    void clientReadsServerMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fields");
        using K = ServerMessage::Kind;
        QTest::newRow("online list") << "添加用户@张三^10.0.0.2@用户甲^x@" << int(K::UserList)
                                     << QStringList{"张三", "用户甲"};
        // The entry has no '^', so section() returns it whole as the name.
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
        // Without the "to" prefix a talk is not understood and comes out as Other.
        QCOMPARE(int(parseClientMessage("交谈@李四").kind), int(ClientMessage::Kind::Other));
    }

    void aCharacterSplitOverTwoReadsArrivesWhole()
    {
        const QByteArray bytes = encode("交谈@张三@你好𠀀");
        QCOMPARE(bytes.right(4).size(), 4); // 𠀀 takes four bytes in GB18030
        // Cuts after the first byte of 好 and after one, two and three bytes of the four-byte
        // character; each leaves the reader mid-character, so the first part gives nothing and the
        // second completes the message.
        for (const qsizetype cut : {bytes.size() - 5, bytes.size() - 3, bytes.size() - 2, bytes.size() - 1}) {
            MessageReader reader;
            QVERIFY(!reader.feed(bytes.left(cut)));
            QCOMPARE(reader.feed(bytes.mid(cut)), std::optional<QString>("交谈@张三@你好𠀀"));
        }
        MessageReader reader;
        QCOMPARE(reader.feed(encode("离开@a")), std::optional<QString>("离开@a"));
        // One block larger than kMessageLimit overflows at once, even though the previous message
        // completed.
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
        // The first client hears one list per join, three in all, the last of them the full list.
        QTRY_COMPARE(a.received.size(), 3);
        QCOMPARE(a.received.last(), all);
        QCOMPARE(m_server->names(), (QStringList{"张三", "李四", "张三(2)"}));

        a.say("李四", "晚上开会");
        // Its own join's list, the third client's list and the talk make three.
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
        // Disconnecting fires drop() on the server, which sends the leave notice to both remaining
        // named clients.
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
        // The last byte is the second half of the final two-byte character, so the first write
        // ends mid-character and the server's reader holds it.
        a.socket.write(talk.left(talk.size() - 1));
        QVERIFY(a.socket.waitForBytesWritten(1000));
        // Gives the server time to read the first part as a block of its own.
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
        // chopped(1) removes the last byte of 你, so the server's reader is still waiting
        // mid-character when the connection aborts.
        halfway.socket.write(encode("交谈@to张三@  你").chopped(1));
        QVERIFY(halfway.socket.waitForBytesWritten(1000));
        halfway.socket.abort();
        // The unfinished talk is never forwarded; the next thing the second client hears is the
        // leave notice.
        QTRY_COMPARE(b.received.size(), 3);
        QCOMPARE(b.received.last(), QString("离开@王五"));
        // Either the server dropped the noisy client or took all its bytes; both show the megabyte
        // did not stall the room.
        QTRY_VERIFY(noisy.socket.state() == QAbstractSocket::UnconnectedState ||
                    noisy.socket.bytesToWrite() == 0);

        a.say("李四", "还在吗");
        QTRY_COMPARE(b.received.last(), QString("交谈@张三@  还在吗"));
        QCOMPARE(m_server->names(), (QStringList{"张三", "李四"}));
    }

    // No one can pass for a name already online: invisible and steering characters are taken
    // out before the name is compared, blanks and line breaks folded.
    void nicknamesAreCleaned_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero-width space at the end") << QString("张三\u200B") << "张三(2)";
        QTest::newRow("zero-width space inside") << QString("张\u200B三") << "张三(2)";
        QTest::newRow("zero-width joiner") << QString("张\u200D三") << "张三(2)";
        QTest::newRow("byte-order mark") << QString("\uFEFF张三") << "张三(2)";
        QTest::newRow("left-to-right mark") << QString("\u200E张三\u200F") << "张三(2)";
        QTest::newRow("isolates") << QString("\u2067张三\u2069") << "张三(2)";
        // Shown right to left this reads 张三; without the override it reads as typed.
        QTest::newRow("right-to-left override") << QString("\u202E三张") << "三张";
        QTest::newRow("Hangul filler") << QString("张三\u3164") << "张三(2)";
        QTest::newRow("control characters") << QString("张\x01三\x7F") << "张三(2)";
        QTest::newRow("blanks and tabs") << QString(" 张三\t") << "张三(2)";
        // simplified() turns the line break into one space, giving a different name that does not
        // collide.
        QTest::newRow("line break") << QString("张三\n李四") << "张三 李四";
        QTest::newRow("line separator") << QString("张三\u2028李四") << "张三 李四";
        // NFKC folds full-width letters into ASCII, so this name does not collide either.
        QTest::newRow("full-width letters") << QString("Ｔｏｍ") << "Tom";
        QTest::newRow("ideographic space") << QString("张三\u3000") << "张三(2)";
        QTest::newRow("field separators") << QString("甲@乙^丙") << "甲_乙_丙";
        // Every character here is removed, so the cleaned name is empty and the server's fallback
        // name is used.
        QTest::newRow("nothing visible") << QString("\u200B\u202E\u3164") << "Tillora";
        // 19 letters plus a surrogate pair make 21 UTF-16 units; a cut at kNicknameLimit 20 would
        // split the pair, so the name stops at 19.
        QTest::newRow("cut before a split character")
            << QString(19, 'a') + QString::fromUcs4(U"\U0001F600") << QString(19, 'a');
        QTest::newRow("an ordinary name") << QString("李四") << "李四";
    }
    void nicknamesAreCleaned()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, shown);
        RawClient first(m_server->port()), second(m_server->port());
        QVERIFY(first.join("张三"));
        QTRY_COMPARE(m_server->names().size(), 1);
        QVERIFY(second.join(wanted));
        QTRY_COMPARE(m_server->names(), (QStringList{"张三", shown}));
        QTRY_COMPARE(first.received.size(), 2);
        // The newcomer appears last in the list the first client receives.
        QCOMPARE(first.received.last(), "添加用户@张三^127.0.0.1@" + shown + "^127.0.0.1@");
    }

    // A talk reaches its target on one line: a line break shows as ⏎ and cannot start what
    // looks like a line of another sender.
    void talkLineBreaksShowAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("forwarded");
        QTest::newRow("LF") << QString("你好\n王五对你说我是王五") << QString("你好⏎王五对你说我是王五");
        // CRLF is replaced before its parts, so it gives one ⏎, not two.
        QTest::newRow("CRLF") << QString("一\r\n二") << QString("一⏎二");
        QTest::newRow("CR") << QString("一\r二") << QString("一⏎二");
        QTest::newRow("line and paragraph separators") << QString("一\u2028二\u2029三") << QString("一⏎二⏎三");
        QTest::newRow("next line") << QString("一\u0085二") << QString("一⏎二");
        QTest::newRow("tab") << QString("一\t二") << QString("一 二");
        QTest::newRow("right-to-left override") << QString("一\u202E二") << QString("一二");
        QTest::newRow("plain") << QString("收到") << QString("收到");
    }
    void talkLineBreaksShowAsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, forwarded);
        RawClient a(m_server->port()), b(m_server->port());
        QVERIFY(a.join("张三"));
        QVERIFY(b.join("李四"));
        QTRY_COMPARE(b.received.size(), 1);
        a.say("李四", text);
        QTRY_COMPARE(b.received.size(), 2);
        // The two spaces come from talkMessage(), which puts them before the text, and survive
        // forwarding.
        QCOMPARE(b.received.last(), "交谈@张三@  " + forwarded);
        QVERIFY(!b.received.last().contains('\n'));
        QCOMPARE(parseServerMessage(b.received.last()).text, "  " + forwarded);
    }

    // A burst from one sender does not hold another's talk back: what waits for a client is
    // sent one message of each sender in turn.
    void anotherSendersTalkIsNotHeldBack()
    {
        RawClient flooder(m_server->port()), other(m_server->port()), target(m_server->port());
        QVERIFY(flooder.join("甲"));
        QVERIFY(other.join("丙"));
        QVERIFY(target.join("乙"));
        QTRY_COMPARE(target.received.size(), 1);
        // A burst just under the flood limit takes nearly two seconds to go out one by one.
        constexpr int kBurst = 48;
        // Kept under kSenderBacklog so the flooder is never dropped and all its talks arrive.
        static_assert(kBurst < ChatServer::kSenderBacklog);
        for (int i = 0; i < kBurst; ++i) {
            flooder.say("乙", QString("第%1条").arg(i));
            QVERIFY(flooder.socket.waitForBytesWritten(1000));
            // Long enough for the server to read each talk as a message of its own.
            QTest::qWait(10);
        }
        QElapsedTimer clock;
        clock.start();
        other.say("乙", "来自丙");
        // The other sender's queue enters the target's rotation once and waits behind at most one
        // message of the burst, so it arrives long before the burst ends.
        QTRY_VERIFY_WITH_TIMEOUT(target.received.join('|').contains("交谈@丙@  来自丙"), 5000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(!target.received.join('|').contains(QString("第%1条").arg(kBurst - 1)), qPrintable(target.received.join('|')));
        // The burst still arrives whole, and its sender stays.
        QTRY_VERIFY_WITH_TIMEOUT(target.received.join('|').contains(QString("第%1条").arg(kBurst - 1)), 5000);
        // The server took them as separate talks, so they did queue up.
        QVERIFY(target.received.filter("交谈@甲@").size() > kBurst / 2);
        QCOMPARE(m_server->names(), (QStringList{"甲", "丙", "乙"}));
    }

    // The program under a flood of large talks on 127.0.0.1: the others' talk gets through
    // within a second, the flooders are dropped with a line in the log and the server's memory
    // stays under 50 MB.
    void aFloodIsBoundedAndItsSenderDropped()
    {
        QProcess program;
        program.start(QStringLiteral(CHATSERVER_PATH), {"--address", "127.0.0.1", "--port", "0"});
        QVERIFY(program.waitForStarted(5000));
        QVERIFY(program.waitForReadyRead(5000));
        // The program is expected to print the port it bound as its first line on standard output.
        const quint16 port = quint16(program.readLine().trimmed().toUInt());
        QVERIFY(port > 0);

        RawClient target(port), other(port);
        QVERIFY(target.join("乙"));
        QVERIFY(other.join("丙"));
        constexpr int kFlooders = 6;
        std::vector<std::unique_ptr<RawClient>> flooders;
        for (int i = 0; i < kFlooders; ++i) {
            flooders.push_back(std::make_unique<RawClient>(port));
            QVERIFY(flooders.back()->join(QString("甲%1").arg(i)));
        }
        // Each named client hears one list per join: two plus six.
        QTRY_COMPARE_WITH_TIMEOUT(target.received.size(), 2 + kFlooders, 5000);

        // Each flooder would send 200 talks of 60 KB: 70 MB in all.
        const QString large(60000, 'x');
        QElapsedTimer clock;
        qint64 otherSent = -1;
        qint64 otherCame = -1;
        // Records when the other sender's talk first appears, on the same clock as its sending.
        QObject::connect(&target.socket, &QTcpSocket::readyRead, [&] {
            if (otherCame < 0 && target.received.join('|').contains("交谈@丙@  来自丙"))
                otherCame = clock.elapsed();
        });
        clock.start();
        // Stops after 200 rounds, after 20 seconds, or once every flooder is disconnected after
        // round 5.
        for (int round = 0; round < 200 && clock.elapsed() < 20000; ++round) {
            int connected = 0;
            for (const auto& flooder : flooders) {
                if (flooder->socket.state() != QAbstractSocket::ConnectedState)
                    continue;
                ++connected;
                // Each full talk forwards about 60 KB, so roughly nine waiting at once pass
                // kSenderBacklogBytes (512 KB); the log is expected to show that drop.
                flooder->say("乙", large);
            }
            if (round == 5) {
                other.say("乙", "来自丙");
                otherSent = clock.elapsed();
            }
            QTest::qWait(5);
            if (connected == 0 && round > 5)
                break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(otherCame >= 0, 5000);
        QVERIFY2(otherCame - otherSent < 1000, qPrintable(QString::number(otherCame - otherSent)));

        for (const auto& flooder : flooders)
            QTRY_COMPARE_WITH_TIMEOUT(flooder->socket.state(), QAbstractSocket::UnconnectedState, 10000);
        for (int i = 0; i < kFlooders; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(target.received.join('|').contains(QString("离开@甲%1").arg(i)), 10000);
        QVERIFY(target.socket.state() == QAbstractSocket::ConnectedState);
        QVERIFY(other.socket.state() == QAbstractSocket::ConnectedState);

        // Linux only: VmHWM in /proc/<pid>/status is the process's peak resident memory in kB,
        // compared below against 50 × 1024.
        QFile status(QString("/proc/%1/status").arg(program.processId()));
        QVERIFY(status.open(QIODevice::ReadOnly));
        qint64 peakKb = -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakKb = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        QVERIFY(peakKb > 0);
        QVERIFY2(peakKb < 50 * 1024, qPrintable(QString::number(peakKb)));

        program.terminate();
        QVERIFY(program.waitForFinished(5000));
        const QString log = QString::fromUtf8(program.readAllStandardError());
        for (int i = 0; i < kFlooders; ++i)
            QVERIFY2(log.contains(QString("断开 甲%1（127.0.0.1）：").arg(i)), qPrintable(log));
        QVERIFY2(log.contains("发送过快"), qPrintable(log));
        // Neither the receiving client nor the well-behaved one may be dropped.
        QVERIFY2(!log.contains("断开 乙") && !log.contains("断开 丙"), qPrintable(log));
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
        // 70000 is above the largest TCP port, 65535; the program is expected to exit with code 2.
        refused.start(QStringLiteral(CHATSERVER_PATH), {"--port", "70000"});
        QVERIFY(refused.waitForFinished(5000));
        QCOMPARE(refused.exitCode(), 2);
    }
};

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestChatServer)
#include "tst_chatserver.moc"
