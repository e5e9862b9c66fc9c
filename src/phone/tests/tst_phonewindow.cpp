/*
 * Drives the phone window through its controls, with fake sound devices, an injected format
 * chooser and an injected message sink, while real UDP sockets on loopback stand in for the
 * network. Each test builds a PhoneRun, finds controls by accessible name, and clicks or hovers
 * them. It then checks the window state, the fake devices' records (opened rates, close count,
 * volume, played bytes) and the messages the window reported instead of showing boxes. Two windows
 * bound to different loopback addresses on one audio port make a real call between them.
 */
#include "fifodevice.h"
#include "phone/formatdialog.h"
#include "phone/tform2.h"
#include "tone.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace cropdesk::phone;
using namespace cropdesk::phone::testing;

namespace {

const QHostAddress Home(QStringLiteral("127.0.0.1"));
const QHostAddress Neighbour(QStringLiteral("127.0.0.2"));

// The probe socket closes on return, so the port is only known to have been free at that moment.
quint16 freePort()
{
    QUdpSocket probe;
    if (!probe.bind(Home, 0))
        return 0;
    return probe.localPort();
}

// Fails the test unless exactly one child of type T carries the accessible name. It returns the
// first match, or null when there is none.
template <class T = QWidget> T* control(QWidget* root, const QString& name)
{
    QList<T*> found;
    for (T* candidate : root->findChildren<T*>())
        if (candidate->accessibleName() == name)
            found.append(candidate);
    if (found.size() != 1)
        QTest::qFail(qPrintable(QStringLiteral("%1 controls named \"%2\"").arg(found.size()).arg(name)),
                     __FILE__, __LINE__);
    return found.value(0);
}

// Sound devices that record from a fifo and play into a buffer, or fail to open as told.
class FakeDevices final : public AudioDevices
{
public:
    // Each open records the requested rate, so tests can check which devices were opened and at
    // what rate.
    QIODevice* openPlayback(int sampleRate, int* error) override
    {
        rates.append(sampleRate);
        if (playbackError) {
            *error = playbackError;
            return nullptr;
        }
        // The buffer is emptied on every open, so played bytes always belong to the current call.
        played.setData({});
        // When refuseSamples is set, the buffer opens read-only, so the window's writes to it
        // fail.
        played.open(refuseSamples ? QIODevice::ReadOnly : QIODevice::WriteOnly);
        return &played;
    }
    QIODevice* openCapture(int sampleRate, int* error) override
    {
        rates.append(sampleRate);
        if (captureError) {
            *error = captureError;
            return nullptr;
        }
        return &recorder;
    }
    void close() override
    {
        // Only the playback buffer is closed; the recorder fifo is left as it is.
        played.close();
        ++closed;
    }
    void setVolume(quint16 level) override { volume = level; }

    int playbackError = 0;
    int captureError = 0;
    bool refuseSamples = false; // the playback device opens but takes nothing
    QList<int> rates;
    int closed = 0;
    // A volume of -1 means the window never set one.
    int volume = -1;
    FifoDevice recorder;
    QBuffer played;
};

// One phone window on loopback with fake devices; it answers the format chooser from `answers`
// and keeps the messages it would have shown.
struct PhoneRun
{
    // Each default argument calls freePort separately, so the audio and message ports differ
    // unless a test passes them.
    explicit PhoneRun(const QHostAddress& address = Home, quint16 audioPort = freePort(),
                      quint16 messagePort = freePort())
        : audioPort(audioPort), messagePort(messagePort)
    {
        PhoneSetup setup;
        setup.listenAddress = address;
        setup.audioPort = audioPort;
        setup.messagePort = messagePort;
        setup.soundFolder = folder.path();
        setup.devices = &devices;
        // Every preset the window offers is logged. Queued answers are consumed in order, and an
        // empty queue answers as a cancel would.
        setup.chooseFormat = [this](QWidget*, const WaveFormat& preset) -> std::optional<WaveFormat> {
            presets.append(preset);
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
        // Reports are collected instead of shown, so a test can assert on them and no dialog
        // blocks it.
        setup.report = [this](QWidget*, const QString& text) { messages.append(text); };
        window = std::make_unique<Tform2>(setup);
        window->show();
    }

    QLineEdit* field(const QString& name) { return control<QLineEdit>(window.get(), name); }
    QPushButton* button(const QString& name) { return control<QPushButton>(window.get(), name); }
    // The message panel is found by object name, since it has no accessible name.
    QLabel* messagePanel() { return window->findChild<QLabel*>(QStringLiteral("messagePanel")); }
    // The one label showing `text`; null when none or several do.
    QLabel* labelShowing(const QString& text)
    {
        QList<QLabel*> found;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == text)
                found.append(label);
        // Requiring exactly one match keeps a rung or another label that happens to show the same
        // text from being taken for the one sought.
        return found.size() == 1 ? found.at(0) : nullptr;
    }

    QTemporaryDir folder;
    FakeDevices devices;
    QList<std::optional<WaveFormat>> answers;
    QList<WaveFormat> presets;
    QStringList messages;
    quint16 audioPort;
    quint16 messagePort;
    // The window is declared last, so it is destroyed first, before the devices and folder it
    // points to.
    std::unique_ptr<Tform2> window;
};

void hover(QWidget* widget)
{
    // The enter event goes straight to the widget, so no real pointer has to move. The window
    // reacts to it through its event filter or the widget's status tip.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(widget, &enter);
}

} // namespace

class TestPhoneWindow : public QObject
{
    Q_OBJECT

private slots:
    void startsIdleWithBothButtons();
    void hints_data();
    void hints();
    void volumeLadder_data();
    void volumeLadder();
    void messageNotice_data();
    void messageNotice();
    void formatChooser();
    void cancellingTheFormatStaysIdle();
    void startAndStop();
    void devicesThatCannotOpen_data();
    void devicesThatCannotOpen();
    void callBetweenTwoWindows();
    void playbackThatRefusesSamples();
    void portThatIsTaken();
    void notificationSound_data();
    void notificationSound();
    void machineWithoutSoundDevices();
};

void TestPhoneWindow::startsIdleWithBothButtons()
{
    PhoneRun run;
    QVERIFY(run.messages.isEmpty());
    QCOMPARE(run.window->windowTitle(), QStringLiteral("网络电话"));
    QVERIFY(run.window->findChild<QGroupBox*>()->title() == QStringLiteral("设置选项"));
    // The peer field starts on the loopback address.
    QCOMPARE(run.field(QStringLiteral("对方IP地址："))->text(), QStringLiteral("127.0.0.1"));
    QLineEdit* local = run.field(QStringLiteral("本机IP地址："));
    QVERIFY(local->isReadOnly());
    // The local field shows an IPv4 address, read-only.
    QCOMPARE(QHostAddress(local->text()).protocol(), QAbstractSocket::IPv4Protocol);
    // Entering the field shows the address afresh.
    const QString address = local->text();
    // The field's text is spoiled so that the focus-in event can be seen to restore it.
    local->setText(QStringLiteral("stale"));
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(local, &focusIn);
    QCOMPARE(local->text(), address);
    QVERIFY(run.button(QStringLiteral("开始语音"))->isEnabled());
    // At start both the start and stop buttons are enabled. Only after a stop click does the stop
    // button turn off.
    QVERIFY(run.button(QStringLiteral("停止语音"))->isEnabled());

    // The ladder: 255 at the top, down to 30 in steps of 15, and the label showing 255.
    int previousY = -1;
    // 255 down to 30 in steps of 15 is 16 rungs, and each must sit lower on screen than the one
    // before.
    for (int value = 255; value >= 30; value -= 15) {
        QPushButton* rung = run.button(QString::number(value));
        QVERIFY(rung);
        QVERIFY(rung->y() > previousY);
        previousY = rung->y();
    }
    // The window's only buttons are start, stop and the 16 rungs.
    QCOMPARE(run.window->findChildren<QPushButton*>().size(), 2 + 16);
    QVERIFY(run.labelShowing(QStringLiteral("255")));

    // The status bar holds the fixed status panel first, then the message panel, which starts
    // empty.
    const QList<QLabel*> panels = run.window->statusBar()->findChildren<QLabel*>();
    QCOMPARE(panels.size(), 2);
    QCOMPARE(panels.at(0)->text(), QStringLiteral("状态"));
    QVERIFY(panels.at(0)->alignment() & Qt::AlignHCenter);
    QCOMPARE(panels.at(1), run.messagePanel());
    QCOMPARE(run.messagePanel()->text(), QString());

    // Setting CROPDESK_SCREENSHOT to a path saves an image of the idle window there.
    if (const QString shot = qEnvironmentVariable("CROPDESK_SCREENSHOT"); !shot.isEmpty())
        run.window->grab().save(shot);
}

void TestPhoneWindow::hints_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("hint");
    QTest::newRow("peer") << QStringLiteral("对方IP地址：")
                          << QStringLiteral("在这里输入对方IP地址，点连接就可以跟对方通话了");
    QTest::newRow("local") << QStringLiteral("本机IP地址：")
                           << QStringLiteral("这里显示的是你的机器的IP地址");
}

void TestPhoneWindow::hints()
{
    QFETCH(QString, field);
    QFETCH(QString, hint);
    PhoneRun run;
    hover(run.field(field));
    // Hovering a field puts its status tip into the message panel.
    QCOMPARE(run.messagePanel()->text(), hint);
    // The status bar keeps its two panels; nothing covers them.
    QCOMPARE(run.window->statusBar()->currentMessage(), QString());
}

void TestPhoneWindow::volumeLadder_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("volume");
    // The device volume is the ladder value times 256, as in 30 * 256 = 7680 and 255 * 256 =
    // 65280.
    QTest::newRow("lowest") << 30 << 7680;
    QTest::newRow("middle") << 135 << 34560;
    QTest::newRow("top") << 255 << 65280;
}

void TestPhoneWindow::volumeLadder()
{
    QFETCH(int, value);
    QFETCH(int, volume);
    PhoneRun run;
    // Hovering 150 first moves the volume label off its starting 255, so the label can be found by
    // text. The second hover then proves it follows each rung.
    hover(run.button(QStringLiteral("150")));
    QLabel* label = run.labelShowing(QStringLiteral("150"));
    QVERIFY(label);
    hover(run.button(QString::number(value)));
    QCOMPARE(label->text(), QString::number(value));
    QCOMPARE(run.devices.volume, volume);
}

void TestPhoneWindow::messageNotice_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("hello from another machine") << QStringLiteral("127.0.0.2") << QByteArray("6|hello");
    QTest::newRow("number past the end") << QStringLiteral("127.0.0.3") << QByteArray("99999|x");
    QTest::newRow("not a number") << QStringLiteral("127.0.0.4") << QByteArray("abc|x");
    // Each row sends from its own loopback address, and even an empty or malformed datagram raises
    // the notice.
    QTest::newRow("empty") << QStringLiteral("127.0.0.5") << QByteArray();
}

void TestPhoneWindow::messageNotice()
{
    QFETCH(QString, sender);
    QFETCH(QByteArray, datagram);
    PhoneRun run;
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress(sender), 0));
    QCOMPARE(peer.writeDatagram(datagram, Home, run.messagePort), qint64(datagram.size()));
    // Datagrams arrive through the event loop, so the comparison retries until the notice appears.
    QTRY_COMPARE(run.messagePanel()->text(), QStringLiteral("有新消息到达..."));
    // The sender's address replaces the peer field, so the next call goes back to whoever wrote.
    QCOMPARE(run.field(QStringLiteral("对方IP地址："))->text(), sender);
    QVERIFY(run.messages.isEmpty());
}

void TestPhoneWindow::formatChooser()
{
    const QList<WaveFormat> formats = offeredFormats();
    // A dialog built with a preset selects the matching entry in the list and reports that format
    // until the choice changes.
    FormatDialog preset(gsm610());
    auto* list = control<QComboBox>(&preset, QStringLiteral("格式："));
    QCOMPARE(list->count(), formats.size());
    QCOMPARE(list->currentText(), QStringLiteral("GSM 6.10  8.000 kHz, 单声道, 1625 字节/秒"));
    QCOMPARE(preset.format(), gsm610());
    list->setCurrentIndex(2);
    QCOMPARE(preset.format(), formats.at(2));
    QCOMPARE(list->currentText(), QStringLiteral("CCITT u-Law  8.000 kHz, 8 位, 单声道, 8000 字节/秒"));
    QVERIFY(control<QPushButton>(&preset, QStringLiteral("确定")));
    QVERIFY(control<QPushButton>(&preset, QStringLiteral("取消")));

    // A later call starts from the last choice.
    FormatDialog later(formats.at(4));
    QCOMPARE(control<QComboBox>(&later, QStringLiteral("格式："))->currentIndex(), 4);
}

void TestPhoneWindow::cancellingTheFormatStaysIdle()
{
    PhoneRun run;
    run.answers = {std::nullopt};
    run.button(QStringLiteral("开始语音"))->click();
    // Even a cancelled start asks the chooser, offering the initial GSM 6.10 preset.
    QCOMPARE(run.presets, QList<WaveFormat>{gsm610()});
    QVERIFY(run.button(QStringLiteral("开始语音"))->isEnabled());
    QVERIFY(!run.window->isTalking());
    // No device was opened, because cancelling returns before any open.
    QVERIFY(run.devices.rates.isEmpty());

    // "停止语音" while idle only sets the buttons.
    run.button(QStringLiteral("停止语音"))->click();
    QVERIFY(run.button(QStringLiteral("开始语音"))->isEnabled());
    QVERIFY(!run.button(QStringLiteral("停止语音"))->isEnabled());
    QVERIFY(run.messages.isEmpty());
}

void TestPhoneWindow::startAndStop()
{
    PhoneRun run;
    const WaveFormat aLaw = offeredFormats().at(1);
    run.answers = {aLaw, gsm610()};
    QPushButton* start = run.button(QStringLiteral("开始语音"));
    QPushButton* stop = run.button(QStringLiteral("停止语音"));

    start->click();
    QVERIFY(run.window->isTalking());
    QVERIFY(!start->isEnabled());
    QVERIFY(stop->isEnabled());
    // Playback then capture are each opened at the chosen format's 8000 Hz.
    QCOMPARE(run.devices.rates, (QList<int>{8000, 8000}));

    stop->click();
    QVERIFY(!run.window->isTalking());
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(run.devices.closed > 0);

    // The next choice starts from the last one.
    start->click();
    // The second chooser call is offered the A-law chosen before, not the initial preset.
    QCOMPARE(run.presets, (QList<WaveFormat>{gsm610(), aLaw}));
    // Closing the window hangs up.
    const int closedBefore = run.devices.closed;
    // Closing the window runs closeEvent, which stops the call and closes the devices again.
    run.window->close();
    QVERIFY(!run.window->isTalking());
    QVERIFY(run.devices.closed > closedBefore);
    QVERIFY(run.messages.isEmpty());
}

void TestPhoneWindow::devicesThatCannotOpen_data()
{
    QTest::addColumn<int>("playbackError");
    QTest::addColumn<int>("captureError");
    QTest::addColumn<QString>("message");
    // The device's error number appears at the end of the reported message.
    QTest::newRow("playback") << 2 << 0 << QStringLiteral("Problem creating playing handle 2");
    QTest::newRow("recording") << 0 << 4 << QStringLiteral("Problem creating record handle 4");
}

void TestPhoneWindow::devicesThatCannotOpen()
{
    QFETCH(int, playbackError);
    QFETCH(int, captureError);
    QFETCH(QString, message);
    PhoneRun run;
    run.devices.playbackError = playbackError;
    run.devices.captureError = captureError;
    run.answers = {gsm610()};
    run.button(QStringLiteral("开始语音"))->click();
    QCOMPARE(run.messages, QStringList{message});
    QVERIFY(!run.window->isTalking());
    QVERIFY(run.button(QStringLiteral("开始语音"))->isEnabled());
    if (captureError)
        QVERIFY(!run.devices.played.isOpen()); // the playback opened first is closed again
}

void TestPhoneWindow::callBetweenTwoWindows()
{
    const quint16 audioPort = freePort();
    PhoneRun caller(Home, audioPort);
    PhoneRun callee(Neighbour, audioPort);
    caller.field(QStringLiteral("对方IP地址："))->setText(Neighbour.toString());
    caller.answers = {gsm610()};
    callee.answers = {gsm610()};
    caller.button(QStringLiteral("开始语音"))->click();
    callee.button(QStringLiteral("开始语音"))->click();
    QVERIFY(caller.window->isTalking() && callee.window->isTalking());

    const QByteArray second = tone(1000, 8000, 1.0);
    caller.devices.recorder.feed(second);
    // One second of tone fed to the caller's recorder must come out of the callee's playback at
    // the same size.
    QTRY_COMPARE(callee.devices.played.size(), second.size());
    const double share = energyShareAt(callee.devices.played.data(), 1000, 8000);
    // Most of the received energy must lie at 1000 Hz, which shows the tone survived encoding and
    // sending.
    QVERIFY2(share > 0.9, qPrintable(QString::number(share)));
    QVERIFY(caller.messages.isEmpty() && callee.messages.isEmpty());
}

void TestPhoneWindow::playbackThatRefusesSamples()
{
    PhoneRun run;
    run.devices.refuseSamples = true;
    run.answers = {gsm610()};
    run.button(QStringLiteral("开始语音"))->click();
    QVERIFY(run.window->isTalking());

    QUdpSocket peer;
    QVERIFY(peer.bind(Home, 0));
    const QByteArray block = makeCodec(gsm610())->encode(tone(1000, 8000, 0.04));
    peer.writeDatagram(block, Home, run.audioPort);
    QTRY_COMPARE(run.messages, QStringList{QStringLiteral("WaveOutWrite error")});
    // Once per call, not once per datagram.
    peer.writeDatagram(block, Home, run.audioPort);
    // The wait gives the second datagram time to reach the window before the count is checked.
    QTest::qWait(50);
    QCOMPARE(run.messages.size(), 1);
}

void TestPhoneWindow::portThatIsTaken()
{
    QUdpSocket squatter;
    QVERIFY(squatter.bind(Home, 0));
    // The audio port is already held by the squatter, so the audio link fails to bind while the
    // message port is free.
    PhoneRun run(Home, squatter.localPort());
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messages.at(0).startsWith(QStringLiteral("UDP %1: ").arg(squatter.localPort())),
             qPrintable(run.messages.at(0)));
    // The report carries the port and a non-empty error text after it.
    QVERIFY(run.messages.at(0).size() > QStringLiteral("UDP %1: ").arg(squatter.localPort()).size());
    // The messages still arrive on their own port.
    QUdpSocket peer;
    QVERIFY(peer.bind(Neighbour, 0));
    peer.writeDatagram("6|hello", Home, run.messagePort);
    QTRY_COMPARE(run.messagePanel()->text(), QStringLiteral("有新消息到达..."));
}

void TestPhoneWindow::notificationSound_data()
{
    QTest::addColumn<bool>("alreadyThere");
    QTest::newRow("written and removed") << false;
    QTest::newRow("someone else's file stays") << true;
}

void TestPhoneWindow::notificationSound()
{
    QFETCH(bool, alreadyThere);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("msg.mp3"));
    // A file already at the sound path must be left untouched and not replaced.
    if (alreadyThere) {
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not ours");
    }
    FakeDevices devices;
    PhoneSetup setup;
    setup.listenAddress = Home;
    setup.audioPort = freePort();
    setup.messagePort = freePort();
    setup.soundFolder = folder.path();
    setup.devices = &devices;
    // No chooser or report is set here, which this test does not need, since it never starts a
    // call.
    Tform2 window(setup);
    window.show();
    QCOMPARE(window.soundFile(), path);

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    written.close();
    if (alreadyThere) {
        QCOMPARE(content, QByteArray("not ours"));
    } else {
        // A file the window wrote itself must have the expected size and one of the expected
        // leading byte patterns.
        QCOMPARE(content.size(), 1224);
        QVERIFY(content.startsWith("\xff\xe3") || content.startsWith("\xff\xf3") ||
                content.startsWith("ID3"));
    }

    window.close();
    // On close the window deletes only the file it wrote.
    QCOMPARE(QFileInfo::exists(path), alreadyThere);
}

void TestPhoneWindow::machineWithoutSoundDevices()
{
    // This test runs only where the system offers no audio output.
    if (!QMediaDevices::audioOutputs().isEmpty())
        QSKIP("this machine has a playback device");
    QTemporaryDir folder;
    PhoneSetup setup;
    setup.listenAddress = Home;
    setup.audioPort = freePort();
    setup.messagePort = freePort();
    setup.soundFolder = folder.path();
    // No devices are injected, so the window uses the system devices, and the chooser accepts
    // whatever preset it is offered.
    setup.chooseFormat = [](QWidget*, const WaveFormat& preset) { return std::optional(preset); };
    QStringList messages;
    setup.report = [&messages](QWidget*, const QString& text) { messages.append(text); };
    Tform2 window(setup);
    window.show();
    control<QPushButton>(&window, QStringLiteral("开始语音"))->click();
    // With no output, opening playback fails with error 1.
    QCOMPARE(messages, QStringList{QStringLiteral("Problem creating playing handle 1")});
    QVERIFY(!window.isTalking());
}

QTEST_MAIN(TestPhoneWindow)
#include "tst_phonewindow.moc"
