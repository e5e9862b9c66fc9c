#include "phone/voicelink.h"

#include "phone/datagrams.h"

#include <QNetworkDatagram>

namespace cropdesk::phone {

namespace {

constexpr qsizetype BytesPerSample = sizeof(qint16);
// A device that falls behind keeps at most this much unplayed audio; older samples go first.
constexpr qsizetype MaxUnplayedSeconds = 5;

} // namespace

VoiceLink::VoiceLink(QObject* parent) : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &VoiceLink::receive);
    m_playTimer.setSingleShot(true);
    m_playTimer.setInterval(20);
    connect(&m_playTimer, &QTimer::timeout, this, &VoiceLink::play);
}

bool VoiceLink::listen(const QHostAddress& address, quint16 port)
{
    return m_socket.bind(address, port);
}

bool VoiceLink::start(const WaveFormat& format, const QHostAddress& peer, quint16 peerPort,
                      QIODevice* capture, QIODevice* playback)
{
    stop();
    m_format = format;
    m_peer = peer;
    m_peerPort = peerPort;
    m_encoder = makeCodec(format);
    m_decoder = makeCodec(format);
    if (!m_encoder || !m_decoder)
        return false;
    m_capture = capture;
    m_playback = playback;
    m_playbackFailed = false;
    connect(capture, &QIODevice::readyRead, this, &VoiceLink::sendRecorded);
    return true;
}

void VoiceLink::stop()
{
    if (m_capture)
        disconnect(m_capture, nullptr, this, nullptr);
    m_capture = nullptr;
    m_playback = nullptr;
    m_playTimer.stop();
    m_recorded.clear();
    m_unplayed.clear();
    m_encoder.reset();
    m_decoder.reset();
}

void VoiceLink::sendRecorded()
{
    if (!m_capture)
        return;
    m_recorded += m_capture->readAll();
    // One datagram burst per recorded second, as the capture buffers fill.
    const qsizetype second = qsizetype(m_format.samplesPerSecond) * BytesPerSample;
    while (m_recorded.size() >= second) {
        const QByteArray encoded = m_encoder->encode(m_recorded.left(second));
        m_recorded.remove(0, second);
        for (const QByteArray& datagram : splitAudio(encoded, m_format.blockAlign))
            m_socket.writeDatagram(datagram, m_peer, m_peerPort);
    }
}

void VoiceLink::receive()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(MaxAudioDatagram);
        // Only the peer of the call is heard; anyone else's audio is dropped, as is audio between calls.
        if (!m_playback || !datagram.senderAddress().isEqual(m_peer, QHostAddress::ConvertV4MappedToIPv4))
            continue;
        m_unplayed += m_decoder->decode(datagram.data());
    }
    const qsizetype limit = MaxUnplayedSeconds * qsizetype(m_format.samplesPerSecond) * BytesPerSample;
    if (m_unplayed.size() > limit)
        m_unplayed.remove(0, m_unplayed.size() - limit);
    play();
}

void VoiceLink::play()
{
    if (!m_playback || m_unplayed.isEmpty())
        return;
    const qint64 written = m_playback->write(m_unplayed);
    if (written < 0) {
        m_unplayed.clear();
        if (!m_playbackFailed) {
            m_playbackFailed = true;
            emit playbackFailed();
        }
        return;
    }
    // A device queue that is full takes the rest a little later.
    m_unplayed.remove(0, written);
    if (!m_unplayed.isEmpty())
        m_playTimer.start();
}

} // namespace cropdesk::phone
