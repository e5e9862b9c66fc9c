/*
 * Checks the account-set name rules: a table of typed names, each expected to be accepted or
 * refused by problemWithTypedName, plus direct checks that a full name must carry its prefix and
 * that an empty typed name yields the prompt text.
 */
#include "schema/accountsetnames.h"

#include <QtTest>

using namespace cropdesk::schema;

class TestAccountSetNames : public QObject
{
    Q_OBJECT

private slots:
    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters and digits") << "Farm2024" << true;
        QTest::newRow("chinese letters") << "测试" << true;
        QTest::newRow("digits only") << "2026" << true;
        QTest::newRow("underscore") << "a_b" << false;
        QTest::newRow("hyphen") << "a-b" << false;
        QTest::newRow("trailing blank") << "ab " << false;
        QTest::newRow("percent") << "a%" << false;
        QTest::newRow("nul") << QString("a") + QChar(0) << false;
        QTest::newRow("longest that fits") << QString(17, QChar(0x6d4b)) << true; // 10 + 51 bytes
        // An eighteenth three-byte character brings the total to 64 bytes, which must be refused.
        QTest::newRow("one too long") << QString(18, QChar(0x6d4b)) << false;
    }
    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // An empty optional means no problem was found, so the name counts as accepted.
        QCOMPARE(!AccountSetNames::problemWithTypedName(typed).has_value(), accepted);
    }

    void fullNameNeedsThePrefix()
    {
        QVERIFY(!AccountSetNames::problemWithFullName("种植业_测试"));
        QVERIFY(AccountSetNames::problemWithFullName("测试"));
        QVERIFY(AccountSetNames::problemWithFullName("种植业_"));
        QCOMPARE(*AccountSetNames::problemWithTypedName(""), QString("请输入帐套名称！"));
    }
};

QTEST_APPLESS_MAIN(TestAccountSetNames)
#include "tst_accountsetnames.moc"
