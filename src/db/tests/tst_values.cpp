#include "db/dberror.h"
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
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("two points together") << "1..2" << false << 0.0;
        QTest::newRow("two points apart") << "1.2.3" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("minus") << "-5" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("full-width digit") << "１" << false << 0.0;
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

    void refusalNamesTheField()
    {
        try {
            db::requireNumber("商品数量", "1..2");
            QFAIL("1..2 was taken for a number");
        } catch (const db::InputError& error) {
            QCOMPARE(error.message(), QString("“商品数量”中的“1..2”不是有效的数字，请重新输入！"));
        }
        QCOMPARE(db::requireNumber("商品单价", "2.5"), 2.5);
    }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 150.0 << "150";
        QTest::newRow("half") << 150.5 << "150.5";
        QTest::newRow("float noise") << (0.1 + 0.2) << "0.3";
        QTest::newRow("negative") << -12.75 << "-12.75";
        QTest::newRow("large") << 123456789012.0 << "123456789012";
        QTest::newRow("small") << 0.001 << "0.001";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(db::formatNumber(value), text);
    }
};

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
