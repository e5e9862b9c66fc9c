/*
 * Checks the two datagram helpers against tables of cases. splitAudio cuts recorded audio into
 * datagram payloads, and messageText pulls the text out of a "length|text" message datagram.
 */
#include "phone/datagrams.h"

#include <QtTest>

using namespace cropdesk::phone;

class TestPhoneDatagrams : public QObject
{
    Q_OBJECT

private slots:
    void splitAudio_data();
    void splitAudio();
    void messageText_data();
    void messageText();
};

void TestPhoneDatagrams::splitAudio_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blockAlign");
    QTest::addColumn<QList<int>>("datagrams");

    // Each row gives the audio size in bytes, the block alignment, and the payload sizes expected
    // in order.
    QTest::newRow("GSM second fits one") << 1625 << 65 << QList<int>{1625};
    QTest::newRow("8-bit second fits one") << 8000 << 1 << QList<int>{8000};
    QTest::newRow("exactly the limit") << 10000 << 1 << QList<int>{10000};
    QTest::newRow("16-bit second in two") << 16000 << 2 << QList<int>{10000, 6000};
    QTest::newRow("one byte over") << 10001 << 1 << QList<int>{10000, 1};
    // 10000 / 65 is 153 whole blocks, or 9945 bytes per part, so 20000 bytes split as 9945 + 9945
    // + 110.
    QTest::newRow("whole blocks only") << 20000 << 65 << QList<int>{9945, 9945, 110};
    // Empty audio yields no parts at all, not one empty part.
    QTest::newRow("nothing recorded") << 0 << 65 << QList<int>{};
}

void TestPhoneDatagrams::splitAudio()
{
    QFETCH(int, size);
    QFETCH(int, blockAlign);
    QFETCH(QList<int>, datagrams);

    // Filling with i * 7 gives every byte a value that depends on its position, so the join check
    // below catches reordered or dropped bytes.
    QByteArray audio(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        audio[i] = char(i * 7);
    const QList<QByteArray> parts = cropdesk::phone::splitAudio(audio, blockAlign);
    QList<int> sizes;
    for (const QByteArray& part : parts)
        sizes.append(int(part.size()));
    QCOMPARE(sizes, datagrams);
    // Besides the sizes, the parts joined back must equal the input byte for byte.
    QCOMPARE(parts.join(), audio);
}

void TestPhoneDatagrams::messageText_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("text");

    // The number before the bar counts the text bytes plus one, and the text is cut to that count
    // minus one, as in "3|hello" giving "he".
    QTest::newRow("number is length plus one") << QByteArray("6|hello") << QByteArray("hello");
    QTest::newRow("shorter than the datagram") << QByteArray("3|hello") << QByteArray("he");
    QTest::newRow("a bar in the text") << QByteArray("4|a|b") << QByteArray("a|b");
    // A count beyond the datagram is clamped to the bytes present. Counts that overflow, are not
    // numbers, are negative or are exactly one give empty text.
    QTest::newRow("number past the end") << QByteArray("99999|x") << QByteArray("x");
    QTest::newRow("number past 64 bits") << QByteArray("99999999999999999999999|x") << QByteArray();
    QTest::newRow("not a number") << QByteArray("abc|x") << QByteArray();
    QTest::newRow("negative") << QByteArray("-5|x") << QByteArray();
    QTest::newRow("one means empty") << QByteArray("1|x") << QByteArray();
    QTest::newRow("no bar") << QByteArray("6hello") << QByteArray();
    QTest::newRow("bar only") << QByteArray("|") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The text is taken by length, so a nul byte inside it is kept.
    QTest::newRow("bytes after a nul") << QByteArray("4|a\0b", 5) << QByteArray("a\0b", 3);
}

void TestPhoneDatagrams::messageText()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, text);
    QCOMPARE(cropdesk::phone::messageText(datagram), text);
}

QTEST_GUILESS_MAIN(TestPhoneDatagrams)
#include "tst_phonedatagrams.moc"
