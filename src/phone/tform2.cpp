/*
 * Builds the phone's main window and connects it to the voice link, the message inbox and the
 * sound devices. The constructor fills in any device set or chooser the setup left empty, lays out
 * the fields, buttons and volume ladder, then starts listening on the audio and message ports.
 * Starting a call asks for a format, opens playback then capture, and hands both to the link.
 * Stopping, closing and destruction all end the call and close the devices. Status tips, focus on
 * the local field and hovering over rungs are caught in event and eventFilter, and failures go
 * through report.
 */
#include "phone/tform2.h"

#include "phone/formatdialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

namespace cropdesk::phone {

namespace {

// 16 rungs from 255 down by 15 end at 255 - 15 * 15 = 30.
constexpr int LadderSteps = 16;
constexpr int LadderTop = 255;
constexpr int LadderStep = 15;

} // namespace

// Picks the last non-loopback IPv4 address in interface order. Failing that, it takes the last
// loopback one, and with none at all it returns 127.0.0.1.
QString localAddress()
{
    QString last;
    QString lastLoopback;
    const auto addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        (address.isLoopback() ? lastLoopback : last) = address.toString();
    }
    if (!last.isEmpty())
        return last;
    return lastLoopback.isEmpty() ? QStringLiteral("127.0.0.1") : lastLoopback;
}

Tform2::Tform2(PhoneSetup setup, QWidget* parent)
    : QMainWindow(parent), m_setup(std::move(setup)), m_sound(m_setup.soundFolder)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("网络电话"));
    // Without injected devices the window owns a system set. m_devices points at whichever is in
    // use and is never null afterwards.
    if (!m_setup.devices)
        m_systemDevices = std::make_unique<SystemAudioDevices>();
    m_devices = m_setup.devices ? m_setup.devices : m_systemDevices.get();
    if (!m_setup.chooseFormat)
        m_setup.chooseFormat = &FormatDialog::choose;

    auto* central = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("设置选项"), central);
    auto* grid = new QGridLayout(group);

    m_peerField = new QLineEdit(QStringLiteral("127.0.0.1"), group);
    m_peerField->setAccessibleName(QStringLiteral("对方IP地址："));
    m_peerField->setStatusTip(QStringLiteral("在这里输入对方IP地址，点连接就可以跟对方通话了"));
    m_localField = new QLineEdit(group);
    m_localField->setReadOnly(true);
    m_localField->setAccessibleName(QStringLiteral("本机IP地址："));
    m_localField->setStatusTip(QStringLiteral("这里显示的是你的机器的IP地址"));
    // The filter refreshes the address each time the field gains focus.
    m_localField->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("对方IP地址："), group), 0, 0);
    grid->addWidget(m_peerField, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("本机IP地址："), group), 1, 0);
    grid->addWidget(m_localField, 1, 1, 1, 2);

    m_startButton = new QPushButton(QStringLiteral("开始语音"), group);
    m_stopButton = new QPushButton(QStringLiteral("停止语音"), group);
    for (QPushButton* button : {m_startButton, m_stopButton})
        button->setAccessibleName(button->text());
    connect(m_startButton, &QPushButton::clicked, this, &Tform2::startTalking);
    connect(m_stopButton, &QPushButton::clicked, this, &Tform2::stopTalking);
    grid->addWidget(m_startButton, 2, 1);
    grid->addWidget(m_stopButton, 2, 2);
    grid->setRowStretch(3, 1);

    // The ladder: the higher the button, the louder; each is wider than the one below it.
    auto* ladder = new QVBoxLayout;
    ladder->setSpacing(1);
    for (int step = 0; step < LadderSteps; ++step) {
        const int value = LadderTop - step * LadderStep;
        auto* rung = new QPushButton(group);
        rung->setAccessibleName(QString::number(value));
        // The width grows with the value, as in 255 giving 8 + 31 = 39 pixels and 30 giving 8 + 3
        // = 11.
        rung->setFixedSize(8 + value / 8, 7);
        rung->setFocusPolicy(Qt::NoFocus);
        // The volume property is what eventFilter looks for to tell a rung from other watched
        // widgets.
        rung->setProperty("volume", value);
        rung->installEventFilter(this);
        ladder->addWidget(rung, 0, Qt::AlignRight);
        m_ladder.append(rung);
    }
    m_volumeLabel = new QLabel(QString::number(LadderTop), group);
    m_volumeLabel->setAlignment(Qt::AlignCenter);
    ladder->addWidget(m_volumeLabel, 0, Qt::AlignRight);
    grid->addLayout(ladder, 0, 3, 4, 1);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(group);
    setCentralWidget(central);

    auto* statusPanel = new QLabel(QStringLiteral("状态"), this);
    statusPanel->setAlignment(Qt::AlignCenter);
    statusPanel->setMinimumWidth(60);
    m_messagePanel = new QLabel(this);
    m_messagePanel->setObjectName(QStringLiteral("messagePanel"));
    // Wide enough for the longer hint, which is the peer field's.
    m_messagePanel->setMinimumWidth(
        m_messagePanel->fontMetrics().horizontalAdvance(m_peerField->statusTip()) + 8);
    for (QLabel* panel : {statusPanel, m_messagePanel})
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addWidget(statusPanel);
    statusBar()->addWidget(m_messagePanel, 1);
    statusBar()->setSizeGripEnabled(false);

    showLocalAddress();
    // Listening starts in the constructor, so incoming messages are noticed before any call.
    listen();
    connect(&m_inbox, &MessageInbox::messageArrived, this,
            [this](const QHostAddress& sender, const QByteArray&) { messageArrived(sender); });
    connect(&m_link, &VoiceLink::playbackFailed, this,
            [this] { report(QStringLiteral("WaveOutWrite error")); });
    // The status bar lays out its panels only when shown; make room for them now.
    setFixedSize(
        sizeHint().expandedTo(QSize(statusPanel->minimumWidth() + m_messagePanel->minimumWidth() + 24, 0)));
}

Tform2::~Tform2()
{
    // Destruction ends any call and closes the devices, as stopTalking works whether or not a call
    // is running.
    stopTalking();
}

void Tform2::listen()
{
    const auto failed = [this](quint16 port, const QString& error) {
        report(QStringLiteral("UDP %1: %2").arg(port).arg(error));
    };
    // Each port is tried on its own, so a failed audio port still leaves messages listening.
    if (!m_link.listen(m_setup.listenAddress, m_setup.audioPort))
        failed(m_setup.audioPort, m_link.errorString());
    if (!m_inbox.listen(m_setup.listenAddress, m_setup.messagePort))
        failed(m_setup.messagePort, m_inbox.errorString());
}

void Tform2::startTalking()
{
    const QHostAddress peer(m_peerField->text().trimmed());
    // The chooser is offered the last accepted format. A cancel returns here and leaves m_format
    // as it was.
    const std::optional<WaveFormat> chosen = m_setup.chooseFormat(this, m_format);
    if (!chosen)
        return;
    // The choice is kept even if the devices then fail, so the next start offers it again.
    m_format = *chosen;

    int error = 0;
    QIODevice* playback = m_devices->openPlayback(int(m_format.samplesPerSecond), &error);
    if (!playback) {
        report(QStringLiteral("Problem creating playing handle %1").arg(error));
        return;
    }
    QIODevice* capture = m_devices->openCapture(int(m_format.samplesPerSecond), &error);
    if (!capture) {
        // Closing the device set releases the playback already opened.
        m_devices->close();
        report(QStringLiteral("Problem creating record handle %1").arg(error));
        return;
    }
    if (!m_link.start(m_format, peer, m_setup.audioPort, capture, playback)) {
        // Nothing is reported when the link refuses to start; only the devices are closed.
        m_devices->close();
        return;
    }
    // The buttons change only once the link is running.
    m_startButton->setEnabled(false);
    m_stopButton->setEnabled(true);
}

void Tform2::stopTalking()
{
    m_link.stop();
    m_devices->close();
    m_startButton->setEnabled(true);
    m_stopButton->setEnabled(false);
}

void Tform2::showLocalAddress()
{
    m_localField->setText(localAddress());
}

void Tform2::setVolume(int value)
{
    m_volumeLabel->setText(QString::number(value));
    // Multiplying by 256 maps the ladder's 30 to 255 onto 7680 to 65280, within quint16.
    m_devices->setVolume(quint16(value * 256));
}

void Tform2::messageArrived(const QHostAddress& sender)
{
    m_messagePanel->setText(QStringLiteral("有新消息到达..."));
    // The sender goes into the peer field, so the next start calls it back.
    m_peerField->setText(sender.toString());
}

void Tform2::report(const QString& text)
{
    // With no injected report the text is shown in a warning box with the window title.
    if (m_setup.report)
        m_setup.report(this, text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

bool Tform2::event(QEvent* event)
{
    // Hints go to the message panel, leaving the status bar's two panels in place.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip, such as the one sent on leaving a widget, keeps the last hint showing.
        if (!tip.isEmpty())
            m_messagePanel->setText(tip);
        // Accepting the event keeps QMainWindow from writing the tip over the status bar's panels.
        return true;
    }
    return QMainWindow::event(event);
}

bool Tform2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_localField && event->type() == QEvent::FocusIn)
        showLocalAddress();
    else if (event->type() == QEvent::Enter && watched->property("volume").isValid())
        setVolume(watched->property("volume").toInt());
    // The event is never swallowed here, so the field and rungs still handle it as usual.
    return QMainWindow::eventFilter(watched, event);
}

void Tform2::closeEvent(QCloseEvent* event)
{
    stopTalking();
    // The call stops before the sound file is removed.
    m_sound.remove();
    event->accept();
}

} // namespace cropdesk::phone
