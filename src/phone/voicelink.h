#pragma once

#include "phone/codecs.h"
#include "phone/waveformat.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

namespace cropdesk::phone {

// The audio of a call: each second recorded is encoded and sent to the peer as datagrams; audio
// datagrams from the peer are decoded and queued for playback as they arrive. No header, no
// sequence: lost or reordered datagrams are played as they come. Works on any pair of QIODevices.
class VoiceLink : public QObject
{
    Q_OBJECT

public:
    explicit VoiceLink(QObject* parent = nullptr);

    // Listens for audio on `port` of `address`; false when the port cannot be bound (see errorString).
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return m_socket.errorString(); }

    // Sends what `capture` records to `peer`:`peerPort` and plays audio from `peer` into `playback`;
    // false for a format the phone cannot encode.
    bool start(const WaveFormat& format, const QHostAddress& peer, quint16 peerPort, QIODevice* capture,
               QIODevice* playback);
    // Stops sending and playing; a partly recorded second and unplayed audio are discarded.
    void stop();
    bool isTalking() const { return m_playback != nullptr; }

signals:
    // The playback device refused samples; reported once per call.
    void playbackFailed();

private:
    void sendRecorded();
    void receive();
    void play();

    QUdpSocket m_socket;
    WaveFormat m_format;
    QHostAddress m_peer;
    quint16 m_peerPort = 0;
    QPointer<QIODevice> m_capture;
    QPointer<QIODevice> m_playback;
    std::unique_ptr<AudioCodec> m_encoder;
    std::unique_ptr<AudioCodec> m_decoder;
    QByteArray m_recorded;
    QByteArray m_unplayed;
    QTimer m_playTimer;
    bool m_playbackFailed = false;
};

} // namespace cropdesk::phone
