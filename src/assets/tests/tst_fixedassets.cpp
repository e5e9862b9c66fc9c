/*
 * Tests FixedAssets' search, registration, change and delete against a scratch account set. Each
 * case registers a few assets through add, runs find or a change call, and reads the outcome back
 * with plain SQL. find returns a Found: when it has rows, those carry SQL text, bound parameters
 * and an order column, and names runs them to list the matching 固定资产名称; outcome.refusal holds the
 * message for a refused condition. The capital table is emptied after every test function and
 * every data row, so each row starts with only the assets it adds.
 */
#include "assets/fixedassets.h"
#include "db/query.h"
#include "db/values.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using assets::FixedAssets;

namespace {

// An asset's fourteen texts in caption order; what is not given is filled.
QStringList asset(const QString& name, const QString& maker = "江苏机械厂", const QString& price = "1000",
                  const QString& bought = "2016-5-1", const QString& years = "2")
{
    // Positions the cases overwrite: 1 is the model, 4 the purchase date, 5 the unit price, 9 the
    // keeper (管理员), 11 the years used and 13 the scrapping years.
    return {name,     "X1",   maker,  "中国", bought, price,  "1",
            "办公室", "张三", "李四", "仓库", years,  "购买", "10"};
}

} // namespace

class TestFixedAssets : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Valid only between initTestCase and cleanupTestCase, while m_set holds the scratch account
    // set.
    db::Connection& c() { return m_set->connection(); }

    // Names of the assets a query finds, in the order registered.
    QStringList names(const FixedAssets::Found& found)
    {
        // A refused or unusable condition gives no rows, so the data tables can expect "<no
        // query>" in place of names.
        if (!found.rows)
            return {"<no query>"};
        // Sorting by the Found's own order column makes the result match the expected lists, which
        // are written in registration order.
        db::Query query(c(), found.rows->sql + " ORDER BY " + found.rows->orderBy);
        query.bindAll(found.rows->params).exec();
        QStringList names;
        while (query.next())
            names << db::readText(query.value("固定资产名称"));
        return names;
    }

    void addAll(const QList<QStringList>& assets)
    {
        // "register" is a C++ keyword, hence the trailing underscore.
        FixedAssets register_(c());
        // QVERIFY inside this helper only returns from the helper, so a refused add stops the
        // remaining adds while the test function goes on and fails on its own comparisons.
        for (const QStringList& values : assets)
            QVERIFY(register_.add(values).accepted());
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // QtTest runs cleanup after each data row too, so no row sees another row's assets.
    void cleanup() { db::execute(c(), "DELETE FROM capital"); }

    // Numbers compare as numbers on both backends, only where the stored text is one; the typed
    // value is a bound number or refused.
    void numericQueries_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("refusal");
        // Only the computer (999) and the lathe (1500) have numeric prices; 面议, 1.2.3 and 1e3 are
        // never matched by a numeric comparison, so only 1500 is above 1000.
        QTest::newRow("above 1000") << "单价"
                                    << ">"
                                    << "1000" << QStringList{"车床"} << "";
        QTest::newRow("below 1000") << "单价"
                                    << "<"
                                    << "1000" << QStringList{"电脑"} << "";
        QTest::newRow("not 999") << "单价"
                                 << "<>"
                                 << "999" << QStringList{"车床"} << "";
        // 1500.0 matches the stored 1500 only when compared as a number, not as text.
        QTest::newRow("equal as a number") << "单价"
                                           << "="
                                           << "1500.0" << QStringList{"车床"} << "";
        QTest::newRow("at least") << "单价"
                                  << ">="
                                  << "999" << QStringList{"电脑", "车床"} << "";
        // .5 is read as 0.5; the computer's 0.5 passes, and the sprayer's 3年 is not a number, so
        // it is skipped.
        QTest::newRow("years with a point") << "已使用年限"
                                            << "<="
                                            << ".5" << QStringList{"电脑"} << "";
        QTest::newRow("scrapping years") << "报销年限"
                                         << ">"
                                         << "10" << QStringList{"车床"} << "";
        // The typed value must parse as a number on its own, so the trailing SQL is refused rather
        // than reaching the query.
        QTest::newRow("injection refused") << "单价"
                                           << ">"
                                           << "1000 or 1=1" << QStringList{"<no query>"}
                                           << "“单价”中的“1000 or 1=1”不是有效的数字，请重新输入！";
        QTest::newRow("words refused")
            << "已使用年限"
            << "="
            << "abc" << QStringList{"<no query>"} << "“已使用年限”中的“abc”不是有效的数字，请重新输入！";
        QTest::newRow("empty value") << "单价"
                                     << ">"
                                     << "  " << QStringList{"<no query>"} << "请输入条件！";
        // An unknown operator gives neither rows nor a message.
        QTest::newRow("unknown comparison") << "单价"
                                            << "LIKE"
                                            << "1" << QStringList{"<no query>"} << "";
    }
    void numericQueries()
    {
        QFETCH(QString, field);
        QFETCH(QString, comparison);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QFETCH(QString, refusal);
        QStringList computer = asset("电脑", "联想", "999", "2016-5-1", "0.5");
        QStringList lathe = asset("车床", "江苏机械厂", "1500", "2016-5-1", "3");
        // Only the lathe's scrapping years differ from the default 10, so "> 10" can find exactly
        // it.
        lathe[13] = "15";
        addAll({computer, lathe, asset("拖拉机", "东方红", "面议"), asset("水泵", "机电", "1.2.3"),
                asset("喷雾器", "机电", "1e3", "2016-5-1", "3年")});
        const FixedAssets::Found result = FixedAssets(c()).find(field, comparison, value);
        QCOMPARE(result.outcome.refusal, refusal);
        QCOMPARE(names(result), found);
    }

    // Text fields match what contains the value, the asset number too (as text, also on
    // PostgreSQL); % and _ are taken as typed.
    void textQueries_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("maker contains 机") << "制造商"
                                           << "机" << QStringList{"车床", "水泵"};
        QTest::newRow("name") << "固定资产名称"
                              << "车" << QStringList{"车床"};
        // The pump's model is 50%, so % must match a literal percent sign; an unescaped LIKE
        // wildcard would match every asset, and _ would match every model too.
        QTest::newRow("percent as itself") << "固定资产型号"
                                           << "%" << QStringList{"水泵"};
        QTest::newRow("underscore as itself") << "固定资产型号"
                                              << "_" << QStringList{};
        // The pump's number is set to 1234 below, so "23" is matched inside the number's text.
        QTest::newRow("asset number as text") << "固定资产编号"
                                              << "23" << QStringList{"水泵"};
    }
    void textQueries()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QStringList pump = asset("水泵", "机电");
        pump[1] = "50%";
        addAll({asset("车床"), asset("电脑", "联想"), pump});
        // Only the pump's number is fixed; no other asset is expected to match "23".
        db::execute(c(), "UPDATE capital SET 固定资产编号 = 1234 WHERE 固定资产名称 = '水泵'");
        const FixedAssets::Found result = FixedAssets(c()).find(field, "=", value);
        QVERIFY(result.outcome.accepted());
        QCOMPARE(names(result), found);
    }

    // The purchase date is the same day whatever form it was stored or typed in.
    void purchaseDateQueries_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("refusal");
        // 甲, 乙, 丙 and 丁 store the same day as 2016-5-1, 2016-05-01, 16-5-1 and 2016/5/1; 戊 is
        // another day and 己 another year.
        QTest::newRow("record form's form") << "2016-5-1" << QStringList{"甲", "乙", "丙", "丁"} << "";
        QTest::newRow("leading zeros") << "2016-05-01" << QStringList{"甲", "乙", "丙", "丁"} << "";
        QTest::newRow("short date") << "2016/5/1" << QStringList{"甲", "乙", "丙", "丁"} << "";
        QTest::newRow("another day") << "2016-5-10" << QStringList{"戊"} << "";
        // Month 13 makes the typed text no date, so it is refused before any query is built.
        QTest::newRow("no date") << "2016-13-1" << QStringList{"<no query>"}
                                 << "“购买时间”中的“2016-13-1”不是有效的日期，请重新输入！";
    }
    void purchaseDateQueries()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QFETCH(QString, refusal);
        addAll({asset("甲", "a", "1", "2016-5-1"), asset("乙", "a", "1", "2016-05-01"),
                asset("丙", "a", "1", "16-5-1"), asset("丁", "a", "1", "2016/5/1"),
                asset("戊", "a", "1", "2016-5-10"), asset("己", "a", "1", "2015-5-1")});
        const FixedAssets::Found result = FixedAssets(c()).find("购买时间", "=", value);
        QCOMPARE(result.outcome.refusal, refusal);
        QCOMPARE(names(result), found);
    }

    void registerChangeAndDelete()
    {
        FixedAssets register_(c());
        // Fourteen empty texts are refused as incomplete.
        QCOMPARE(register_.add(QStringList(14)).refusal, QString("请输入完整的信息"));
        QStringList noKeeper = asset("车床");
        // An empty keeper (position 9) is still accepted, as the count of empty 管理员 below
        // confirms.
        noKeeper[9] = "";
        const db::Outcome added = register_.add(noKeeper);
        QCOMPARE(added.done, QString("资料添加成功!"));
        QStringList noName = asset("");
        QCOMPARE(register_.add(noName).refusal, QString("请输入完整的信息"));
        // The name has 11 characters, one more than the column allows.
        QCOMPARE(register_.add(asset("数控车床一二三四五六七")).refusal,
                 QString("“资产名称”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！"));
        // The result is not checked here; the count of 2 below proves it was accepted.
        register_.add(asset("车床"));
        QCOMPARE(register_.count(), 2);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM capital WHERE 管理员 = ''").toInt(), 1);

        // Two identical assets: changing and deleting touch exactly the one meant.
        const qint64 first = db::scalar(c(), "SELECT min(rowid) FROM capital").toLongLong();
        // The smallest rowid is the lathe without a keeper, so the two identical names are told
        // apart only by row key.
        QCOMPARE(register_.change(first, asset("旧车床")).done, QString("你已经修改成功!"));
        // An 11-character maker is refused and the row keeps the values from the previous change.
        QCOMPARE(register_.change(first, asset("旧车床", "江苏省无锡市第一机械厂")).refusal,
                 QString("“制造商”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！"));
        // One 旧车床 shows that the change touched only the chosen row and that the refused change
        // wrote nothing.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM capital WHERE 固定资产名称 = '旧车床'").toInt(), 1);
        QCOMPARE(register_.changeField(first, "使用人", "王五").refusal, QString());
        // The asset number cannot be changed through changeField, even with a valid value.
        QCOMPARE(register_.changeField(first, "固定资产编号", "7").refusal,
                 QString("“固定资产编号”不能修改！"));
        QCOMPARE(db::scalar(c(), "SELECT 使用人 FROM capital WHERE rowid = ?", {first}).toString(),
                 QString("王五"));
        QVERIFY(register_.remove(first).accepted());
        // Removing the same key twice is refused with the changed-row text, since the row is gone.
        QCOMPARE(register_.remove(first).refusal, db::rowChangedText());
        // No WHERE clause is needed: exactly one row remains, the second lathe.
        QCOMPARE(db::scalar(c(), "SELECT 固定资产名称 FROM capital").toString(), QString("车床"));
    }
};

QTEST_GUILESS_MAIN(TestFixedAssets)
#include "tst_fixedassets.moc"
