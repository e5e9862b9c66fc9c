/*
 * Implements block codecs between native 16-bit samples and five mono wave formats, plus a factory
 * that picks one by format tag. The base class buffers samples across encode calls until whole
 * blocks are available and cuts received bytes into whole blocks. It hands each block to the
 * subclass's encodeBlock or decodeBlock. PCM, A-law and µ-law take one sample per block, GSM takes
 * 320, and decode keeps no leftovers between calls.
 */
#include "phone/codecs.h"

#include <QtEndian>

#include <gsm.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace cropdesk::phone {

AudioCodec::AudioCodec(int samplesPerBlock, int bytesPerBlock)
    : m_samplesPerBlock(samplesPerBlock), m_bytesPerBlock(bytesPerBlock)
{
}

QByteArray AudioCodec::encode(const QByteArray& samples)
{
    m_pending += samples;
    const qsizetype blockSize = m_samplesPerBlock * qsizetype(sizeof(qint16));
    // With GSM's 640-byte blocks, 200 bytes give no block and stay pending. 1400 more make 1600,
    // which gives two 65-byte blocks and leaves 320 bytes.
    const qsizetype blocks = m_pending.size() / blockSize;
    QByteArray out(blocks * m_bytesPerBlock, Qt::Uninitialized);
    std::vector<qint16> block(m_samplesPerBlock);
    for (qsizetype i = 0; i < blocks; ++i) {
        // Each block is copied out so the subclass gets a writable, qint16-aligned buffer instead
        // of a pointer into m_pending.
        std::memcpy(block.data(), m_pending.constData() + i * blockSize, blockSize);
        encodeBlock(block.data(), reinterpret_cast<uchar*>(out.data()) + i * m_bytesPerBlock);
    }
    m_pending.remove(0, blocks * blockSize);
    return out;
}

QByteArray AudioCodec::decode(const QByteArray& bytes)
{
    // A trailing partial block is ignored: 105 GSM bytes give one block, which is 640 bytes of
    // samples.
    const qsizetype blocks = bytes.size() / m_bytesPerBlock;
    QByteArray samples(blocks * m_samplesPerBlock * qsizetype(sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype i = 0; i < blocks; ++i)
        decodeBlock(reinterpret_cast<const uchar*>(bytes.constData()) + i * m_bytesPerBlock,
                    out + i * m_samplesPerBlock);
    return samples;
}

namespace {

class Pcm8Codec final : public AudioCodec
{
public:
    Pcm8Codec() : AudioCodec(1, 1) {}

private:
    // Keeps the top eight bits, shifted to unsigned: -32768 becomes 0 and 32767 becomes 255.
    // Decoding multiplies back by 256, so up to 255 of the low bits are lost.
    void encodeBlock(qint16* samples, uchar* out) override { *out = uchar((samples[0] >> 8) + 128); }
    void decodeBlock(const uchar* in, qint16* samples) override
    {
        samples[0] = qint16((int(in[0]) - 128) * 256);
    }
};

class Pcm16Codec final : public AudioCodec
{
public:
    Pcm16Codec() : AudioCodec(1, 2) {}

private:
    void encodeBlock(qint16* samples, uchar* out) override { qToLittleEndian(samples[0], out); }
    void decodeBlock(const uchar* in, qint16* samples) override
    {
        samples[0] = qFromLittleEndian<qint16>(in);
    }
};

// G.711 A-law: 13-bit magnitude in eight segments, even bits inverted on the line.
class ALawCodec final : public AudioCodec
{
public:
    ALawCodec() : AudioCodec(1, 1) {}

private:
    void encodeBlock(qint16* samples, uchar* out) override
    {
        // Worked case: 1000 becomes 125, which is past 31 and 63 but not 127, so segment 2 and
        // mantissa (125 >> 2) & 15 = 15, giving code 0x2F with the positive sign bit. Decoding
        // gives (15 << 4) + 0x108 = 504, shifted once to 1008.
        int value = samples[0] >> 3;
        uchar sign = 0x80;
        if (value < 0) {
            // Negatives map to -value - 1, so -32768 >> 3 = -4096 becomes 4095 and magnitudes stay
            // within 0 to 4095.
            value = -value - 1;
            sign = 0x00;
        }
        int segment = 0;
        while (segment < 8 && value > (0x20 << segment) - 1)
            ++segment;
        uchar code;
        if (segment >= 8)
            code = 0x7F;
        else
            code = uchar((segment << 4) | ((segment < 2 ? value >> 1 : value >> segment) & 0x0F));
        *out = uchar((code | sign) ^ 0x55);
    }

    void decodeBlock(const uchar* in, qint16* samples) override
    {
        const uchar code = in[0] ^ 0x55;
        const int segment = (code & 0x70) >> 4;
        int value = (code & 0x0F) << 4;
        value += segment == 0 ? 8 : 0x108;
        if (segment > 1)
            value <<= segment - 1;
        samples[0] = qint16(code & 0x80 ? value : -value);
    }
};

// G.711 µ-law: biased 14-bit magnitude in eight segments, all bits inverted on the line.
class MuLawCodec final : public AudioCodec
{
public:
    MuLawCodec() : AudioCodec(1, 1) {}

private:
    static constexpr int Bias = 0x84;
    static constexpr int Clip = 32635;

    void encodeBlock(qint16* samples, uchar* out) override
    {
        int value = samples[0];
        uchar sign = 0;
        if (value < 0) {
            value = -value;
            sign = 0x80;
        }
        // Worked case: 1000 + 132 = 1132 has its highest bit at 0x400, so segment 3 and mantissa
        // (1132 >> 6) & 15 = 1. Decoding gives (((1 << 3) + 132) << 3) - 132 = 988.
        value = std::min(value, Clip) + Bias;
        int segment = 7;
        // Walks down from bit 0x4000 to the highest set bit. Clip plus Bias is 32767, so the value
        // never reaches 0x8000.
        for (int mask = 0x4000; segment > 0 && !(value & mask); mask >>= 1)
            --segment;
        const int mantissa = (value >> (segment + 3)) & 0x0F;
        *out = uchar(~(sign | (segment << 4) | mantissa));
    }

    void decodeBlock(const uchar* in, qint16* samples) override
    {
        const uchar code = uchar(~in[0]);
        const int segment = (code >> 4) & 0x07;
        const int value = ((((code & 0x0F) << 3) + Bias) << segment) - Bias;
        samples[0] = qint16(code & 0x80 ? -value : value);
    }
};

// GSM 6.10 through libgsm in WAV #49 framing: a block is two 160-sample frames packed into
// 32 + 33 bytes when encoding, read back as 33 + 32 bytes when decoding.
class GsmCodec final : public AudioCodec
{
public:
    GsmCodec() : AudioCodec(320, 65)
    {
        int wav49 = 1;
        // Set before any encode or decode, so every block on both handles uses the same framing.
        gsm_option(m_encoder.get(), GSM_OPT_WAV49, &wav49);
        gsm_option(m_decoder.get(), GSM_OPT_WAV49, &wav49);
    }

private:
    struct Destroy
    {
        void operator()(gsm handle) const { gsm_destroy(handle); }
    };
    using Handle = std::unique_ptr<gsm_state, Destroy>;

    void encodeBlock(qint16* samples, uchar* out) override
    {
        gsm_encode(m_encoder.get(), samples, out);
        gsm_encode(m_encoder.get(), samples + 160, out + 32);
    }

    void decodeBlock(const uchar* in, qint16* samples) override
    {
        // A frame that fails to decode comes back as silence rather than stale samples.
        if (gsm_decode(m_decoder.get(), const_cast<uchar*>(in), samples) != 0)
            std::fill_n(samples, 160, qint16(0));
        // The second frame starts 33 bytes in, after the larger first frame.
        if (gsm_decode(m_decoder.get(), const_cast<uchar*>(in) + 33, samples + 160) != 0)
            std::fill_n(samples + 160, 160, qint16(0));
    }

    Handle m_encoder{gsm_create()};
    Handle m_decoder{gsm_create()};
};

} // namespace

std::unique_ptr<AudioCodec> makeCodec(const WaveFormat& format)
{
    // Only mono formats get a codec; the sample rate is not checked here.
    if (format.channels != 1)
        return nullptr;
    switch (format.formatTag) {
    case WaveFormat::Gsm610:
        return std::make_unique<GsmCodec>();
    case WaveFormat::ALaw:
        return std::make_unique<ALawCodec>();
    case WaveFormat::MuLaw:
        return std::make_unique<MuLawCodec>();
    case WaveFormat::Pcm:
        if (format.bitsPerSample == 8)
            return std::make_unique<Pcm8Codec>();
        if (format.bitsPerSample == 16)
            return std::make_unique<Pcm16Codec>();
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace cropdesk::phone
