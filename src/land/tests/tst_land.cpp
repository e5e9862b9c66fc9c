/*
 * Runs QtTest cases for LandRegister, LandAllocation and WorkTypes against one scratch account
 * set, opened in initTestCase and released in cleanupTestCase. After every test, cleanup deletes
 * all rows of td, zj, tdfp and lggz; tests that write to bm or zgxx remove those rows themselves.
 * The helpers read tables back as "a|b|c" strings in stored order, so a comparison checks order as
 * well as content. The cases cover rent bookings kept in step with their plot, identifier
 * uniqueness and input refusals that write nothing. They also cover quotes stored literally, the
 * allocation rules, and refusals when another connection changes a picked row before the action.
 */
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "land/landallocation.h"
#include "land/landregister.h"
#include "land/worktypes.h"
#include "shownrow.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using land::LandRegister;
using land::PlotEntry;

namespace {

// Builds a plot that is not a single plant. The braces follow PlotEntry's order (unit, number,
// single plant, area, type, rent, note), which differs from the parameter order.
PlotEntry plot(const QString& unit, const QString& number, const QString& type = "自营地",
               const QString& rent = {}, const QString& area = "12.5", const QString& note = "沙壤土")
{
    return {unit, number, false, area, type, rent, note};
}

} // namespace

// Registered so PlotEntry can be a data column fetched with QFETCH.
Q_DECLARE_METATYPE(PlotEntry)

class TestLand : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // Valid only between initTestCase and cleanupTestCase, while m_set holds the account set.
    db::Connection& c() { return m_set->connection(); }

    // 备注 and 金额 of every ledger row, in the order stored.
    QStringList ledger()
    {
        // 金额 goes through formatNumber, so -1200.0 reads "-1200" while -1200.56 keeps its places;
        // the third field is the 类型 column.
        db::Query query(c(), "SELECT 备注, 金额, 类型 FROM zj ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString() + "|" + db::formatNumber(query.value(1).toDouble()) + "|" +
                        query.value(2).toString();
        return rows;
    }
    // 所属单位/土地编号 = 面积 类型 租金 of every plot, in the order stored.
    QStringList plots()
    {
        // A null 每生产周期租金 prints as "-". In the expected strings the sixth field, 备注, reads 土地编号 or
        // 单株编号, and the seventh, 土壤性质, holds the entry's note.
        db::Query query(
            c(),
            "SELECT 所属单位, 土地编号, 面积, 土地类型, 每生产周期租金, 备注, 土壤性质 FROM td ORDER BY " +
                db::Dialect::rowKey());
        query.exec();
        QStringList rows;
        while (query.next())
            rows << QStringList{query.value(0).toString(),
                                query.value(1).toString(),
                                db::formatNumber(query.value(2).toDouble()),
                                query.value(3).toString(),
                                query.value(4).isNull() ? "-" : db::formatNumber(query.value(4).toDouble()),
                                query.value(5).toString(),
                                query.value(6).toString()}
                        .join('|');
        return rows;
    }
    qint64 keyOf(const QString& unit, const QString& number)
    {
        // Looks a plot up by unit and identifier, so a row renamed by a change is found under its
        // new name.
        return db::scalar(c(),
                          "SELECT " + db::Dialect::rowKey() + " FROM td WHERE 所属单位 = ? AND 土地编号 = ?",
                          {unit, number})
            .toLongLong();
    }
    void fund(double amount)
    {
        // Every call adds a 销售收入 row noted 期初, even for 0, which is why an opening row leads each
        // expected ledger.
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES ('销售收入', ?, ?, '期初')",
                    {amount, db::dateValue(QDate(2026, 1, 5))});
    }
    // A refusal's text, or the message of the input error it threw.
    static QString refusalOf(const std::function<db::Outcome()>& action)
    {
        // Some bad input is thrown as InputError rather than returned. Both end up as one string,
        // so a data row need not say which way a refusal comes.
        try {
            return action().refusal;
        } catch (const db::InputError& error) {
            return error.message();
        }
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void cleanup()
    {
        // bm and zgxx are not cleared here.
        for (const char* table : {"td", "zj", "tdfp", "lggz"})
            db::execute(c(), QString("DELETE FROM ") + table);
    }

    // The pattern "XA1%号土地租%" also matches A10's booking; each plot finds only its own.
    void rentBookingBelongsToItsOwnPlot()
    {
        fund(10000);
        LandRegister land(c());
        // Each add books its own negative rent row after the opening one.
        QVERIFY(land.add(plot("X", "A1", "租入地", "1200"), true).accepted());
        QVERIFY(land.add(plot("X", "A10", "租入地", "1200"), true).accepted());
        QCOMPARE(ledger(), (QStringList{"期初|10000|销售收入", "XA1号土地租入租金|-1200|土地租金",
                                        "XA10号土地租入租金|-1200|土地租金"}));

        // Raising A1's rent to 1500 rewrites only the XA1 row; XA10's -1200 stays.
        QVERIFY(land.change(keyOf("X", "A1"), plot("X", "A1", "租入地", "1500")).accepted());
        QCOMPARE(ledger(), (QStringList{"期初|10000|销售收入", "XA1号土地租入租金|-1500|土地租金",
                                        "XA10号土地租入租金|-1200|土地租金"}));
        QCOMPARE(plots(), (QStringList{"X|A1|12.5|租入地|1500|土地编号|沙壤土",
                                       "X|A10|12.5|租入地|1200|土地编号|沙壤土"}));

        // Removing deletes the plot and its booking together; a second removal of the same key is
        // refused.
        const db::Outcome removed = land.remove(keyOf("X", "A1"));
        QVERIFY(removed.accepted());
        QCOMPARE(removed.done, QString("已经删除了这个编号的土地/单株及其租金记录！"));
        QCOMPARE(ledger(), (QStringList{"期初|10000|销售收入", "XA10号土地租入租金|-1200|土地租金"}));
        QCOMPARE(plots(), QStringList{"X|A10|12.5|租入地|1200|土地编号|沙壤土"});
        QCOMPARE(land.remove(keyOf("X", "A1")).refusal, QString("已经没有记录了！"));
    }

    void rentBookingOnRegister_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("book");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("bookings"); // rows after the opening one
        QTest::addColumn<QString>("storedRent");
        // A balance of 1200 covers a leased-in rent of 1200 exactly. At 1199 it falls one short,
        // and then neither the plot nor a booking is stored.
        QTest::newRow("leased in, covered")
            << "租入地" << 1200.0 << true << "" << QStringList{"XB1号土地租入租金|-1200|土地租金"} << "1200";
        QTest::newRow("leased in, over the balance")
            << "租入地" << 1199.0 << true << "超出结余资金，无法出账！" << QStringList{} << "";
        // Declining keeps the plot with its rent but books nothing.
        QTest::newRow("leased in, declined") << "租入地" << 0.0 << false << "" << QStringList{} << "1200";
        // Leased-out rent books positive income, so no balance is needed.
        QTest::newRow("leased out, no balance needed")
            << "租出地" << 0.0 << true << "" << QStringList{"XB1号土地租出租金|1200|土地租金"} << "1200";
        // An owner-run plot stores no rent even though 1200 is typed.
        QTest::newRow("owner-run keeps no rent") << "自营地" << 0.0 << true << "" << QStringList{} << "-";
    }
    void rentBookingOnRegister()
    {
        QFETCH(QString, type);
        QFETCH(double, balance);
        QFETCH(bool, book);
        QFETCH(QString, refusal);
        QFETCH(QStringList, bookings);
        QFETCH(QString, storedRent);
        fund(balance);
        LandRegister land(c());
        // A booking is offered for both leased types and not for 自营地.
        QCOMPARE(LandRegister::offersRentBooking(plot("X", "B1", type, "1200")), type != "自营地");
        QCOMPARE(land.add(plot("X", "B1", type, "1200"), book).refusal, refusal);
        QCOMPARE(ledger(), QStringList{"期初|" + db::formatNumber(balance) + "|销售收入"} + bookings);
        QCOMPARE(plots(), storedRent.isEmpty()
                              ? QStringList{}
                              : QStringList{"X|B1|12.5|" + type + "|" + storedRent + "|土地编号|沙壤土"});
    }

    // 修改 finds the booking by the stored kind and rent, this year only, and keeps it in step.
    void changeKeepsTheBookingInStep_data()
    {
        QTest::addColumn<QString>("fromType");
        QTest::addColumn<PlotEntry>("edited");
        QTest::addColumn<double>("balance"); // just before the change
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<QString>("stored");
        QTest::newRow("identifier changed")
            << "租入地" << plot("X", "C9", "租入地", "1200") << 5000.0 << ""
            << QStringList{"XC9号土地租入租金|-1200|土地租金"} << "X|C9|12.5|租入地|1200";
        // Raising 1200 to 1700 needs 500 more, which a balance of 500 just covers.
        QTest::newRow("rent raised within the balance")
            << "租入地" << plot("X", "C1", "租入地", "1700") << 500.0 << ""
            << QStringList{"XC1号土地租入租金|-1700|土地租金"} << "X|C1|12.5|租入地|1700";
        // At a balance of 599, the 600 more needed for 1800 is refused, and the old booking and
        // rent stay.
        QTest::newRow("rent raised over the balance")
            << "租入地" << plot("X", "C1", "租入地", "1800") << 599.0 << "超出结余资金，无法出账！"
            << QStringList{"XC1号土地租入租金|-1200|土地租金"} << "X|C1|12.5|租入地|1200";
        // Switching to leased out turns the booking into income of 900, so no balance is needed.
        QTest::newRow("leased in to leased out")
            << "租入地" << plot("X", "C1", "租出地", "900") << 0.0 << ""
            << QStringList{"XC1号土地租出租金|900|土地租金"} << "X|C1|12.5|租出地|900";
        QTest::newRow("leased out to leased in, covered")
            << "租出地" << plot("X", "C1", "租入地", "500") << 1700.0 << ""
            << QStringList{"XC1号土地租入租金|-500|土地租金"} << "X|C1|12.5|租入地|500";
        // With the income of 1200 taken back, 499 is left, which does not pay 500.
        QTest::newRow("leased out to leased in, over")
            << "租出地" << plot("X", "C1", "租入地", "500") << 1699.0 << "超出结余资金，无法出账！"
            << QStringList{"XC1号土地租出租金|1200|土地租金"} << "X|C1|12.5|租出地|1200";
        // Changing to 自营地 with an empty rent keeps the stored 1200 and its booking.
        QTest::newRow("to owner-run keeps rent and booking")
            << "租入地" << plot("X", "C1", "自营地", "") << 1200.0 << ""
            << QStringList{"XC1号土地租入租金|-1200|土地租金"} << "X|C1|12.5|自营地|1200";
    }
    void changeKeepsTheBookingInStep()
    {
        QFETCH(QString, fromType);
        QFETCH(PlotEntry, edited);
        QFETCH(double, balance);
        QFETCH(QString, refusal);
        QFETCH(QStringList, bookings);
        QFETCH(QString, stored);
        // 1200 pays for the leased-in add below; a leased-out add books its 1200 as income
        // instead.
        fund(fromType == "租入地" ? 1200 : 0);
        LandRegister land(c());
        QVERIFY(land.add(plot("X", "C1", fromType, "1200"), true).accepted());
        // Last year's booking of the same plot and amount stays as it was.
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES ('土地租金', ?, ?, ?)",
                    {fromType == "租入地" ? -1200.0 : 1200.0, db::dateValue(QDate(2025, 12, 31)),
                     LandRegister::rentNote("X", "C1", fromType)});
        // Adds whatever brings the balance to the row's figure, which can be a negative amount; a
        // balance of 300 and a figure of 500, for example, add 200.
        fund(balance - finance::FundsLedger(c()).totals().balance());
        const QString lastYear = LandRegister::rentNote("X", "C1", fromType) +
                                 (fromType == "租入地" ? "|-1200" : "|1200") + "|土地租金";

        QCOMPARE(land.change(keyOf("X", "C1"), edited).refusal, refusal);
        // Only rent rows are compared, sorted on both sides, so the order of the changed booking
        // and last year's is not checked.
        QStringList rents = ledger().filter("|土地租金");
        QStringList expected = bookings + QStringList{lastYear};
        rents.sort();
        expected.sort();
        QCOMPARE(rents, expected);
        QCOMPARE(plots(), QStringList{stored + "|土地编号|沙壤土"});
    }

    // A rent typed to a fraction of a cent is kept as the ledger keeps it, so 修改 and 删除 still
    // find its booking.
    void aRentOfAFractionOfACentKeepsItsBooking()
    {
        fund(5000);
        LandRegister land(c());
        // 1200.555 is booked as -1200.56, and the later change and removal still find that row.
        QVERIFY(land.add(plot("X", "D1", "租入地", "1200.555"), true).accepted());
        QCOMPARE(ledger().filter("|土地租金"), QStringList{"XD1号土地租入租金|-1200.56|土地租金"});
        QVERIFY(land.change(keyOf("X", "D1"), plot("X", "D1", "租入地", "1300")).accepted());
        QCOMPARE(ledger().filter("|土地租金"), QStringList{"XD1号土地租入租金|-1300|土地租金"});
        QVERIFY(land.remove(keyOf("X", "D1")).accepted());
        QCOMPARE(ledger().filter("|土地租金"), QStringList{});
    }

    void identifiersStayUniqueWithinTheirUnit()
    {
        LandRegister land(c());
        QVERIFY(land.add(plot("X", "A01"), false).accepted());
        QVERIFY(land.add(plot("X", "A02"), false).accepted());
        QVERIFY(land.add(plot("Y", "A01"), false).accepted());
        // The padded " A01 " collides with A01 in X, so the identifier is trimmed before the
        // check.
        QCOMPARE(land.checkNew(plot("X", " A01 ")).refusal, QString("此编号已存在！\n请重新输入！"));
        QCOMPARE(land.add(plot("X", "A01"), false).refusal, QString("此编号已存在！\n请重新输入！"));
        // Renaming A02 to A01 in X is refused like a new duplicate.
        QCOMPARE(land.change(keyOf("X", "A02"), plot("X", "A01")).refusal,
                 QString("此编号已存在！\n请重新输入！"));
        // The row itself does not count, nor the same identifier in another unit.
        QVERIFY(land.change(keyOf("X", "A01"), plot("X", "A01", "自营地", {}, "3")).accepted());
        QVERIFY(land.change(keyOf("Y", "A01"), plot("Y", "A01", "自营地", {}, "4")).accepted());
        QCOMPARE(plots(),
                 (QStringList{"X|A01|3|自营地|-|土地编号|沙壤土", "X|A02|12.5|自营地|-|土地编号|沙壤土",
                              "Y|A01|4|自营地|-|土地编号|沙壤土"}));
    }

    void singlePlantIgnoresAreaTypeAndRent()
    {
        fund(5000);
        LandRegister land(c());
        // The padded unit and number are trimmed. For a single plant the typed area, type and rent
        // are stored as 0, 自营地 and no rent, and nothing is booked even with booking asked.
        PlotEntry tree{" X ", " 香樟001 ", true, "9", "租入地", "1200", "古树"};
        QVERIFY(!LandRegister::offersRentBooking(tree));
        QVERIFY(land.add(tree, true).accepted());
        QCOMPARE(plots(), QStringList{"X|香樟001|0|自营地|-|单株编号|古树"});
        // 修改 keeps a single plant one.
        tree.number = "香樟002";
        // The entry still has its check set, so the renamed row stays a single plant.
        QVERIFY(land.change(keyOf("X", "香樟001"), tree).accepted());
        QCOMPARE(plots(), QStringList{"X|香樟002|0|自营地|-|单株编号|古树"});
        QCOMPARE(ledger(), QStringList{"期初|5000|销售收入"});
    }

    void badInputIsRefusedAndNothingWritten_data()
    {
        QTest::addColumn<PlotEntry>("entry");
        QTest::addColumn<QString>("refusal");
        // A plot needs identifier, area and unit, while the single-plant row below asks only for
        // identifier and unit.
        QTest::newRow("plot without area")
            << plot("X", "A1", "自营地", {}, "") << "请输入土地编号、土地面积、所属单位信息！";
        QTest::newRow("plot without unit") << plot(" ", "A1") << "请输入土地编号、土地面积、所属单位信息！";
        QTest::newRow("single plant without number")
            << PlotEntry{"X", " ", true, "", "自营地", "", ""} << "请输入单株编号、所属单位信息！";
        // 0.0 parses but is refused as unreasonable, while "." and "1..2" are refused as not
        // numbers, quoting the text typed.
        QTest::newRow("zero area") << plot("X", "A1", "自营地", {}, "0.0") << "土地面积不合理！";
        QTest::newRow("lone point") << plot("X", "A1", "自营地", {}, ".")
                                    << "“土地面积”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("two points") << plot("X", "A1", "自营地", {}, "1..2")
                                    << "“土地面积”中的“1..2”不是有效的数字，请重新输入！";
        QTest::newRow("rent two points")
            << plot("X", "A1", "租入地", "1..2") << "“每生产周期租金”中的“1..2”不是有效的数字，请重新输入！";
        // Each length limit is exceeded by one character: 21 for 编号's 20, 51 for 其它说明's 50, 31 for
        // 所属单位's 30.
        QTest::newRow("identifier too long")
            << plot("X", QString(21, 'A')) << db::textTooLongMessage("编号", 20, 21);
        QTest::newRow("note too long") << plot("X", "A1", "自营地", {}, "1", QString(51, u'土'))
                                       << db::textTooLongMessage("其它说明", 50, 51);
        QTest::newRow("unit too long")
            << plot(QString(31, u'单'), "A1") << db::textTooLongMessage("所属单位", 30, 31);
    }
    void badInputIsRefusedAndNothingWritten()
    {
        QFETCH(PlotEntry, entry);
        QFETCH(QString, refusal);
        fund(10000);
        LandRegister land(c());
        QCOMPARE(refusalOf([&] { return land.checkNew(entry); }), refusal);
        QCOMPARE(refusalOf([&] { return land.add(entry, true); }), refusal);
        // Neither a plot nor a booking was written, and the opening row stands alone.
        QCOMPARE(plots(), QStringList{});
        QCOMPARE(ledger(), QStringList{"期初|10000|销售收入"});

        // The same entry as a change leaves the row as it was.
        QVERIFY(land.add(plot("X", "Z9", "租入地", "100"), true).accepted());
        const QStringList before = plots() + ledger();
        // The single-plant row is not tried as a change.
        if (!entry.singlePlant)
            QCOMPARE(refusalOf([&] { return land.change(keyOf("X", "Z9"), entry); }), refusal);
        // The refused change leaves plots and ledger exactly as before.
        QCOMPARE(plots() + ledger(), before);
    }

    void quotesAreStoredLiterally()
    {
        fund(10000);
        LandRegister land(c());
        // This text goes into the note field and, cut to 20 characters, into a unit, to show that
        // each is stored as typed.
        const QString injection = "'; drop table td; --";
        const PlotEntry entry{"X'单位\"", "A'1", false, "2", "租入地", "10", injection};
        QVERIFY(land.add(entry, true).accepted());
        QVERIFY(land.add(plot(injection.left(20), "B\"2"), false).accepted());
        QCOMPARE(plots(), (QStringList{"X'单位\"|A'1|2|租入地|10|土地编号|" + injection,
                                       injection.left(20) + "|B\"2|12.5|自营地|-|土地编号|沙壤土"}));
        // The booking's note joins unit and identifier with their quotes intact, and the removal
        // below still finds it.
        QCOMPARE(ledger().last(), QString("X'单位\"A'1号土地租入租金|-10|土地租金"));
        QVERIFY(land.remove(keyOf("X'单位\"", "A'1")).accepted());
        QCOMPARE(ledger(), QStringList{"期初|10000|销售收入"});
    }

    void unitsComeFromTheDepartmentsOnce()
    {
        // Two departments name the same unit, one padded. The test expects two units, the last
        // being the trimmed 二分场, and deletes the rows after since cleanup leaves bm alone.
        db::execute(
            c(), "INSERT INTO bm (部门名称, 单位名称) VALUES ('种植部', '二分场'), ('财务部', ' 二分场 ')");
        const QStringList units = LandRegister(c()).units();
        QCOMPARE(units.size(), 2);
        QCOMPARE(units.last(), QString("二分场"));
        db::execute(c(), "DELETE FROM bm WHERE 单位名称 LIKE '%二分场%'");
    }

    void allocationOncePerPlot()
    {
        land::LandAllocation allocation(c());
        LandRegister land(c());
        QVERIFY(land.add(plot("X", "A01"), false).accepted());
        QVERIFY(land.add(plot("Y", "A01", "自营地", {}, "3"), false).accepted());
        // The second staff row has an empty name; 系统管理员 is already present in the account set.
        db::execute(c(), "INSERT INTO zgxx (姓名, 所属部门, 所属单位) VALUES ('李四', '生产部门', 'X'), ('', "
                         "'生产部门', 'X')");
        const auto key = [&](const QString& sql) {
            return db::scalar(c(), "SELECT " + db::Dialect::rowKey() + sql).toLongLong();
        };
        const qint64 li = key(" FROM zgxx WHERE 姓名 = '李四'");
        const qint64 admin = key(" FROM zgxx WHERE 姓名 = '系统管理员'");
        const qint64 nameless = key(" FROM zgxx WHERE 姓名 = ''");
        const qint64 xa01 = keyOf("X", "A01");

        QCOMPARE(allocation.allocate(std::nullopt, li).refusal, QString("请选择要分配的土地/单株编号！"));
        QCOMPARE(allocation.allocate(xa01, std::nullopt).refusal, QString("请选择职工！"));
        // A staff row without a name is refused as if no person were chosen.
        QCOMPARE(allocation.allocate(xa01, nameless).refusal, QString("请选择职工！"));
        QVERIFY(allocation.allocate(xa01, li).accepted());
        // A plot takes one allocation whoever is named, while the same person can still take
        // another plot, Y/A01.
        QCOMPARE(allocation.allocate(xa01, admin).refusal, QString("此土地已经分配！\n请不要重复分配！"));
        QVERIFY(allocation.allocate(keyOf("Y", "A01"), li).accepted());

        auto rows = [&] {
            db::Query query(c(), "SELECT 所属单位, 土地编号, 面积, 职工编号, 姓名 FROM tdfp ORDER BY " +
                                     db::Dialect::rowKey());
            query.exec();
            QStringList all;
            while (query.next())
                all << QStringList{query.value(0).toString(), query.value(1).toString(),
                                   db::formatNumber(query.value(2).toDouble()), query.value(3).toString(),
                                   query.value(4).toString()}
                           .join('|');
            return all;
        };
        // The staff row's ID column is what tdfp stores as 职工编号.
        const QString liId = db::scalar(c(), "SELECT \"ID\" FROM zgxx WHERE 姓名 = '李四'").toString();
        QCOMPARE(rows(), (QStringList{"X|A01|12.5|" + liId + "|李四", "Y|A01|3|" + liId + "|李四"}));

        // Staff without a name are not offered.
        db::Query offered(c(), allocation.staff().sql);
        offered.exec();
        QStringList names;
        while (offered.next())
            names << offered.value("姓名").toString();
        // The nameless row is left out, and 系统管理员 comes before 李四.
        QCOMPARE(names, (QStringList{"系统管理员", "李四"}));

        // After deleting, the plot can go to another person.
        const qint64 first = key(" FROM tdfp WHERE 所属单位 = 'X'");
        QVERIFY(allocation.remove(first).accepted());
        QCOMPARE(allocation.remove(first).refusal, QString("已经没有记录了！"));
        QCOMPARE(allocation.remove(std::nullopt).refusal, QString("已经没有记录了！"));
        QVERIFY(allocation.allocate(xa01, admin).accepted());
        // 系统管理员's ID reads 1 in this account set.
        QCOMPARE(rows().last(), QString("X|A01|12.5|1|系统管理员"));
        // zgxx is not cleared by cleanup, so everyone but 系统管理员 is removed here.
        db::execute(c(), "DELETE FROM zgxx WHERE 姓名 <> '系统管理员'");
    }

    void workTypesAreTrimmedAndUnique()
    {
        land::WorkTypes types(c());
        QCOMPARE(types.add("  ").refusal, QString("请输入工作种类！"));
        QVERIFY(types.add("施钾肥").accepted());
        // Names are trimmed before the duplicate check: " 施钾肥" collides, and " 施氮肥 " is stored as
        // 施氮肥.
        QCOMPARE(types.add(" 施钾肥").refusal, QString("已经有同名工作种类，请勿重复增加！"));
        QVERIFY(types.add(" 施氮肥 ").accepted());
        QCOMPARE(refusalOf([&] { return types.add(QString(31, u'肥')); }),
                 db::textTooLongMessage("名称", 30, 31));
        // The quoted text is accepted, with neither a refusal nor an InputError, and stored
        // literally.
        QCOMPARE(refusalOf([&] { return types.add("'; drop table lggz; --"); }), QString());
        db::Query query(c(), "SELECT 工作 FROM lggz ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList stored;
        while (query.next())
            stored << query.value(0).toString();
        QCOMPARE(stored, (QStringList{"施钾肥", "施氮肥", "'; drop table lggz; --"}));

        const qint64 key =
            db::scalar(c(), "SELECT " + db::Dialect::rowKey() + " FROM lggz WHERE 工作 = '施钾肥'")
                .toLongLong();
        QVERIFY(types.remove(key).accepted());
        // A removed key and no key at all are refused with the same text.
        QCOMPARE(types.remove(key).refusal, QString("已经没有可删除的记录了！"));
        QCOMPARE(types.remove(std::nullopt).refusal, QString("已经没有可删除的记录了！"));
    }

    // Each action on a picked plot, allocation or work type goes through only while the row reads as
    // the grid showed it: one another workstation changed since is refused with the change message,
    // one it deleted with the action's own, and nothing is written.
    void aRowChangedSincePickedIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        const QString plotChanged = "UPDATE td SET 土壤性质 = '别处' WHERE 土地编号 = 'A1'";
        const QString plotGone = "DELETE FROM td WHERE 土地编号 = 'A1'";
        // An empty meanwhile means nothing happens in between, so the action must go through.
        QTest::newRow("修改, as shown") << "change" << "" << "";
        QTest::newRow("修改, changed elsewhere") << "change" << plotChanged << db::rowChangedText();
        QTest::newRow("修改, deleted elsewhere") << "change" << plotGone << LandRegister::kNoRecord;
        QTest::newRow("删除, as shown") << "remove" << "" << "";
        QTest::newRow("删除, changed elsewhere") << "remove" << plotChanged << db::rowChangedText();
        QTest::newRow("删除, deleted elsewhere") << "remove" << plotGone << LandRegister::kNoRecord;
        QTest::newRow("确定分配, as shown") << "allocate" << "" << "";
        QTest::newRow("确定分配, plot changed elsewhere") << "allocate" << plotChanged << db::rowChangedText();
        QTest::newRow("确定分配, plot deleted elsewhere") << "allocate" << plotGone << land::LandAllocation::kNoPlot;
        QTest::newRow("确定分配, person changed elsewhere")
            << "allocate" << "UPDATE zgxx SET 所属部门 = '别处' WHERE 姓名 = '李四'" << db::rowChangedText();
        QTest::newRow("删除分配, as shown") << "unallocate" << "" << "";
        QTest::newRow("删除分配, changed elsewhere")
            << "unallocate" << "UPDATE tdfp SET 姓名 = '王五' WHERE 土地编号 = 'A2'" << db::rowChangedText();
        QTest::newRow("删除工作种类, as shown") << "removeType" << "" << "";
        QTest::newRow("删除工作种类, changed elsewhere")
            << "removeType" << "UPDATE lggz SET 工作 = '施氮肥' WHERE 工作 = '施钾肥'" << db::rowChangedText();
    }
    void aRowChangedSincePickedIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        LandRegister land(c());
        land::LandAllocation allocation(c());
        land::WorkTypes types(c());
        QVERIFY(land.add(plot("X", "A1"), false).accepted());
        QVERIFY(land.add(plot("X", "A2"), false).accepted());
        db::execute(c(), "DELETE FROM zgxx WHERE 姓名 <> '系统管理员'");
        db::execute(c(), "INSERT INTO zgxx (姓名, 所属部门, 所属单位) VALUES ('李四', '生产部门', 'X')");
        const auto key = [&](const QString& sql) {
            return db::scalar(c(), "SELECT " + db::Dialect::rowKey() + sql).toLongLong();
        };
        const qint64 person = key(" FROM zgxx WHERE 姓名 = '李四'");
        // A2 is allocated so that 删除分配 has a tdfp row; A1 stays free for 确定分配.
        QVERIFY(allocation.allocate(keyOf("X", "A2"), person).accepted());
        QVERIFY(types.add("施钾肥").accepted());

        // Rows are picked here, before the meanwhile change, as the grid would show them.
        db::PickedRow picked;
        db::PickedRow staff;
        if (action == "allocate") {
            picked = testing::shownRow(c(), allocation.plots(), keyOf("X", "A1"));
            staff = testing::shownRow(c(), allocation.staff(), person);
        } else if (action == "unallocate") {
            picked = testing::shownRow(c(), allocation.allocations(), key(" FROM tdfp"));
        } else if (action == "removeType") {
            picked = testing::shownRow(c(), types.list(), key(" FROM lggz WHERE 工作 = '施钾肥'"));
        } else {
            picked = testing::shownRow(c(), land.list(), keyOf("X", "A1"));
        }
        if (!meanwhile.isEmpty()) {
            // The change comes through a second connection to the same account set, closed when it
            // leaves scope.
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile);
        }
        const QStringList tables{"td", "zj", "tdfp", "lggz", "zgxx"};
        // Every column of all five tables is snapshotted, so a refused action that writes anything
        // anywhere fails.
        const QString before = testing::tablesText(c(), tables);
        db::Outcome outcome;
        if (action == "change")
            outcome = land.change(picked, plot("X", "A1", "自营地", {}, "20"));
        else if (action == "remove")
            outcome = land.remove(picked);
        else if (action == "allocate")
            outcome = allocation.allocate(picked, staff);
        else if (action == "unallocate")
            outcome = allocation.remove(picked);
        else
            outcome = types.remove(picked);
        QCOMPARE(outcome.refusal, refusal);
        // An accepted action must have written something.
        if (refusal.isEmpty())
            QVERIFY(testing::tablesText(c(), tables) != before);
        else
            QCOMPARE(testing::tablesText(c(), tables), before);
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TestLand.
QTEST_MAIN(TestLand)
#include "tst_land.moc"
