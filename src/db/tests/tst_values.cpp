/*
 * Tests the number and text rules of the db layer. They cover which typed texts parseNumber
 * accepts, and what readNumber and requireNumber say when one is refused. They also check how
 * formatNumber writes doubles, how toCents and roundToCents bring amounts to whole cents, the
 * limit checkMagnitude puts on computed values, and which texts isStorableText and checkTextWidth
 * refuse. Each case is a data row with its input and expected outcome.
 */
#include "db/dberror.h"
#include "db/textwidth.h"
#include "db/values.h"

#include <QtTest>

using namespace cropdesk;

class TestValues : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("decimal") << "1.25" << true << 1.25;
        QTest::newRow("trailing point") << "3." << true << 3.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("zero with decimals") << "0.0" << true << 0.0;
        QTest::newRow("blanks around") << " 7 " << true << 7.0;
        // Only ASCII digits with at most one point make a number, and at least one digit is
        // needed, so a lone point is refused.
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("two points together") << "1..2" << false << 0.0;
        QTest::newRow("two points apart") << "1.2.3" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // Signs, exponents, commas and full-width digits are all refused, not converted.
        QTest::newRow("minus") << "-5" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("full-width digit") << "１" << false << 0.0;
        // Values must be below 1000000000000. The largest two-decimal amount under it passes,
        // while the limit itself fails with or without decimals.
        QTest::newRow("largest amount") << "999999999999.99" << true << 999999999999.99;
        QTest::newRow("at the limit") << "1000000000000" << false << 0.0;
        QTest::newRow("at the limit with decimals") << "1000000000000.0" << false << 0.0;
        // Length counts the characters typed. Twenty pass even for a tiny value, and twenty-one
        // fail even though the value is only 5.
        QTest::newRow("twenty characters") << "0.000000000000000005" << true << 5e-18;
        QTest::newRow("twenty-one characters") << "000000000000000000005" << false << 0.0;
        // Four hundred nines, beyond the range of a double, are refused.
        QTest::newRow("overflowing a double") << QString(400, QLatin1Char('9')) << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto parsed = db::parseNumber(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void refusalSaysWhatIsWrong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "1..2"
                                      << "“商品数量”中的“1..2”不是有效的数字，请重新输入！";
        QTest::newRow("too long")
            << QString(98, QLatin1Char('1')) << "“商品数量”最多只能输入20位数字，现在输入了98位，请重新输入！";
        QTest::newRow("too long, small value")
            << "0.0000000000000000001" << "“商品数量”最多只能输入20位数字，现在输入了21位，请重新输入！";
        QTest::newRow("at the limit")
            << "1000000000000" << "“商品数量”中的“1000000000000”超出范围，只能输入小于1000000000000的数字，请重新输入！";
        // Twenty digits meet the length rule but not the range, so the range message is given.
        QTest::newRow("twenty digits")
            << "99999999999999999999"
            << "“商品数量”中的“99999999999999999999”超出范围，只能输入小于1000000000000的数字，请重新输入！";
        // Blanks around the text are trimmed before the checks and left out of the quoted value.
        QTest::newRow("blanks around, at the limit")
            << " 1000000000000 "
            << "“商品数量”中的“1000000000000”超出范围，只能输入小于1000000000000的数字，请重新输入！";
    }
    void refusalSaysWhatIsWrong()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const db::TypedNumber number = db::readNumber("商品数量", text);
        QVERIFY(!number.ok());
        QCOMPARE(number.refusal, message);
        // All three entry points agree: readNumber reports the refusal, parseNumber gives nothing
        // and requireNumber throws InputError.
        QVERIFY(!db::parseNumber(text));
        QVERIFY_THROWS_EXCEPTION(db::InputError, db::requireNumber("商品数量", text));
    }

    void refusalNamesTheField()
    {
        try {
            db::requireNumber("商品数量", "1..2");
            QFAIL("1..2 was taken for a number");
        } catch (const db::InputError& error) {
            QCOMPARE(error.message(), QString("“商品数量”中的“1..2”不是有效的数字，请重新输入！"));
        }
        // A valid text comes back as its double, whichever field is named.
        QCOMPARE(db::requireNumber("商品单价", "2.5"), 2.5);
    }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero, and a negative too small to show, both print as 0, never as -0.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 150.0 << "150";
        QTest::newRow("half") << 150.5 << "150.5";
        // 0.1 + 0.2 is a double slightly above 0.3. Writing it with fifteen significant digits
        // gives 0.3.
        QTest::newRow("float noise") << (0.1 + 0.2) << "0.3";
        QTest::newRow("negative") << -12.75 << "-12.75";
        QTest::newRow("large") << 123456789012.0 << "123456789012";
        QTest::newRow("small") << 0.001 << "0.001";
        // Large values are written in full, never in exponent form. Sixteen significant digits are
        // cut to fifteen, so 1234567890123456 becomes 1234567890123460.
        QTest::newRow("fifteen digits, then zeros") << 999999999998e12 << "999999999998000000000000";
        // Rounding to fifteen digits can carry into a new digit: -9.9999…e20 prints as -1 followed
        // by 21 zeros.
        QTest::newRow("negative, rounding up a digit") << -9.9999999999999999e20 << "-1000000000000000000000";
        QTest::newRow("sixteen digits") << 1234567890123456.0 << "1234567890123460";
        QTest::newRow("tiny negative") << -1e-20 << "0";
        QTest::newRow("rounds up to a whole") << 0.9999999999999999 << "1";
        QTest::newRow("fifteen decimals") << 0.123456789012345678 << "0.123456789012346";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(db::formatNumber(value), text);
    }

    void cents_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("stored"); // the text the rounded value reads back as
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << qint64(30) << "0.3";
        QTest::newRow("3 × 0.1") << (3 * 0.1) << qint64(30) << "0.3";
        // Rounding follows the decimal the amount reads as, not its binary value. 1.005 and 2.675
        // lie just below half a cent in binary, yet they round up to 1.01 and 2.68.
        QTest::newRow("half a cent rounds up as shown") << 1.005 << qint64(101) << "1.01";
        QTest::newRow("2.675, below half in binary") << 2.675 << qint64(268) << "2.68";
        // Halves round away from zero, so -0.125 gives -13 cents.
        QTest::newRow("negative half a cent") << -0.125 << qint64(-13) << "-0.13";
        QTest::newRow("below half a cent") << 0.0049 << qint64(0) << "0";
        // A negative value that rounds to no cents must come back as plain 0.
        QTest::newRow("negative rest of nothing") << -0.004 << qint64(0) << "0";
        QTest::newRow("largest amount") << 999999999999.99 << qint64(99999999999999) << "999999999999.99";
        // 999999.99 × 999999.99 is about 999999980000.0001, which gives 99999998000000 cents.
        QTest::newRow("largest quantity × price") << (999999.99 * 999999.99) << qint64(99999998000000)
                                                  << "999999980000";
        QTest::newRow("whole") << 1500.0 << qint64(150000) << "1500";
    }
    void cents()
    {
        QFETCH(double, value);
        QFETCH(qint64, cents);
        QFETCH(QString, stored);
        QCOMPARE(db::toCents(value), cents);
        const double rounded = db::roundToCents(value);
        // Exactly the double the shown text reads as, and never a negative zero.
        QVERIFY2(rounded == QLocale::c().toDouble(stored), qPrintable(QString::number(rounded, 'g', 17)));
        QVERIFY(rounded != 0 || !std::signbit(rounded));
        QCOMPARE(db::formatNumber(rounded), stored);
    }

    void roundingLeavesWhatHasNoCents()
    {
        // The magnitude checks after rounding must still see these.
        QCOMPARE(db::roundToCents(999999999998e12), 999999999998e12);
        QCOMPARE(db::roundToCents(-1e15), -1e15);
        QCOMPARE(db::roundToCents(qInf()), qInf());
        QVERIFY(std::isnan(db::roundToCents(qQNaN())));
        // 1e24 is still out of range after rounding, so checkMagnitude throws InputError.
        QVERIFY_THROWS_EXCEPTION(db::InputError, db::checkMagnitude("金额", db::roundToCents(1e24)));
    }

    void computedValuesStayBelowTheLimit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("largest amount") << 999999999999.99 << QString();
        QTest::newRow("negative largest amount") << -999999999999.99 << QString();
        // The limit is strict: 1e12 and -1e12 are refused. The message quotes the computed value.
        QTest::newRow("at the limit") << 1e12 << "“金额”算得1000000000000，超出范围，必须小于1000000000000，请修改后再保存！";
        QTest::newRow("negative at the limit")
            << -1e12 << "“金额”算得-1000000000000，超出范围，必须小于1000000000000，请修改后再保存！";
        // Infinity and NaN are refused as well, and the message writes them as inf and nan.
        QTest::newRow("infinite") << qInf() << "“金额”算得inf，超出范围，必须小于1000000000000，请修改后再保存！";
        QTest::newRow("not a number") << qQNaN() << "“金额”算得nan，超出范围，必须小于1000000000000，请修改后再保存！";
    }
    void computedValuesStayBelowTheLimit()
    {
        QFETCH(double, value);
        QFETCH(QString, message);
        try {
            db::checkMagnitude("金额", value);
            QVERIFY2(message.isEmpty(), "accepted");
        } catch (const db::InputError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void unstorableTextIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storable");
        QTest::newRow("plain") << "购买\"尿素\"10袋" << true;
        // A high surrogate followed by its low surrogate is one character and can be stored.
        QTest::newRow("outside the BMP") << QString::fromUcs4(U"肥料\U00020BB7") << true;
        // A NUL anywhere, or a surrogate not in a proper high-then-low pair, cannot be stored.
        QTest::newRow("NUL inside") << QString("尿") + QChar(0) + QString("素") << false;
        QTest::newRow("NUL at the end") << QString("尿素") + QChar(0) << false;
        QTest::newRow("lone high surrogate") << QString("尿") + QChar(0xD842) + QString("素") << false;
        QTest::newRow("high surrogate at the end") << QString("尿素") + QChar(0xD842) << false;
        QTest::newRow("lone low surrogate") << QString("尿") + QChar(0xDFB7) << false;
        QTest::newRow("pair the wrong way round") << QString() + QChar(0xDFB7) + QChar(0xD842) << false;
    }
    void unstorableTextIsRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, storable);
        QCOMPARE(db::isStorableText(text), storable);
        // Whatever the width: a column without a width is checked as well.
        for (const int limit : {0, 100}) {
            try {
                // Every text here fits in 100 characters, so any refusal comes from the
                // storability rule and carries its message.
                db::checkTextWidth("商品名称", text, limit);
                QVERIFY2(storable, "an unstorable text passed");
            } catch (const db::InputError& error) {
                QVERIFY(!storable);
                QCOMPARE(error.message(), QString("“商品名称”中含有无法保存的字符，请修改后再保存！"));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
