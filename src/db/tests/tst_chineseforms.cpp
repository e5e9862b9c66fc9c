/*
 * Tests that chineseLocale turns every system locale except zh_TW into zh_CN. It also checks that
 * shortDate writes a date with its whole year, which readTypedDate reads back as the same day
 * under both the machine's locale and the Chinese one. The last cases list which typed texts
 * readTypedDate accepts and which it refuses.
 */
#include "db/chineseforms.h"

#include <QtTest>

using namespace cropdesk;

class TestChineseForms : public QObject
{
    Q_OBJECT

private slots:
    void locale_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("shown");
        // Every locale that is not Chinese, the C locale included, is shown as zh_CN.
        QTest::newRow("C") << "C" << "zh_CN";
        QTest::newRow("en_US") << "en_US" << "zh_CN";
        QTest::newRow("de_DE") << "de_DE" << "zh_CN";
        QTest::newRow("zh_CN") << "zh_CN" << "zh_CN";
        QTest::newRow("zh_TW keeps its own") << "zh_TW" << "zh_TW";
    }
    void locale()
    {
        QFETCH(QString, system);
        QFETCH(QString, shown);
        QCOMPARE(db::chineseLocale(QLocale(system)).name(), shown);
    }

    // A date shown in a field and read back is the same day, whatever the machine's locale, and the
    // year is written whole (en_US's "M/d/yy" read 2026 back as 1926).
    void roundTrip_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QDate>("date");
        for (const char* name : {"C", "en_US", "de_DE", "zh_CN"}) {
            // A leap day and dates on both sides of 2000 test the whole-year rule. Each row is
            // named by locale and ISO date, for example "en_US 2026-12-13".
            for (const QDate& date : {QDate(2026, 12, 13), QDate(1999, 1, 2), QDate(2000, 2, 29)}) {
                const QByteArray row = QByteArray(name) + ' ' + date.toString(Qt::ISODate).toLatin1();
                QTest::newRow(row.constData()) << QString::fromLatin1(name) << date;
            }
        }
    }
    void roundTrip()
    {
        QFETCH(QString, system);
        QFETCH(QDate, date);
        // Each date is tried under the machine's locale and under the Chinese locale built from
        // it.
        for (const QLocale& locale : {QLocale(system), db::chineseLocale(QLocale(system))}) {
            const QString text = db::shortDate(date, locale);
            // A shortened year fails here, before the compare, and the failure shows the text that
            // was written.
            QVERIFY2(text.contains(QString::number(date.year())), qPrintable(text));
            QCOMPARE(db::readTypedDate(text, locale), date);
        }
    }

    void chineseShortForm()
    {
        const QLocale zh = db::chineseLocale(QLocale(QStringLiteral("en_US")));
        // Under the Chinese locale the short form is year/month/day with a four-digit year and no
        // leading zeros.
        QCOMPARE(db::shortDate(QDate(2026, 12, 13), zh), QStringLiteral("2026/12/13"));
    }

    void typedDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("short form") << "2026/6/15" << QDate(2026, 6, 15);
        QTest::newRow("iso") << "2026-06-15" << QDate(2026, 6, 15);
        QTest::newRow("blanks around") << " 2026-06-15 " << QDate(2026, 6, 15);
        QTest::newRow("dashes without leading zeros") << "2026-6-5" << QDate(2026, 6, 5);
        // A year written with two digits gives a null QDate; it is refused, not guessed.
        QTest::newRow("two-digit year") << "26/6/15" << QDate();
        // A day the calendar lacks, such as 30 February, is refused as well.
        QTest::newRow("no such day") << "2026-02-30" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void typedDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(db::readTypedDate(text, QLocale(QLocale::Chinese, QLocale::China)), date);
    }
};

QTEST_GUILESS_MAIN(TestChineseForms)
#include "tst_chineseforms.moc"
