#pragma once

#include "phone/waveformat.h"

#include <QByteArray>

#include <memory>

namespace cropdesk::phone {

// Turns 16-bit mono samples (native int16 in a byte array, what the sound devices deliver and take)
// into the bytes of one wave format and back. A codec keeps state between calls, as GSM needs:
// use one for sending and one for receiving.
class AudioCodec
{
public:
    virtual ~AudioCodec() = default;

    // Encodes every whole block of samples; a partial block at the end waits for the next call.
    QByteArray encode(const QByteArray& samples);
    // Decodes every whole block; a partial block at the end of a datagram cannot be played and is dropped.
    QByteArray decode(const QByteArray& bytes);

    int samplesPerBlock() const { return m_samplesPerBlock; }
    int bytesPerBlock() const { return m_bytesPerBlock; }

protected:
    AudioCodec(int samplesPerBlock, int bytesPerBlock);

private:
    virtual void encodeBlock(qint16* samples, uchar* out) = 0;
    virtual void decodeBlock(const uchar* in, qint16* samples) = 0;

    int m_samplesPerBlock;
    int m_bytesPerBlock;
    QByteArray m_pending;
};

// The codec of a format the phone offers; null for any other format.
std::unique_ptr<AudioCodec> makeCodec(const WaveFormat& format);

} // namespace cropdesk::phone
