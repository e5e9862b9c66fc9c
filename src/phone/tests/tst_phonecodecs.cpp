/*
 * Tests the codecs with a one-second 1000 Hz tone at 8000 Hz. Every offered format must encode to
 * its stated bytes per second and decode to the same number of samples, with the tone's energy
 * kept. GSM must buffer partial blocks when encoding and drop them when decoding. When sox is
 * installed, a wave file built around the GSM output must also decode outside the program.
 */
#include "phone/codecs.h"
#include "tone.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace cropdesk::phone;
using namespace cropdesk::phone::testing;

namespace {

// A RIFF wave file made from the format record as it stands: a reader that understands the record
// and the data decodes it.
QByteArray waveFile(const WaveFormat& format, const QByteArray& data, quint32 samples)
{
    QByteArray fmt;
    // Each helper overwrites its by-value copy with the little-endian form and appends those
    // bytes, so the file comes out little-endian on any host.
    auto put16 = [](QByteArray& to, quint16 v) {
        to.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2);
    };
    auto put32 = [](QByteArray& to, quint32 v) {
        to.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4);
    };
    put16(fmt, format.formatTag);
    put16(fmt, format.channels);
    put32(fmt, format.samplesPerSecond);
    put32(fmt, format.averageBytesPerSecond);
    put16(fmt, format.blockAlign);
    put16(fmt, format.bitsPerSample);
    // The size of the extra bytes, which follow it in the format chunk.
    put16(fmt, quint16(format.extra.size()));
    fmt += format.extra;

    QByteArray body = "WAVE";
    body += "fmt ";
    put32(body, quint32(fmt.size()));
    body += fmt;
    // The fact chunk records the number of samples, 8000 for the one-second tone.
    body += "fact";
    put32(body, 4);
    put32(body, samples);
    body += "data";
    put32(body, quint32(data.size()));
    body += data;
    QByteArray file = "RIFF";
    // The RIFF size counts everything after itself: "WAVE" and the chunks.
    put32(file, quint32(body.size()));
    return file + body;
}

qint16 sampleAt(const QByteArray& samples, qsizetype i)
{
    return reinterpret_cast<const qint16*>(samples.constData())[i];
}

} // namespace

class TestPhoneCodecs : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void gsmWorksInWholeBlocks();
    void soxReadsTheGsmFraming();
};

void TestPhoneCodecs::roundTrip_data()
{
    QTest::addColumn<WaveFormat>("format");
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<int>("maxError"); // per sample; -1 for GSM, which keeps the sound, not the wave

    const QList<WaveFormat> formats = offeredFormats();
    // The rows depend on the order offeredFormats returns. GSM's 1625 is 25 blocks of 65 bytes,
    // and 8-bit PCM may lose up to 255 per sample to its dropped low byte, hence the allowance of
    // 256.
    QTest::newRow("GSM 6.10") << formats.at(0) << 1625 << -1;
    QTest::newRow("A-law") << formats.at(1) << 8000 << 600;
    QTest::newRow("µ-law") << formats.at(2) << 8000 << 600;
    QTest::newRow("PCM 8 bit") << formats.at(3) << 8000 << 256;
    QTest::newRow("PCM 16 bit") << formats.at(4) << 16000 << 0;
}

void TestPhoneCodecs::roundTrip()
{
    QFETCH(WaveFormat, format);
    QFETCH(int, bytesPerSecond);
    QFETCH(int, maxError);

    // The advertised average rate must match what the encoder actually produces.
    QCOMPARE(format.averageBytesPerSecond, quint32(bytesPerSecond));
    const QByteArray second = tone(1000, 8000, 1.0);
    const auto encoder = makeCodec(format);
    const auto decoder = makeCodec(format);
    QVERIFY(encoder && decoder);

    const QByteArray encoded = encoder->encode(second);
    QCOMPARE(encoded.size(), bytesPerSecond);
    const QByteArray decoded = decoder->decode(encoded);
    // 8000 samples are exactly 25 GSM blocks, so nothing stays pending and the lengths agree.
    QCOMPARE(decoded.size(), second.size());

    QVERIFY2(energyShareAt(decoded, 1000, 8000) > 0.9,
             qPrintable(QString::number(energyShareAt(decoded, 1000, 8000))));
    // Little energy at 1500 Hz shows the decoded tone is not smeared to other frequencies.
    QVERIFY(energyShareAt(decoded, 1500, 8000) < 0.01);
    if (maxError >= 0) {
        int worst = 0;
        for (qsizetype i = 0; i < second.size() / 2; ++i)
            worst = std::max(worst, std::abs(sampleAt(decoded, i) - sampleAt(second, i)));
        QVERIFY2(worst <= maxError, qPrintable(QString::number(worst)));
    }
}

void TestPhoneCodecs::gsmWorksInWholeBlocks()
{
    const auto encoder = makeCodec(gsm610());
    const QByteArray samples = tone(1000, 8000, 0.1); // 800 samples: two blocks and a half
    // 100 samples are fewer than a 320-sample block, so nothing comes out yet.
    QCOMPARE(encoder->encode(samples.left(100 * 2)).size(), 0);
    QCOMPARE(encoder->encode(samples.mid(100 * 2)).size(), 2 * 65);
    // The 160 samples left over complete a block with the next call.
    QCOMPARE(encoder->encode(QByteArray(160 * 2, '\0')).size(), 65);

    // A datagram cut inside a block plays its whole blocks; noise decodes to samples, never past the end.
    const auto decoder = makeCodec(gsm610());
    // 105 bytes hold one 65-byte block and 40 leftover bytes, giving 320 samples.
    QCOMPARE(decoder->decode(QByteArray(65 + 40, '\x5a')).size(), 320 * 2);
    // 64 bytes fall short of one block.
    QCOMPARE(decoder->decode(QByteArray(64, '\xff')).size(), 0);
}

void TestPhoneCodecs::soxReadsTheGsmFraming()
{
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty())
        QSKIP("sox is not installed (scripts/install-deps installs it)");

    const QByteArray second = tone(1000, 8000, 1.0);
    const QByteArray encoded = makeCodec(gsm610())->encode(second);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tone.wav"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(waveFile(gsm610(), encoded, 8000));
    file.close();

    QProcess process;
    // sox writes the decoded samples to standard output as raw little-endian signed 16-bit values.
    process.start(sox, {path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
                        QStringLiteral("signed-integer"), QStringLiteral("-b"), QStringLiteral("16"),
                        QStringLiteral("-L"), QStringLiteral("-")});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QByteArray decoded = process.readAllStandardOutput();
    QCOMPARE(decoded.size(), second.size());
    // Converts in place to native byte order, which energyShareAt reads.
    for (qsizetype i = 0; i < decoded.size() / 2; ++i) {
        const qint16 sample = qFromLittleEndian<qint16>(decoded.constData() + 2 * i);
        std::memcpy(decoded.data() + 2 * i, &sample, 2);
    }
    QVERIFY2(energyShareAt(decoded, 1000, 8000) > 0.9,
             qPrintable(QString::number(energyShareAt(decoded, 1000, 8000))));
}

QTEST_GUILESS_MAIN(TestPhoneCodecs)
#include "tst_phonecodecs.moc"
