#pragma once

#include <QByteArray>
#include <QList>

namespace cropdesk::phone {

// The phone's UDP ports: raw audio, and message notices from a peer.
constexpr quint16 AudioPort = 5134;
constexpr quint16 MessagePort = 5289;

// One audio datagram carries at most this many bytes; the receiver reads no more than this.
constexpr qsizetype MaxAudioDatagram = 10000;

// Cuts one second of encoded audio into datagrams of at most MaxAudioDatagram bytes, each
// holding whole blocks of `blockAlign` bytes so that every datagram decodes on its own.
QList<QByteArray> splitAudio(const QByteArray& audio, int blockAlign);

// The text of a message datagram "<number>|<text>": the number minus one bytes after the first "|",
// never more than the datagram holds. A datagram without a "|" or with no usable number has no text.
QByteArray messageText(const QByteArray& datagram);

} // namespace cropdesk::phone
