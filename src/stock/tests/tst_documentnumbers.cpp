/*
 * Checks how DocumentNumbers makes document numbers: a four-letter prefix per kind, an eight-digit
 * date part, and a sequence with no fixed width. Each test stores numbers straight into a kind's
 * table with store, then asks for the next one through nextIn inside a committed transaction and
 * compares the text. The cases cover numeric ranking of sequences and rolling to a new date part
 * after 999. They also cover numbers remembered as given after their rows are gone, rolled-back
 * numbers handed out again, errors on an unreadable highest number, and two connections taking
 * numbers at once.
 */
#include "core/clock.h"
#include "db/query.h"
#include "db/transaction.h"
#include "stock/documentnumbers.h"
#include "testbackend.h"

#include <QSet>
#include <QtTest>
#include <latch>
#include <thread>

using namespace cropdesk;
using stock::DocumentKind;
using stock::DocumentNumbers;

// Lets DocumentKind serve as a QTest data column.
Q_DECLARE_METATYPE(stock::DocumentKind)

class TestDocumentNumbers : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }

    // Writes only the number column, through the same table and column names DocumentNumbers
    // reports for the kind.
    void store(DocumentKind kind, const QVariant& number)
    {
        db::execute(c(),
                    "INSERT INTO " + DocumentNumbers::table(kind) + " (" + DocumentNumbers::column(kind) +
                        ") VALUES (?)",
                    {number});
    }
    int rows(DocumentKind kind)
    {
        return db::scalar(c(), "SELECT count(*) FROM " + DocumentNumbers::table(kind)).toInt();
    }
    // Commits after next, since the tests below show a number counts as given only once its
    // transaction commits.
    QString nextIn(db::Connection& connection, DocumentKind kind)
    {
        db::Transaction transaction(connection);
        const QString number = DocumentNumbers(connection).next(kind);
        transaction.commit();
        return number;
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment(); // today is 2026-06-15
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup()
    {
        // Re-pins the clock that some tests move with Clock::setFixed, and clears cropdesk_numbers
        // along with the document tables so numbers given in one test do not lift the next test's
        // results.
        testing::pinEnvironment();
        for (const char* table : {"sprk", "spck", "cprk", "xs", "cropdesk_numbers"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    void next_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QVariantList>("existing");
        QTest::addColumn<QString>("expected");

        const auto receipt = DocumentKind::MaterialsReceipt;
        QTest::newRow("empty column: today, sequence 1") << receipt << QVariantList{} << "SPRK202606151";
        QTest::newRow("only empty values")
            << receipt << QVariantList{QString(""), QVariant()} << "SPRK202606151";
        QTest::newRow("after 9 comes 10, not 91")
            << receipt << QVariantList{"SPRK202606151", "SPRK202606152", "SPRK202606153",
                                       "SPRK202606154", "SPRK202606155", "SPRK202606156",
                                       "SPRK202606157", "SPRK202606158", "SPRK202606159"}
            << "SPRK2026061510";
        // Sequences rank as numbers. As text, sequence 9 would rank above 10 at the first
        // differing digit, and 10 would then be made again instead of 11.
        QTest::newRow("10 is higher than 9, so 11 follows")
            << receipt << QVariantList{"SPRK2026061510", "SPRK202606159", "SPRK202606152"}
            << "SPRK2026061511";
        QTest::newRow("100 is higher than 99")
            << receipt << QVariantList{"SPRK2026061599", "SPRK20260615100", "SPRK202606159"}
            << "SPRK20260615101";
        // The next number keeps the highest number's date part rather than today's, so sequence 4
        // of an old day gives 5 of that same day.
        QTest::newRow("date part carried over from an old number")
            << receipt << QVariantList{"SPRK202001014"} << "SPRK202001015";
        // Ranking goes by date part first, so sequence 1 of a later year beats sequence 999 of an
        // earlier one even though the latter is the longer text.
        QTest::newRow("a later date ranks above a longer sequence")
            << receipt << QVariantList{"SPRK20200101999", "SPRK202101011"} << "SPRK202101012";
        QTest::newRow("other prefixes in the column do not count")
            << receipt << QVariantList{"SPRK202601013", "XXXX209912315"} << "SPRK202601014";
        QTest::newRow("issue") << DocumentKind::MaterialsIssue << QVariantList{"SPCK2026010199"}
                               << "SPCK20260101100";
        QTest::newRow("issue, empty") << DocumentKind::MaterialsIssue << QVariantList{} << "SPCK202606151";
        QTest::newRow("product receipt")
            << DocumentKind::ProductReceipt << QVariantList{"CPRK202605209"} << "CPRK2026052010";
        QTest::newRow("sale") << DocumentKind::Sale << QVariantList{"CPXS202603031", "CPXS202603032"}
                              << "CPXS202603033";
        QTest::newRow("sale, empty") << DocumentKind::Sale << QVariantList{} << "CPXS202606151";

        // After sequence 999 a new date part starts at 1, for every prefix.
        QTest::newRow("999 of an earlier day: today, 1")
            << receipt << QVariantList{"SPRK20200101999", "SPRK20200101998"} << "SPRK202606151";
        QTest::newRow("999 of today: tomorrow, 1, as today's 1 is taken")
            << receipt << QVariantList{"SPRK202606151", "SPRK20260615999"} << "SPRK202606161";
        // The day after the last day of a year is the first day of the next, so the year part
        // changes too.
        QTest::newRow("999 of a later day: the day after it")
            << receipt << QVariantList{"SPRK20261231999"} << "SPRK202701011";
        QTest::newRow("issue after 999") << DocumentKind::MaterialsIssue << QVariantList{"SPCK20260101999"}
                                         << "SPCK202606151";
        QTest::newRow("product receipt after 999")
            << DocumentKind::ProductReceipt << QVariantList{"CPRK20260615999"} << "CPRK202606161";
        QTest::newRow("sale after 999") << DocumentKind::Sale << QVariantList{"CPXS20260301999"} << "CPXS202606151";
    }
    void next()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QVariantList, existing);
        QFETCH(QString, expected);
        for (const QVariant& number : existing)
            store(kind, number);
        QCOMPARE(nextIn(c(), kind), expected);
        // Making a number stores no line.
        QCOMPARE(rows(kind), existing.size());
    }

    // A lot put back into stock is numbered under the day it comes back, continuing the highest
    // sequence; where that number would not rank above every one stored, the usual next number.
    void nextDatedOn_data()
    {
        QTest::addColumn<QVariantList>("existing");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty column: the day, sequence 1") << QVariantList{} << QDate(2026, 6, 16) << "SPRK202606161";
        QTest::newRow("highest of an earlier day: the day, its sequence + 1")
            << QVariantList{"SPRK202606013", "SPRK202606012"} << QDate(2026, 6, 16) << "SPRK202606164";
        QTest::newRow("highest of the same day") << QVariantList{"SPRK2026061610"} << QDate(2026, 6, 16)
                                                 << "SPRK2026061611";
        // The requested day's number would rank below a later one already stored, so the day is
        // dropped and the highest's sequence continues.
        QTest::newRow("highest of a later day: the usual next number")
            << QVariantList{"SPRK202606203", "SPRK202606164"} << QDate(2026, 6, 16) << "SPRK202606204";
        // With the sequence used up the usual rollover applies, which gives today's date part, not
        // the requested day.
        QTest::newRow("sequence used up: the usual next number")
            << QVariantList{"SPRK20260601999"} << QDate(2026, 6, 16) << "SPRK202606151";
    }
    void nextDatedOn()
    {
        QFETCH(QVariantList, existing);
        QFETCH(QDate, day);
        QFETCH(QString, expected);
        const auto receipt = DocumentKind::MaterialsReceipt;
        for (const QVariant& number : existing)
            store(receipt, number);
        {
            db::Transaction transaction(c());
            // Run in its own committed transaction; lastGiven must then return the same number, so
            // a dated number blocks reuse just like one from next.
            QCOMPARE(DocumentNumbers(c()).nextDatedOn(receipt, day), expected);
            transaction.commit();
        }
        QCOMPARE(rows(receipt), existing.size());
        // The number counts as given.
        QCOMPARE(DocumentNumbers(c()).lastGiven(receipt), expected);
    }

    // A number once given is never given again, even when every line that carried it is gone:
    // it may be on a printed slip.
    void aGivenNumberIsNotGivenAgain()
    {
        const auto receipt = DocumentKind::MaterialsReceipt;
        store(receipt, "SPRK202606153");
        // Stored 3 gives 4, then 5; after every row is deleted the next is still 6, because given
        // numbers are remembered apart from the table.
        QCOMPARE(nextIn(c(), receipt), QString("SPRK202606154"));
        QCOMPARE(nextIn(c(), receipt), QString("SPRK202606155"));
        db::execute(c(), "DELETE FROM sprk");
        QCOMPARE(nextIn(c(), receipt), QString("SPRK202606156"));
        // A number stored above the last one given still counts, and other prefixes are their own.
        store(receipt, "SPRK2026061520");
        // A stored 20 ranks above the last given 6, so 21 follows, while the sale kind starts its
        // own sequence at 1.
        QCOMPARE(nextIn(c(), receipt), QString("SPRK2026061521"));
        QCOMPARE(nextIn(c(), DocumentKind::Sale), QString("CPXS202606151"));
        // A number made in an action that was rolled back was never given.
        {
            // No commit here: leaving the block drops the transaction, and the following call
            // gives 22 again.
            db::Transaction transaction(c());
            QCOMPARE(DocumentNumbers(c()).next(receipt), QString("SPRK2026061522"));
        }
        QCOMPARE(nextIn(c(), receipt), QString("SPRK2026061522"));
    }

    void sequenceFollowsTheFirstNumbersDate()
    {
        // Numbers taken on later days keep the first one's date part until a later date appears.
        QStringList made;
        for (int day = 0; day < 10; ++day) {
            // Each pass moves the clock one day on and stores the number. The highest's date part
            // stays the first day's, so the tenth number is sequence 10 of that day, not 1 of a
            // later day.
            core::Clock::setFixed(QDateTime(QDate(2026, 6, 15).addDays(day), QTime(8, 0)));
            const QString number = nextIn(c(), DocumentKind::MaterialsReceipt);
            store(DocumentKind::MaterialsReceipt, number);
            made << number;
        }
        QCOMPARE(made.first(), QString("SPRK202606151"));
        QCOMPARE(made.last(), QString("SPRK2026061510"));
    }

    void rollingOverNeverRepeatsANumber()
    {
        const auto receipt = DocumentKind::MaterialsReceipt;
        store(receipt, "SPRK20260615997");
        QStringList made;
        const auto take = [&] {
            const QString number = nextIn(c(), receipt);
            store(receipt, number);
            made << number;
        };
        // From 997 these give 998 and 999, then 1 of the next day because today's date part is
        // already the highest's, then 2 and 3.
        for (int i = 0; i < 5; ++i)
            take();
        // Moving the clock onto the day the rollover already used continues that day's sequence at
        // 4 instead of starting it again.
        core::Clock::setFixed(QDateTime(QDate(2026, 6, 16), QTime(8, 0)));
        take();
        QCOMPARE(made, QStringList({"SPRK20260615998", "SPRK20260615999", "SPRK202606161", "SPRK202606162",
                                    "SPRK202606163", "SPRK202606164"}));
    }

    void unreadableHighestNumberIsReported_data()
    {
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("message");
        QTest::newRow("sequence") << "SPRK2026061599x" << "单号“SPRK2026061599x”的序号不是数字，无法续编新单号！";
        QTest::newRow("date after 999") << "SPRK20261399999" << "单号“SPRK20261399999”的日期不是有效日期，无法续编新单号！";
    }
    void unreadableHighestNumberIsReported()
    {
        QFETCH(QString, highest);
        QFETCH(QString, message);
        // The highest stored number is parsed to continue it. A sequence with a letter, or a date
        // part that is no calendar day once a rollover needs it, raises db::Error with the
        // expected message.
        store(DocumentKind::MaterialsReceipt, highest);
        try {
            nextIn(c(), DocumentKind::MaterialsReceipt);
            QFAIL("a number was made");
        } catch (const db::Error& error) {
            QCOMPARE(error.message(), message);
        }
        // The connection is not left inside a transaction.
        QCOMPARE(nextIn(c(), DocumentKind::MaterialsIssue), QString("SPCK202606151"));
    }

    void highest()
    {
        // highest gives an empty string on an empty table and ranks by sequence value, so 12 beats
        // 11 and 9.
        DocumentNumbers numbers(c());
        QCOMPARE(numbers.highest(DocumentKind::Sale), QString());
        store(DocumentKind::Sale, "CPXS202606159");
        store(DocumentKind::Sale, "CPXS2026061512");
        store(DocumentKind::Sale, "CPXS2026061511");
        QCOMPARE(numbers.highest(DocumentKind::Sale), QString("CPXS2026061512"));
    }

    void twoConnectionsNeverShareANumber()
    {
        constexpr int kEach = 25;
        // Both threads open their connection before either takes a number, so their requests
        // overlap.
        std::latch start(2);
        QStringList errors[2];
        // Errors are caught inside the thread and kept per worker, since an exception escaping a
        // std::thread would end the process.
        auto work = [&](int worker) {
            try {
                db::Connection connection = m_set->openAnother();
                start.arrive_and_wait();
                for (int i = 0; i < kEach; ++i) {
                    db::Transaction transaction(connection);
                    const QString number = DocumentNumbers(connection).next(DocumentKind::MaterialsReceipt);
                    // Give the other connection time to ask while this number is still unsaved.
                    QThread::msleep(2);
                    // The second column records which worker stored the line, so the check below
                    // can see that both took part.
                    db::execute(connection, "INSERT INTO sprk (入库单号, 经办人) VALUES (?, ?)",
                                {number, QString::number(worker)});
                    transaction.commit();
                }
            } catch (const db::Error& error) {
                errors[worker] << error.message();
            }
        };
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();
        QCOMPARE(errors[0], QStringList());
        QCOMPARE(errors[1], QStringList());

        db::Query query(c(), "SELECT 入库单号, 经办人 FROM sprk");
        query.exec();
        QSet<QString> numbers;
        QSet<QString> workers;
        int lines = 0;
        while (query.next()) {
            numbers << query.value(0).toString();
            workers << query.value(1).toString();
            ++lines;
        }
        QCOMPARE(lines, 2 * kEach);
        QCOMPARE(numbers.size(), 2 * kEach);
        QCOMPARE(workers.size(), 2);
        // All 50 sequences of the pinned day must be present, so contention produced neither a
        // duplicate nor a gap.
        for (int sequence = 1; sequence <= 2 * kEach; ++sequence)
            QVERIFY2(numbers.contains("SPRK20260615" + QString::number(sequence)),
                     qPrintable(QString::number(sequence)));
    }
};

// Runs as a console test with no GUI application object.
QTEST_GUILESS_MAIN(TestDocumentNumbers)
#include "tst_documentnumbers.moc"
