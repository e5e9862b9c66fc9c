/*
 * Packs encoded audio into audio datagrams and parses the text out of message datagrams.
 */
#include "phone/datagrams.h"

#include <algorithm>

namespace cropdesk::phone {

QList<QByteArray> splitAudio(const QByteArray& audio, int blockAlign)
{
    const qsizetype block = std::max(1, blockAlign);
    // The largest whole number of blocks that fits: 65-byte GSM blocks give 153 × 65 = 9945 bytes,
    // and 2-byte blocks give 10000. A block larger than the limit still goes alone, and empty
    // audio gives no datagrams.
    const qsizetype chunk = std::max(block, MaxAudioDatagram / block * block);
    QList<QByteArray> datagrams;
    for (qsizetype at = 0; at < audio.size(); at += chunk)
        datagrams.append(audio.mid(at, chunk));
    return datagrams;
}

QByteArray messageText(const QByteArray& datagram)
{
    const qsizetype bar = datagram.indexOf('|');
    if (bar < 0)
        return {};
    bool ok = false;
    const qlonglong number = datagram.left(bar).trimmed().toLongLong(&ok);
    if (!ok || number <= 1)
        return {};
    const qsizetype available = datagram.size() - bar - 1;
    // For "10|hi" only the two bytes present are returned.
    return datagram.mid(bar + 1, qsizetype(std::min<qlonglong>(number - 1, available)));
}

} // namespace cropdesk::phone
