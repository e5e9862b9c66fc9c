/*
 * Tests FundsLedger and the finance helpers formatAmount, parseAmount, isRedRow, balanceLabel and
 * figuresLabel against a scratch account set. cleanup() deletes every ledger row after each test.
 * Bookings are made in two ways. post takes a signed amount and a date and writes inside whatever
 * transaction the caller holds. bookIncome and bookExpenditure parse typed text, stamp today's
 * date and return an Outcome whose refusal text is empty when accepted. Grid selections are read
 * back in their own order through rowsOf and rowKeysOf. bookJune gives the detail and summary
 * tests a fixed ledger with bookings just inside and just outside the range ends.
 */
#include "core/clock.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/transaction.h"
#include "db/values.h"
#include "finance/fundsledger.h"
#include "testbackend.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace cropdesk;
using finance::Direction;
using finance::FundsLedger;
using finance::Period;

// Registering the enums lets them be QTest data columns in detail_data and summary_data.
Q_DECLARE_METATYPE(finance::Period)
Q_DECLARE_METATYPE(finance::Direction)

namespace {

// One booking as the tests compare it: "yyyy-MM-dd 类型 金额".
QString line(const QDate& date, const QString& type, double amount)
{
    // Amounts go through formatAmount, so expected lines read "300.5" or "-100" with no trailing
    // zeros.
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + type + QLatin1Char(' ') +
           finance::formatAmount(amount);
}

QString sliceText(const QList<finance::ChartSlice>& slices)
{
    QStringList parts;
    for (const auto& slice : slices)
        parts << slice.type + QLatin1Char('=') + finance::formatAmount(slice.value);
    // Joining in the returned order means the comparisons also check ordering.
    return parts.join(QLatin1Char(','));
}

QString sumText(const QList<finance::TypeSum>& sums)
{
    QStringList parts;
    for (const auto& sum : sums)
        parts << sum.type + QLatin1Char('=') + finance::formatAmount(sum.amount);
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestFundsLedger : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }
    // Tests compare this count before and after a call to tell a written booking from a refused
    // one.
    int ledgerRows() { return db::scalar(c(), "SELECT count(*) FROM zj").toInt(); }

    // The rows of a grid selection in its order.
    QStringList rowsOf(const db::Selection& selection)
    {
        db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
        query.bindAll(selection.params).exec();
        QStringList rows;
        while (query.next())
            rows << line(db::readDate(query.value("时间")), db::readText(query.value("类型")),
                         query.value("金额").toDouble());
        return rows;
    }

    QList<qint64> rowKeysOf(const db::Selection& selection)
    {
        db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
        query.bindAll(selection.params).exec();
        QList<qint64> keys;
        while (query.next())
            keys << query.value("rowkey").toLongLong();
        return keys;
    }

    // A ledger over three weeks of June; the range tests look at 6-08 .. 6-15.
    void bookJune(FundsLedger& ledger)
    {
        // All eight posts share one transaction and are committed together.
        db::Transaction tx(c());
        // Whole ledger: income is 1000 + 300.5 + 70 = 1370.5 and expenditure is 30 + 200 + 20 +
        // 50.25 + 100 = 400.25. Inside the range, income is 300.5 and expenditure 200 + 20 + 50.25
        // + 100 = 370.25, a net of −69.75.
        ledger.post("原始资金", 1000, QDate(2026, 6, 1), "开户");
        ledger.post("其它", -30, QDate(2026, 6, 7), "范围前一天");
        ledger.post("购买工具", -200, QDate(2026, 6, 8), "范围第一天");
        ledger.post("购买工具", -20, QDate(2026, 6, 9), "");
        ledger.post("产品销售额", 300.5, QDate(2026, 6, 10), "");
        ledger.post("交纳税款", -50.25, QDate(2026, 6, 12), "");
        ledger.post("购买工具", -100, QDate(2026, 6, 15), "范围最后一天");
        ledger.post("上级拨款", 70, QDate(2026, 6, 16), "范围后一天");
        tx.commit();
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // This runs after each test and each data row, so every case starts with an empty zj.
    void cleanup() { db::execute(c(), "DELETE FROM zj"); }

    void formatAmount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 100.0 << "100";
        QTest::newRow("cents") << 380.25 << "380.25";
        QTest::newRow("negative") << -0.3 << "-0.3";
        // 0.1 + 0.2 is 0.30000000000000004 as a double, yet it must show as "0.3".
        QTest::newRow("sum noise hidden") << 0.1 + 0.2 << "0.3";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero must not show a minus sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("millions with decimals") << 1234567.5 << "1234567.5";
        QTest::newRow("small, no exponent") << 0.00012 << "0.00012";
        // A residue of this size, such as summed decimals leave, shows as "0".
        QTest::newRow("noise-sized rest") << -5.551115123125783e-17 << "0";
    }
    void formatAmount()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(finance::formatAmount(value), text);
    }

    void parseAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        // Only plain unsigned decimals parse. A leading or trailing point is allowed and
        // surrounding blanks are trimmed, while signs, exponents, group separators, full-width
        // digits and out-of-range values all return empty.
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("decimal") << "12.5" << true << 12.5;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "3." << true << 3.0;
        QTest::newRow("blanks around") << " 7 " << true << 7.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("two points") << "1..2" << false << 0.0;
        QTest::newRow("two separate points") << "1.2.3" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign") << "-5" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("group separator") << "1,000" << false << 0.0;
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        // Four hundred nines exceed the range of a double.
        QTest::newRow("overflow") << QString(400, QLatin1Char('9')) << false << 0.0;
    }
    void parseAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto parsed = finance::parseAmount(text);
        QCOMPARE(parsed.has_value(), valid);
        // The value is checked only when the text parses, since a failed parse has none.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void redRow_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("red");
        // Rows are judged after rounding to whole yuan with ties to even: −0.5 becomes 0 and is
        // not red, while −1.5 becomes −2 and is red.
        QTest::newRow("-0.3 rounds to 0") << -0.3 << false;
        QTest::newRow("-0.5 ties to even 0") << -0.5 << false;
        QTest::newRow("-0.6 rounds to -1") << -0.6 << true;
        QTest::newRow("-1.5 rounds to -2") << -1.5 << true;
        QTest::newRow("-200") << -200.0 << true;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("income") << 300.5 << false;
    }
    void redRow()
    {
        QFETCH(double, amount);
        QFETCH(bool, red);
        QCOMPARE(finance::isRedRow(amount), red);
    }

    void balanceLabel_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("money left") << 60.5 << "目前结余60.5元" << false;
        // A balance of exactly zero reads as overspent and is red.
        QTest::newRow("nothing left") << 0.0 << "目前超支0元" << true;
        QTest::newRow("overspent") << -125.75 << "目前超支125.75元" << true;
    }
    void balanceLabel()
    {
        QFETCH(double, balance);
        QFETCH(QString, text);
        QFETCH(bool, red);
        const auto label = finance::balanceLabel(balance);
        QCOMPARE(label.text, text);
        QCOMPARE(label.red, red);
    }

    void emptyLedger()
    {
        FundsLedger ledger(c());
        const auto totals = ledger.totals();
        // With no rows both totals are empty, not zero, which leaves the figures label blank after
        // each colon.
        QVERIFY(!totals.income);
        QVERIFY(!totals.expenditure);
        QCOMPARE(finance::figuresLabel(totals), QString("收入：   支出："));
        const auto label = finance::balanceLabel(totals.balance());
        QCOMPARE(label.text, QString("目前超支0元"));
        QVERIFY(label.red);

        const auto detail = ledger.detail(Period::All, Direction::All, {}, {});
        QCOMPARE(detail.figures, QString("收入：   支出："));
        // The empty totals leave blanks in the range line too.
        QCOMPARE(detail.rangeLine,
                 QString("时间范围：所有明细   收支类型：全部   共计：收入 元人民币  支出 元人民币"));
        QVERIFY(rowsOf(detail.rows).isEmpty());

        const auto summary = ledger.summary(Period::All, {}, {});
        // The summary figures, by contrast, print 0 with the 元 suffix.
        QCOMPARE(summary.incomeFigure, QString("0元"));
        QCOMPARE(summary.expenditureFigure, QString("0元"));
        QCOMPARE(summary.netFigure, QString("0元"));
    }

    void bookingsCarryTodayAndTrimmedTexts()
    {
        FundsLedger ledger(c());
        // Amount, type and note are trimmed before storing, and bookExpenditure stores its amount
        // negated.
        QVERIFY(ledger.bookIncome(" 250 ", " 上级拨款 ", " 六月拨款 ").accepted());
        QVERIFY(ledger.bookExpenditure("40.5", "购买工具", "锄头").accepted());

        db::Query query(c(), "SELECT 类型, 金额, 时间, 备注 FROM zj ORDER BY \"ID\"");
        query.exec();
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("上级拨款"));
        QCOMPARE(query.value(1).toDouble(), 250.0);
        // Typed bookings are dated today at the start of the day, with no time of day.
        QCOMPARE(db::readDateTime(query.value(2)), core::Clock::today().startOfDay());
        QCOMPARE(query.value(3).toString(), QString("六月拨款"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("购买工具"));
        QCOMPARE(query.value(1).toDouble(), -40.5);
        QCOMPARE(db::readDateTime(query.value(2)), core::Clock::today().startOfDay());
        QVERIFY(!query.next());

        const auto totals = ledger.totals();
        QCOMPARE(finance::figuresLabel(totals), QString("收入：250   支出：40.5"));
        // 250 − 40.5 leaves 209.5.
        QCOMPARE(finance::balanceLabel(totals.balance()).text, QString("目前结余209.5元"));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("expenditure");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("refusal");

        const QString incomplete = "请填写全部信息！";
        const QString note101(101, QChar(u'注'));
        const QString type31(31, QChar(u'型'));
        // Each case is added once for income and once for expenditure. The type field is named 来源
        // or 用途 in messages, and the row lambda prefixes the direction to the row name and
        // supplies the flag.
        for (const bool out : {false, true}) {
            const char* kind = out ? "expenditure" : "income";
            const QString type = out ? "购买工具" : "原始资金";
            const QString typeField = out ? "用途" : "来源";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", kind, name) << out;
            };
            row("no amount") << "" << type << "x" << incomplete;
            row("blank amount") << "  " << type << "x" << incomplete;
            row("no type") << "5"
                           << ""
                           << "x" << incomplete;
            row("blank type") << "5"
                              << "   "
                              << "x" << incomplete;
            // A parse failure quotes the typed text back in the message.
            row("lone point") << "." << type << ""
                              << "“金额”中的“.”不是有效的数字，请重新输入！";
            row("two points") << "1..2" << type << ""
                              << "“金额”中的“1..2”不是有效的数字，请重新输入！";
            row("letters") << "12元" << type << ""
                           << "“金额”中的“12元”不是有效的数字，请重新输入！";
            // The note allows 100 characters and the type 30, and each limit is accepted exactly,
            // as the at-the-limit rows below show.
            row("note one too long") << "5" << type << note101 << db::textTooLongMessage("备注", 100, 101);
            row("type one too long") << "5" << type31 << "" << db::textTooLongMessage(typeField, 30, 31);
            row("note at its limit") << "5" << type << QString(100, QChar(u'注')) << QString();
            row("type at its limit") << "5" << QString(30, QChar(u'型')) << "" << QString();
            // Amounts must be below 10^12, and 999999999999.995 rounds to the cent at 10^12, so it
            // is refused as well.
            row("amount at the limit") << "1000000000000" << type << ""
                                       << "“金额”中的“1000000000000”超出范围，只能输入小于1000000000000的数字，请重新输入！";
            row("amount rounding up to the limit")
                << "999999999999.995" << type << ""
                << "“金额”中的“999999999999.995”超出范围，只能输入小于1000000000000的数字，请重新输入！";
            // The number is what is wrong, whatever else is.
            row("amount too long, note too long")
                << "000000000000000000005" << type << note101
                << "“金额”最多只能输入20位数字，现在输入了21位，请重新输入！";
            // A NUL and a lone surrogate are refused as unstorable rather than dropped.
            row("NUL in the note") << "5" << type << QString("锄") + QChar(0) + QString("头")
                                   << db::unstorableTextMessage("备注");
            row("lone surrogate in the type") << "5" << type + QChar(0xD83D) << "" << db::unstorableTextMessage(typeField);
        }
        // The largest amount is accepted as income but refused as expenditure, because the balance
        // is only the 1000 posted in refusals().
        QTest::newRow("income: largest amount") << false << "999999999999.99"
                                                << "原始资金"
                                                << "" << QString();
        QTest::newRow("expenditure: largest amount") << true << "999999999999.99"
                                                     << "购买机械"
                                                     << ""
                                                     << "超出结余资金，无法出账！";
        QTest::newRow("expenditure: over the balance") << true << "1000.01"
                                                       << "购买机械"
                                                       << ""
                                                       << "超出结余资金，无法出账！";
    }
    void refusals()
    {
        QFETCH(bool, expenditure);
        QFETCH(QString, amount);
        QFETCH(QString, type);
        QFETCH(QString, note);
        QFETCH(QString, refusal);

        FundsLedger ledger(c());
        // Every case starts with 1000 in the ledger, so the balance check fires only above that
        // amount.
        ledger.post("原始资金", 1000, QDate(2026, 6, 1), "");
        const auto outcome =
            expenditure ? ledger.bookExpenditure(amount, type, note) : ledger.bookIncome(amount, type, note);
        QCOMPARE(outcome.refusal, refusal);
        QCOMPARE(outcome.accepted(), refusal.isEmpty());
        if (refusal.isEmpty()) {
            // Stored whole, never cut.
            QCOMPARE(ledgerRows(), 2);
            db::Query last(c(), "SELECT 类型, 备注 FROM zj WHERE \"ID\" = (SELECT max(\"ID\") FROM zj)");
            last.exec();
            QVERIFY(last.next());
            QCOMPARE(last.value(0).toString(), type);
            QCOMPARE(last.value(1).toString(), note);
            // value_or(NaN) makes the comparison fail if the typed amount does not parse, and
            // expenditures are compared negated.
            QCOMPARE(db::scalar(c(), "SELECT 金额 FROM zj WHERE \"ID\" = (SELECT max(\"ID\") FROM zj)").toDouble(),
                     db::parseNumber(amount).value_or(qQNaN()) * (expenditure ? -1 : 1));
        } else {
            QCOMPARE(ledgerRows(), 1);
        }
    }

    void balanceTest_data()
    {
        QTest::addColumn<QList<double>>("incomes");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("red");
        // Paying out exactly the balance is accepted and leaves zero, which reads "超支0元" in red.
        // With 0.1 + 0.2 booked, 0.3 is still accepted despite double rounding. One cent above is
        // refused, and an empty ledger refuses any payout.
        QTest::newRow("equal to the balance")
            << QList<double>{60, 40} << "100" << true << "目前超支0元" << true;
        QTest::newRow("equal to a balance of summed decimals")
            << QList<double>{0.1, 0.2} << "0.3" << true << "目前超支0元" << true;
        QTest::newRow("below the balance")
            << QList<double>{100} << "40.5" << true << "目前结余59.5元" << false;
        QTest::newRow("a cent above") << QList<double>{100} << "100.01" << false << "目前结余100元" << false;
        QTest::newRow("empty ledger") << QList<double>{} << "0.01" << false << "目前超支0元" << true;
    }
    void balanceTest()
    {
        QFETCH(QList<double>, incomes);
        QFETCH(QString, expense);
        QFETCH(bool, accepted);
        QFETCH(QString, label);
        QFETCH(bool, red);

        FundsLedger ledger(c());
        for (double income : incomes)
            QVERIFY(ledger.bookIncome(QString::number(income), "原始资金", "").accepted());
        const int before = ledgerRows();
        const auto outcome = ledger.bookExpenditure(expense, "购买工具", "");
        QCOMPARE(outcome.accepted(), accepted);
        if (!accepted)
            QCOMPARE(outcome.refusal, QString("超出结余资金，无法出账！"));
        // A refused payout adds no row.
        QCOMPARE(ledgerRows(), before + (accepted ? 1 : 0));
        const auto balance = finance::balanceLabel(ledger.totals().balance());
        QCOMPARE(balance.text, label);
        QCOMPARE(balance.red, red);
    }

    // Balance and payout are compared in whole cents: summed doubles lose the cents of large
    // ledgers, and rounding the difference to significant digits hid a cent at 1e11.
    void balanceTestIsExactInCents_data()
    {
        QTest::addColumn<QList<double>>("bookings"); // signed, as other screens post them
        QTest::addColumn<QString>("payout");
        QTest::addColumn<bool>("accepted");
        const double large = 1e11;
        const double largest = 999999999999.99;
        QTest::newRow("1e11 + 0.04, all of it") << QList<double>{large, 0.04} << "100000000000.04" << true;
        QTest::newRow("1e11 + 0.04, a cent more") << QList<double>{large, 0.04} << "100000000000.05" << false;
        QTest::newRow("1e11 + 0.04, a cent less") << QList<double>{large, 0.04} << "100000000000.03" << true;
        // Summing 1e11, 0.04 and −1e11 in doubles does not return 0.04 exactly. Only counting in
        // whole cents keeps the 4 cents that the payouts compare against.
        QTest::newRow("1e11 + 0.04 − 1e11, the 0.04") << QList<double>{large, 0.04, -large} << "0.04" << true;
        QTest::newRow("1e11 + 0.04 − 1e11, a cent more")
            << QList<double>{large, 0.04, -large} << "0.05" << false;
        QTest::newRow("at the limit, the two cents left")
            << QList<double>{largest, 0.02, -largest} << "0.02" << true;
        QTest::newRow("at the limit, a cent more") << QList<double>{largest, 0.02, -largest} << "0.03" << false;
        // The running sum passes 10^12 on the way, but the net is one largest amount, which can be
        // paid out in full.
        QTest::newRow("summed past the limit, all of it")
            << QList<double>{largest, largest, largest, -largest, -largest} << "999999999999.99" << true;
        QTest::newRow("summed past the limit, a cent short")
            << QList<double>{largest, largest, largest, -largest, -largest, -0.01} << "999999999999.99" << false;
        // Ten doubles of 0.1 sum to just under 1, but ten dimes are 100 cents, so the full yuan
        // can be paid.
        QTest::newRow("ten dimes, one yuan") << QList<double>(10, 0.1) << "1" << true;
        QTest::newRow("ten dimes, a cent more") << QList<double>(10, 0.1) << "1.01" << false;
    }
    void balanceTestIsExactInCents()
    {
        QFETCH(QList<double>, bookings);
        QFETCH(QString, payout);
        QFETCH(bool, accepted);
        FundsLedger ledger(c());
        for (const double amount : bookings)
            ledger.post(amount > 0 ? "原始资金" : "购买机械", amount, QDate(2026, 6, 1), "");
        const auto outcome = ledger.bookExpenditure(payout, "购买机械", "");
        QCOMPARE(outcome.refusal, accepted ? QString() : QString("超出结余资金，无法出账！"));
        QCOMPARE(ledgerRows(), int(bookings.size()) + (accepted ? 1 : 0));
        if (accepted)
            QVERIFY(ledger.totals().balanceCents >= 0);
    }

    void amountsAreStoredToTheCent_data()
    {
        QTest::addColumn<QString>("typed"); // empty: posted by another screen
        QTest::addColumn<double>("posted");
        QTest::addColumn<QString>("stored");
        // Posted amounts are stored rounded to the cent, whatever double the arithmetic produced.
        QTest::newRow("posted 0.1 + 0.2") << QString() << (0.1 + 0.2) << "0.3";
        QTest::newRow("posted −(0.1 + 0.2)") << QString() << -(0.1 + 0.2) << "-0.3";
        QTest::newRow("posted 3 × 33.335") << QString() << -(3 * 33.335) << "-100.01";
        // 1.005 as a double lies just below 1.005, so a stored 1.01 shows that typed text is
        // rounded as written.
        QTest::newRow("typed half a cent") << "1.005" << 0.0 << "1.01";
        QTest::newRow("typed cents") << "380.25" << 0.0 << "380.25";
    }
    void amountsAreStoredToTheCent()
    {
        QFETCH(QString, typed);
        QFETCH(double, posted);
        QFETCH(QString, stored);
        FundsLedger ledger(c());
        if (typed.isEmpty())
            ledger.post("其它", posted, QDate(2026, 6, 1), "");
        else
            QVERIFY(ledger.bookIncome(typed, "其它", "").accepted());
        // Read back exactly the double the shown text is.
        const double amount = db::scalar(c(), "SELECT 金额 FROM zj").toDouble();
        // Exact == is used because QCOMPARE compares doubles fuzzily. The next query checks that
        // the database also finds the row by equality.
        QVERIFY2(amount == QLocale::c().toDouble(stored), qPrintable(QString::number(amount, 'g', 17)));
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM zj WHERE 金额 = ?", {QLocale::c().toDouble(stored)}).toInt(), 1);
    }

    void balanceTestCountsOtherScreensBookings()
    {
        FundsLedger ledger(c());
        ledger.post("原始资金", 500, QDate(2026, 6, 1), "");
        ledger.post("职工工资", -450, QDate(2026, 6, 5), "06月工资");
        // Other screens' posts leave 500 − 450 = 50, so 60 is refused and 50 accepted.
        QCOMPARE(ledger.bookExpenditure("60", "购买工具", "").refusal, QString("超出结余资金，无法出账！"));
        QVERIFY(ledger.bookExpenditure("50", "购买工具", "").accepted());
    }

    void postJoinsTheCallersTransaction()
    {
        FundsLedger ledger(c());
        {
            db::Transaction tx(c());
            db::execute(c(), "INSERT INTO sprk (商品名称) VALUES (?)", {"复合肥"});
            // The scope closes without commit, so both the sprk row and the booking roll back
            // together. This shows that post writes inside the caller's transaction.
            ledger.post("购买化肥", -150, QDate(2026, 6, 3), "购买\"复合肥\"3袋");
            // The receiving action fails after booking: neither write may stay.
        }
        QCOMPARE(ledgerRows(), 0);
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM sprk").toInt(), 0);

        {
            db::Transaction tx(c());
            db::execute(c(), "INSERT INTO sprk (商品名称) VALUES (?)", {"复合肥"});
            ledger.post("购买化肥", -150, QDate(2026, 6, 3), "购买\"复合肥\"3袋");
            tx.commit();
        }
        // No balance test: the ledger was empty.
        db::Query query(c(), "SELECT 类型, 金额, 时间, 备注 FROM zj");
        query.exec();
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("购买化肥"));
        QCOMPARE(query.value(1).toDouble(), -150.0);
        // The stored time is the posted date at the start of the day.
        QCOMPARE(db::readDateTime(query.value(2)), QDate(2026, 6, 3).startOfDay());
        QCOMPARE(query.value(3).toString(), QString("购买\"复合肥\"3袋"));
        // post made no balance check, so an empty ledger now shows 150 overspent.
        QCOMPARE(finance::balanceLabel(ledger.totals().balance()).text, QString("目前超支150元"));
        // cleanup() clears only zj, so the sprk row is removed here.
        db::execute(c(), "DELETE FROM sprk");
    }

    void postRefusesWhatItCannotStore()
    {
        FundsLedger ledger(c());
        db::Transaction tx(c());
        // Each of these posts throws InputError: a 31-character type, a 101-character note, an
        // invalid date, NaN, −10^12, an amount rounding up to 10^12, a NUL and a lone surrogate.
        QVERIFY_THROWS_EXCEPTION(db::InputError,
                                 ledger.post(QString(31, QChar(u'型')), -1, QDate(2026, 6, 1), ""));
        QVERIFY_THROWS_EXCEPTION(db::InputError,
                                 ledger.post("职工工资", -1, QDate(2026, 6, 1), QString(101, 'x')));
        QVERIFY_THROWS_EXCEPTION(db::InputError, ledger.post("职工工资", -1, QDate(), ""));
        QVERIFY_THROWS_EXCEPTION(db::InputError, ledger.post("职工工资", qQNaN(), QDate(2026, 6, 1), ""));
        QVERIFY_THROWS_EXCEPTION(db::InputError, ledger.post("职工工资", -1e12, QDate(2026, 6, 1), ""));
        QVERIFY_THROWS_EXCEPTION(db::InputError,
                                 ledger.post("职工工资", 999999999999.996, QDate(2026, 6, 1), ""));
        QVERIFY_THROWS_EXCEPTION(db::InputError,
                                 ledger.post("职工工资", -1, QDate(2026, 6, 1), QString("06") + QChar(0) + "月工资"));
        QVERIFY_THROWS_EXCEPTION(db::InputError,
                                 ledger.post(QString("职工") + QChar(0xDC00), -1, QDate(2026, 6, 1), ""));
        tx.commit();
        // Nothing was written, even though the transaction commits.
        QCOMPARE(ledgerRows(), 0);
    }

    void refusedExpenditureKeepsTheCallersTransactionUsable()
    {
        // The land register saves its plot even when the rent cannot be paid.
        FundsLedger ledger(c());
        db::Transaction tx(c());
        db::execute(c(), "INSERT INTO td (土地编号) VALUES (?)", {"A01"});
        // A refused expenditure returns a refusal rather than throwing, so the caller's
        // transaction still commits its plot row.
        QCOMPARE(ledger.bookExpenditure("1200", "土地租金", "本场A01号土地租入租金").refusal,
                 QString("超出结余资金，无法出账！"));
        tx.commit();
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM td WHERE 土地编号 = ?", {"A01"}).toInt(), 1);
        QCOMPARE(ledgerRows(), 0);
        // td is not cleared by cleanup(), so the row is removed here.
        db::execute(c(), "DELETE FROM td WHERE 土地编号 = ?", {"A01"});
    }

    void refreshShowsTheLastBookingFirst()
    {
        FundsLedger ledger(c());
        ledger.post("产品销售额", 10, QDate(2026, 6, 10), "");
        ledger.post("原始资金", 20, QDate(2026, 6, 1), "");
        // The two typed bookings carry today's date, which the expected lines show as fixed.
        QVERIFY(ledger.bookIncome("30", "其它", "").accepted());
        QVERIFY(ledger.bookIncome("40", "其它", "").accepted());
        // allBookings lists the newest booking first, whatever its date, so the rows appear in
        // reverse order of writing.
        QCOMPARE(rowsOf(ledger.allBookings()),
                 QStringList({"2026-06-15 其它 40", "2026-06-15 其它 30", "2026-06-01 原始资金 20",
                              "2026-06-10 产品销售额 10"}));
        // By date, same-day bookings newest first.
        QCOMPARE(rowsOf(ledger.detail(Period::All, Direction::All, {}, {}).rows),
                 QStringList({"2026-06-15 其它 40", "2026-06-15 其它 30", "2026-06-10 产品销售额 10",
                              "2026-06-01 原始资金 20"}));
    }

    void removeTakesExactlyTheRowMeant()
    {
        FundsLedger ledger(c());
        // The two rows are identical in every shown field, so only their keys tell them apart.
        for (int i = 0; i < 2; ++i)
            ledger.post("职工工资", -3000, QDate(2026, 6, 5), "06月工资");
        ledger.post("原始资金", 9000, QDate(2026, 6, 1), "");
        const QList<qint64> keys = rowKeysOf(ledger.allBookings());
        QCOMPARE(keys.size(), 3);

        // Only the middle key is removed; both neighbours keep their order.
        QVERIFY(ledger.remove(keys.at(1)).accepted());
        QCOMPARE(ledgerRows(), 2);
        QCOMPARE(rowKeysOf(ledger.allBookings()), QList<qint64>({keys.at(0), keys.at(2)}));
        QCOMPARE(finance::figuresLabel(ledger.totals()), QString("收入：9000   支出：3000"));
        // Removing a key that is already gone is refused with rowChangedText and changes nothing.
        QCOMPARE(ledger.remove(keys.at(1)).refusal, db::rowChangedText());
        QCOMPARE(ledgerRows(), 2);
    }

    void detail_data()
    {
        QTest::addColumn<Period>("period");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("rangeLine");
        QTest::addColumn<QString>("chartTitle");
        QTest::addColumn<QString>("slices");
        QTest::addColumn<double>("listedSum");

        // A chart needs a single direction. With both directions the chart title holds this hint
        // and there are no slices.
        const QString hint = "请在\"资金明细\"选择收或支情况，否则系统无法显示比例图！";
        // listedSum is the signed sum of the listed rows: 1370.5 − 400.25 = 970.25.
        QTest::newRow("全部 / 全部")
            << Period::All << Direction::All
            << QStringList{"2026-06-16 上级拨款 70",     "2026-06-15 购买工具 -100",
                           "2026-06-12 交纳税款 -50.25", "2026-06-10 产品销售额 300.5",
                           "2026-06-09 购买工具 -20",    "2026-06-08 购买工具 -200",
                           "2026-06-07 其它 -30",        "2026-06-01 原始资金 1000"}
            << "收入：1370.5   支出：400.25"
            << "时间范围：所有明细   收支类型：全部   共计：收入 1370.5元人民币  支出 400.25元人民币" << hint
            << "" << 970.25;
        QTest::newRow("全部 / 收入") << Period::All << Direction::Income
                                     << QStringList{"2026-06-16 上级拨款 70", "2026-06-10 产品销售额 300.5",
                                                    "2026-06-01 原始资金 1000"}
                                     << "1370.5"
                                     << "时间范围：所有明细   收支类型：收入   共计： 1370.5元人民币"
                                     << "收入分析"
                                     << "上级拨款=70,产品销售额=300.5,原始资金=1000" << 1370.5;
        // Slices hold one positive sum per type, for example 购买工具 = 200 + 20 + 100 = 320, while
        // listedSum stays signed.
        QTest::newRow("全部 / 支出") << Period::All << Direction::Expenditure
                                     << QStringList{"2026-06-15 购买工具 -100", "2026-06-12 交纳税款 -50.25",
                                                    "2026-06-09 购买工具 -20", "2026-06-08 购买工具 -200",
                                                    "2026-06-07 其它 -30"}
                                     << "400.25"
                                     << "时间范围：所有明细   收支类型：支出   共计： 400.25元人民币"
                                     << "支出分析"
                                     << "交纳税款=50.25,其它=30,购买工具=320" << -400.25;
        // Bookings on the first and last day of the range are listed, and those one day outside it
        // are not.
        QTest::newRow("时间段 / 全部, both ends included")
            << Period::Range << Direction::All
            << QStringList{"2026-06-15 购买工具 -100", "2026-06-12 交纳税款 -50.25",
                           "2026-06-10 产品销售额 300.5", "2026-06-09 购买工具 -20",
                           "2026-06-08 购买工具 -200"}
            << "收入：300.5   支出：370.25"
            << "时间范围：2026/6/8至2026/6/15   收支类型：全部   共计：收入 300.5元人民币  支出 "
               "370.25元人民币"
            << hint << "" << -69.75;
        QTest::newRow("时间段 / 收入")
            << Period::Range << Direction::Income << QStringList{"2026-06-10 产品销售额 300.5"} << "300.5"
            << "时间范围：2026/6/8至2026/6/15   收支类型：收入   共计： 300.5元人民币"
            << "收入分析"
            << "产品销售额=300.5" << 300.5;
        QTest::newRow("时间段 / 支出")
            << Period::Range << Direction::Expenditure
            << QStringList{"2026-06-15 购买工具 -100", "2026-06-12 交纳税款 -50.25",
                           "2026-06-09 购买工具 -20", "2026-06-08 购买工具 -200"}
            << "370.25"
            << "时间范围：2026/6/8至2026/6/15   收支类型：支出   共计： 370.25元人民币"
            << "支出分析"
            << "交纳税款=50.25,购买工具=320" << -370.25;
    }
    void detail()
    {
        QFETCH(Period, period);
        QFETCH(Direction, direction);
        QFETCH(QStringList, rows);
        QFETCH(QString, figures);
        QFETCH(QString, rangeLine);
        QFETCH(QString, chartTitle);
        QFETCH(QString, slices);
        QFETCH(double, listedSum);

        FundsLedger ledger(c());
        bookJune(ledger);
        // The range dates are passed in every case but matter only under Period::Range.
        const auto view = ledger.detail(period, direction, QDate(2026, 6, 8), QDate(2026, 6, 15));
        QCOMPARE(rowsOf(view.rows), rows);
        QCOMPARE(view.figures, figures);
        QCOMPARE(view.rangeLine, rangeLine);
        QCOMPARE(view.chartTitle, chartTitle);
        QCOMPARE(sliceText(view.slices), slices);
        QCOMPARE(view.listedSum, listedSum);
    }

    void rangeEndsCountWholeDays()
    {
        // A booking stamped with a time of day (an old import, say) on the end date still counts.
        FundsLedger ledger(c());
        // A raw insert sets a time of day, which post cannot do.
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)",
                    {"其它", 5.0, db::dateTimeValue(QDateTime(QDate(2026, 6, 15), QTime(23, 59, 59)))});
        // The booking one day after the range end stays out.
        ledger.post("其它", 7, QDate(2026, 6, 16), "");
        const auto view =
            ledger.detail(Period::Range, Direction::Income, QDate(2026, 6, 15), QDate(2026, 6, 15));
        QCOMPARE(view.figures, QString("5"));
        QCOMPARE(rowsOf(view.rows), QStringList({"2026-06-15 其它 5"}));
    }

    void summary_data()
    {
        QTest::addColumn<Period>("period");
        QTest::addColumn<QString>("rangeLine");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expenditure");
        QTest::addColumn<QStringList>("figures");

        // Types in descending pinyin order: yuan, shang, chan; qi, jiao, gou.
        QTest::newRow("全部") << Period::All << "时间范围：所有汇总"
                              << "原始资金=1000,上级拨款=70,产品销售额=300.5"
                              << "其它=-30,交纳税款=-50.25,购买工具=-320"
                              << QStringList{"1370.5元", "-400.25元", "970.25元"};
        // Inside the range the net is 300.5 − 370.25 = −69.75.
        QTest::newRow("时间段") << Period::Range << "时间范围：2026/6/8至2026/6/15"
                                << "产品销售额=300.5"
                                << "交纳税款=-50.25,购买工具=-320"
                                << QStringList{"300.5元", "-370.25元", "-69.75元"};
    }
    void summary()
    {
        QFETCH(Period, period);
        QFETCH(QString, rangeLine);
        QFETCH(QString, income);
        QFETCH(QString, expenditure);
        QFETCH(QStringList, figures);

        FundsLedger ledger(c());
        bookJune(ledger);
        const auto view = ledger.summary(period, QDate(2026, 6, 8), QDate(2026, 6, 15));
        QCOMPARE(view.rangeLine, rangeLine);
        QCOMPARE(sumText(view.income), income);
        QCOMPARE(sumText(view.expenditure), expenditure);
        QCOMPARE(QStringList({view.incomeFigure, view.expenditureFigure, view.netFigure}), figures);
    }

    void summaryOrdersTypesByPinyin()
    {
        FundsLedger ledger(c());
        // Code point order would be 原 其 副 产 上 and 购 支 基 土 交.
        for (const char* type : {"上级拨款", "产品销售额", "副产品销售", "原始资金", "其它"})
            ledger.post(type, 1, QDate(2026, 6, 1), "");
        for (const char* type : {"购买工具", "基础建设", "支付差费", "交纳税款", "土地租金"})
            ledger.post(type, -1, QDate(2026, 6, 1), "");
        const auto view = ledger.summary(Period::All, {}, {});
        QCOMPARE(sumText(view.income), QString("原始资金=1,上级拨款=1,其它=1,副产品销售=1,产品销售额=1"));
        QCOMPARE(sumText(view.expenditure), QString("支付差费=-1,土地租金=-1,交纳税款=-1,基础建设=-1,购买工具=-1"));
    }

    void totalsOfALargeLedger()
    {
        // Whole-number amounts keep the expected sums exact.
        const int count = 100000;
        qint64 income = 0;
        qint64 expenditure = 0;
        {
            db::Transaction tx(c());
            // A raw prepared insert inside one transaction writes the rows much faster than one
            // post call per row.
            QSqlQuery insert(c().handle());
            QVERIFY(insert.prepare("INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)"));
            for (int i = 0; i < count; ++i) {
                // Every third row is an expenditure of 1 to 97. The rest are income of i % 1000,
                // which is 0 for some rows, and a 0 adds nothing to either total.
                const qint64 amount = i % 3 == 0 ? -(i % 97 + 1) : i % 1000;
                (amount > 0 ? income : expenditure) += std::abs(amount);
                insert.addBindValue(i % 3 == 0 ? "购买工具" : "产品销售额");
                insert.addBindValue(double(amount));
                // Dates cycle through 365 days, so many rows share a date.
                insert.addBindValue(db::dateValue(QDate(2026, 1, 1).addDays(i % 365)));
                insert.addBindValue(QString());
                QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
            }
            tx.commit();
        }
        FundsLedger ledger(c());
        const auto totals = ledger.totals();
        QCOMPARE(totals.income.value_or(-1), double(income));
        QCOMPARE(totals.expenditure.value_or(-1), double(expenditure));
        QCOMPARE(finance::figuresLabel(totals),
                 "收入：" + QString::number(income) + "   支出：" + QString::number(expenditure));
        // The balance is the income total minus the expenditure total, both exact integers here.
        QCOMPARE(totals.balance(), double(income - expenditure));

        const auto view = ledger.detail(Period::All, Direction::Expenditure, {}, {});
        QCOMPARE(view.figures, QString::number(expenditure));
        // All expenditures share one type, so there is one slice equal to the whole total.
        QCOMPARE(sliceText(view.slices), "购买工具=" + QString::number(expenditure));
    }
};

QTEST_GUILESS_MAIN(TestFundsLedger)
#include "tst_fundsledger.moc"
