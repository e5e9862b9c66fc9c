#pragma once

#include "phone/audiodevices.h"
#include "phone/datagrams.h"
#include "phone/messageinbox.h"
#include "phone/notificationsound.h"
#include "phone/voicelink.h"
#include "phone/waveformat.h"

#include <QHostAddress>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cropdesk::phone {

// What the window runs on; the defaults are the real program's. Tests listen on loopback and
// free ports, answer the format chooser and read the messages.
struct PhoneSetup
{
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 audioPort = AudioPort;
    quint16 messagePort = MessagePort;
    QString soundFolder = NotificationSound::defaultFolder();
    // The machine's sound devices when null.
    AudioDevices* devices = nullptr;
    // FormatDialog when empty.
    std::function<std::optional<WaveFormat>(QWidget*, const WaveFormat& preset)> chooseFormat;
    // A message box when empty.
    std::function<void(QWidget*, const QString&)> report;
};

// The phone's one window "网络电话": the peer's address, start and stop of a call, the playback
// volume ladder, and a status bar that tells when a message has arrived.
class Tform2 : public QMainWindow
{
    Q_OBJECT

public:
    explicit Tform2(PhoneSetup setup = {}, QWidget* parent = nullptr);
    ~Tform2() override;

    bool isTalking() const { return m_link.isTalking(); }
    QString soundFile() const { return m_sound.filePath(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void startTalking();
    void stopTalking();
    void showLocalAddress();
    void setVolume(int value);
    void messageArrived(const QHostAddress& sender);
    void report(const QString& text);
    void listen();

    PhoneSetup m_setup;
    std::unique_ptr<AudioDevices> m_systemDevices;
    AudioDevices* m_devices = nullptr;
    NotificationSound m_sound;
    VoiceLink m_link;
    MessageInbox m_inbox;
    WaveFormat m_format = gsm610();

    QLineEdit* m_peerField = nullptr;
    QLineEdit* m_localField = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_volumeLabel = nullptr;
    QLabel* m_messagePanel = nullptr;
    QList<QPushButton*> m_ladder;
};

// The address other machines reach this one at: the last IPv4 address of its interfaces, not
// counting loopback unless there is nothing else.
QString localAddress();

} // namespace cropdesk::phone
