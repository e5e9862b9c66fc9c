/*
 * Runs three fuzzers from parserfuzz.h with a fixed seed and round count, one data row per parser,
 * and fails when any fault is reported or the input count differs from the rounds asked for.
 */
#include "parserfuzz.h"

#include <QTest>

using namespace cropdesk;

// A seeded share of the long parser run of scripts/stress; any fault prints its input in hex.
class TestParsers : public QObject
{
    Q_OBJECT

private slots:
    void parsersSurviveRandomAndMutatedInput_data()
    {
        QTest::addColumn<int>("parser");
        QTest::newRow("hjpz.ini") << 0;
        QTest::newRow("chat messages") << 1;
        QTest::newRow("phone datagrams") << 2;
    }

    void parsersSurviveRandomAndMutatedInput()
    {
        QFETCH(int, parser);
        constexpr quint32 seed = 27;
        constexpr int rounds = 1500;
        // Any parser number other than 0 or 1 selects the datagram fuzzer.
        const stress::FuzzResult result = parser == 0   ? stress::fuzzIniFiles(seed, rounds)
                                          : parser == 1 ? stress::fuzzChat(seed, rounds)
                                                        : stress::fuzzDatagrams(seed, rounds);
        for (const QString& fault : result.faults)
            qWarning().noquote() << fault;
        QCOMPARE(result.faults, QStringList());
        // A result with fewer inputs than rounds fails here even when it reported no faults.
        QCOMPARE(result.inputs, rounds);
    }
};

QTEST_GUILESS_MAIN(TestParsers)
#include "tst_parsers.moc"
