#include "fifodevice.h"
#include "phone/voicelink.h"
#include "tone.h"

#include <QBuffer>
#include <QUdpSocket>
#include <QtTest>

using namespace cropdesk::phone;
using namespace cropdesk::phone::testing;

namespace {

const QHostAddress Caller(QStringLiteral("127.0.0.1"));
const QHostAddress Callee(QStringLiteral("127.0.0.2"));
const QHostAddress Stranger(QStringLiteral("127.0.0.3"));

// A UDP port free on loopback now; both ends of a call listen on it at their own address.
quint16 freePort()
{
    QUdpSocket probe;
    if (!probe.bind(Caller, 0))
        return 0;
    return probe.localPort();
}

// One end of a call: a link listening at `address`, recording from a fifo, playing into a buffer.
struct Phone
{
    explicit Phone(const QHostAddress& address, quint16 port) : port(port)
    {
        listening = link.listen(address, port);
        played.open(QIODevice::WriteOnly);
    }
    void call(const QHostAddress& peer, const WaveFormat& format = gsm610())
    {
        link.start(format, peer, port, &recorder, &played);
    }

    quint16 port;
    bool listening = false;
    VoiceLink link;
    FifoDevice recorder;
    QBuffer played;
};

} // namespace

class TestVoiceLink : public QObject
{
    Q_OBJECT

private slots:
    void toneOverLoopback_data();
    void toneOverLoopback();
    void onlyThePeerIsHeard();
    void audioBetweenCallsIsDropped();
};

void TestVoiceLink::toneOverLoopback_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("GSM 6.10") << 0;
    QTest::newRow("A-law") << 1;
    QTest::newRow("µ-law") << 2;
    QTest::newRow("PCM 8 bit") << 3;
    // 16000 bytes a second: the receiver reads at most 10000 bytes of a datagram, so the whole
    // second arrives only when it was sent in two.
    QTest::newRow("PCM 16 bit, over 10000 bytes a second") << 4;
}

void TestVoiceLink::toneOverLoopback()
{
    QFETCH(int, format);
    const WaveFormat chosen = offeredFormats().at(format);

    const quint16 port = freePort();
    Phone caller(Caller, port);
    Phone callee(Callee, port);
    QVERIFY(caller.listening && callee.listening);
    caller.call(Callee, chosen);
    callee.call(Caller, chosen);

    const QByteArray second = tone(1000, 8000, 1.0);
    // Half a second is not yet a full capture buffer: nothing goes out.
    caller.recorder.feed(second.left(8000));
    QTest::qWait(50);
    QCOMPARE(callee.played.size(), 0);

    caller.recorder.feed(second.mid(8000));
    QTRY_COMPARE(callee.played.size(), second.size());
    const double share = energyShareAt(callee.played.data(), 1000, 8000);
    QVERIFY2(share > 0.9, qPrintable(QString::number(share)));
    // The call is one way here: nothing came back to the caller.
    QCOMPARE(caller.played.size(), 0);
}

void TestVoiceLink::onlyThePeerIsHeard()
{
    const quint16 port = freePort();
    Phone callee(Callee, port);
    QVERIFY(callee.listening);
    callee.call(Caller);

    const QByteArray block = makeCodec(gsm610())->encode(tone(1000, 8000, 0.04)); // one 65-byte block
    QCOMPARE(block.size(), 65);
    QUdpSocket stranger;
    QVERIFY(stranger.bind(Stranger, 0));
    QUdpSocket peer;
    QVERIFY(peer.bind(Caller, 0));

    stranger.writeDatagram(block, Callee, port);
    stranger.writeDatagram(block, Callee, port);
    peer.writeDatagram(block, Callee, port);
    // Only the peer's block is played: 320 samples.
    QTRY_COMPARE(callee.played.size(), 640);
    QTest::qWait(50);
    QCOMPARE(callee.played.size(), 640);
}

void TestVoiceLink::audioBetweenCallsIsDropped()
{
    const quint16 port = freePort();
    Phone callee(Callee, port);
    QVERIFY(callee.listening);
    QUdpSocket peer;
    QVERIFY(peer.bind(Caller, 0));
    const QByteArray block = makeCodec(gsm610())->encode(tone(1000, 8000, 0.04));

    peer.writeDatagram(block, Callee, port); // before the call: dropped
    QTest::qWait(50);
    callee.call(Caller);
    peer.writeDatagram(block, Callee, port);
    QTRY_COMPARE(callee.played.size(), 640);

    callee.link.stop();
    QVERIFY(!callee.link.isTalking());
    peer.writeDatagram(block, Callee, port); // after the call: dropped
    QTest::qWait(50);
    QCOMPARE(callee.played.size(), 640);
}

QTEST_GUILESS_MAIN(TestVoiceLink)
#include "tst_voicelink.moc"
