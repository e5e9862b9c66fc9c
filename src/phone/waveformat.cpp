/*
 * Builds the audio formats the phone offers and the names the format chooser shows for them. The
 * struct's defaults already describe GSM 6.10 at 8 kHz mono, so gsm610() only adds the
 * samples-per-block word, while simple() derives the other formats from those defaults.
 */
#include "phone/waveformat.h"

#include <QtEndian>

namespace cropdesk::phone {

namespace {

// Keeps the 8000 Hz mono defaults and derives the rest from `bits`; for example, 16-bit PCM gets
// 2-byte blocks and 8000 × 2 = 16000 bytes per second.
WaveFormat simple(quint16 tag, quint16 bits)
{
    WaveFormat format;
    format.formatTag = tag;
    format.bitsPerSample = bits;
    format.blockAlign = bits / 8;
    format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    format.extra.clear();
    return format;
}

} // namespace

QString WaveFormat::name() const
{
    QString tag;
    switch (formatTag) {
    case Gsm610:
        tag = QStringLiteral("GSM 6.10");
        break;
    case ALaw:
        tag = QStringLiteral("CCITT A-Law");
        break;
    case MuLaw:
        tag = QStringLiteral("CCITT u-Law");
        break;
    case Pcm:
        tag = QStringLiteral("PCM");
        break;
    default:
        tag = QStringLiteral("#%1").arg(formatTag);
    }
    QString shape = QStringLiteral("%1 kHz").arg(samplesPerSecond / 1000.0, 0, 'f', 3);
    // GSM 6.10 has bitsPerSample 0, so its name carries no bit count.
    if (bitsPerSample > 0)
        shape += QStringLiteral(", %1 位").arg(bitsPerSample);
    shape += channels == 1 ? QStringLiteral(", 单声道") : QStringLiteral(", 立体声");
    return tag + QStringLiteral("  ") + shape + QStringLiteral(", %1 字节/秒").arg(averageBytesPerSecond);
}

int WaveFormat::samplesPerBlock() const
{
    // Reads the little-endian word gsm610() stores in `extra`; a GSM format whose `extra` is
    // shorter than two bytes counts as one sample per block.
    if (formatTag == Gsm610 && extra.size() >= 2)
        return qFromLittleEndian<quint16>(extra.constData());
    return 1;
}

WaveFormat gsm610()
{
    WaveFormat format;
    format.extra = QByteArray(2, '\0');
    qToLittleEndian<quint16>(320, format.extra.data());
    return format;
}

QList<WaveFormat> offeredFormats()
{
    return {gsm610(), simple(WaveFormat::ALaw, 8), simple(WaveFormat::MuLaw, 8), simple(WaveFormat::Pcm, 8),
            simple(WaveFormat::Pcm, 16)};
}

} // namespace cropdesk::phone
