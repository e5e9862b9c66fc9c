#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace cropdesk::phone {

// One audio format as the wave world describes it: what travels in the audio datagrams.
// Both phones must use the same one; a datagram is played in the receiver's format.
struct WaveFormat
{
    enum Tag : quint16
    {
        Pcm = 1,
        ALaw = 6,
        MuLaw = 7,
        Gsm610 = 49
    };

    quint16 formatTag = Gsm610;
    quint16 channels = 1;
    quint32 samplesPerSecond = 8000;
    quint32 averageBytesPerSecond = 1625;
    quint16 blockAlign = 65;
    quint16 bitsPerSample = 0;
    QByteArray extra; // GSM 6.10: the samples per block, 320, as a little-endian word

    // The name the format chooser lists, e.g. "GSM 6.10  8.000 kHz, 单声道, 1625 字节/秒".
    QString name() const;

    // Samples of one channel in one block (320 for GSM 6.10, 1 for the others).
    int samplesPerBlock() const;

    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// GSM 6.10 at 8 kHz mono in its WAV #49 framing: 65 bytes carry 320 samples.
WaveFormat gsm610();

// The formats the phone can send, the first being the preset.
QList<WaveFormat> offeredFormats();

} // namespace cropdesk::phone
