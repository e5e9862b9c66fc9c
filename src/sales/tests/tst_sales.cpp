/*
 * Qt Test cases for the sales service on a scratch account set. They cover selling from a lot,
 * settling at sale time or through later payments, refusals that must write nothing, damage
 * registration, the processing check, QR text, reports, removing a line, and several processes
 * selling from one lot at once. The lot row is inserted directly, its quantity read back by key,
 * and a SaleEntry built where only lot, quantity, price, settlement and paid text vary, so each
 * test shows one rule. init empties six tables before each test and data row. Results are checked
 * through the service's own selections and by direct SQL on the tables.
 */
#include "db/chineseforms.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "sales/sales.h"
#include "selectionrows.h"
#include "testbackend.h"

#include <QProcess>
#include <QSet>
#include <QtTest>
#include <memory>
#include <vector>

using namespace cropdesk;
using sales::SaleEntry;
using sales::Sales;
using sales::Settlement;
using stock::DamageLine;
using stock::DamageResult;

// Registers both types so they can be QTest data columns read with QFETCH.
Q_DECLARE_METATYPE(Settlement)
Q_DECLARE_METATYPE(DamageResult::Status)

class TestSales : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

    db::Connection& c() { return m_set->connection(); }
    Sales service() { return Sales(c()); }
    // The table name is joined into the SQL, so this is only for the fixed names used here.
    int count(const QString& table) { return db::scalar(c(), "SELECT count(*) FROM " + table).toInt(); }

    // A lot as product inbound writes it; returns its row key.
    qint64 lot(double quantity, const QString& type = "初级产品", const QString& processedName = {},
               double cost = 2)
    {
        // RETURNING gives the inserted row's key. The bound values go, in order, to type,
        // processed name, quantity, cost price, the two dates and the planting time. The fixed
        // texts, such as plot, unit and handler, are what later remarks and QR text are compared
        // against.
        return db::scalar(c(),
                          "INSERT INTO cprk (入库单号, 产品类型, 名称, 加工后名称, 数量, 单位, 等级, 规格, "
                          "成本价, 土地, "
                          "入库时间, 保质期至, 经办人, 种植单位, 产地, 种植时间) VALUES ('CPRK202606011', ?, "
                          "'月季', "
                          "?, ?, '株', '一级', '高80cm', ?, 'A01', ?, ?, '李四', '一分场', '城南路1号', ?) "
                          "RETURNING " +
                              db::Dialect::rowKey(),
                          {type, processedName, quantity, cost, db::dateValue(QDate(2026, 6, 1)),
                           db::dateValue(QDate(2026, 7, 1)),
                           db::dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(8, 30)))})
            .toLongLong();
    }
    QVariant lotQuantity(qint64 key)
    {
        // Null once the lot row is gone. Tests use isNull to see that a sale or damage took the
        // whole lot.
        return db::scalar(c(), "SELECT 数量 FROM cprk WHERE " + db::Dialect::rowKey() + " = ?", {key});
    }
    SaleEntry entry(qint64 key, const QString& quantity, const QString& price,
                    Settlement settlement = Settlement::Settled, const QString& paid = {})
    {
        SaleEntry e;
        // kNewSlip asks the service to give the sale a new slip number. A test reuses a returned
        // number to put a second line on the same slip.
        e.slipNumber = Sales::kNewSlip;
        e.lot = key;
        e.unit = "株";
        e.priceText = price;
        // Quantity, price and paid amount stay text, so parsing and validation happen inside the
        // service, as the bad-input cases need.
        e.quantityText = quantity;
        e.soldOn = QDate(2026, 6, 15);
        e.handledBy = "李四";
        e.customer = "花语公司";
        e.settlement = settlement;
        e.paidText = paid;
        return e;
    }
    QList<QVariantMap> saleLines() { return testing::selectionRows(c(), service().lines({})); }
    // COALESCE turns the sum over an empty zj into 0 instead of null.
    double ledgerSum() { return db::scalar(c(), "SELECT COALESCE(sum(金额), 0) FROM zj").toDouble(); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // kh is cleared too, so a customer row added by one test never lends its type to another.
        for (const char* table : {"cprk", "cpzrk", "xs", "zj", "psdj", "kh"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    // Sell 4 paid, 6 unpaid; then pay 10, 20, and once more.
    void saleAndLaterPayments()
    {
        // This customer row is what fills the sale line's 客户类型 column checked further down.
        db::execute(c(), "INSERT INTO kh (姓名, 客户类型) VALUES ('花语公司', '批发商')");
        // A received-total row of 10, used to show that selling leaves it untouched.
        db::execute(c(), "INSERT INTO cpzrk (产品类型, 名称, 规格, 单位, 数量) VALUES ('初级产品', '月季', "
                         "'高80cm', '株', 10)");
        const qint64 key = lot(10);

        // 4 × 5 = 20, settled, so open is 0. The lot drops from 10 to 6 and one ledger row of 20
        // is written.
        const sales::SaleResult paid = service().sell(entry(key, "4", "5"));
        QVERIFY(paid.sold());
        QCOMPARE(paid.slipNumber, QString("CPXS202606151"));
        QCOMPARE(paid.amount, 20.0);
        QCOMPARE(paid.open, 0.0);
        QCOMPARE(lotQuantity(key).toDouble(), 6.0);
        QCOMPARE(ledgerSum(), 20.0);
        QCOMPARE(db::readText(db::scalar(c(), "SELECT 备注 FROM zj")),
                 QString("一分场A01地的产品：月季；已结算，直接入账"));
        QCOMPARE(db::readText(db::scalar(c(), "SELECT 类型 FROM zj")), QString("产品销售额"));

        SaleEntry rest = entry(key, "6", "5", Settlement::Open);
        // Reusing the first slip number puts the second line on the same slip, so slipNumbers
        // later lists just one.
        rest.slipNumber = paid.slipNumber;
        const sales::SaleResult open = service().sell(rest);
        QVERIFY(open.sold());
        QCOMPARE(open.slipNumber, paid.slipNumber);
        // 6 of the remaining 6 are sold, so the lot row is removed. The open amount is 6 × 5 = 30,
        // and no ledger row is written for an unpaid sale.
        QVERIFY(open.lotRemoved);
        QCOMPARE(open.open, 30.0);
        QVERIFY(lotQuantity(key).isNull());
        QCOMPARE(count("zj"), 1);
        // Sales never change the received totals.
        QCOMPARE(db::scalar(c(), "SELECT 数量 FROM cpzrk").toDouble(), 10.0);

        const QList<QVariantMap> lines = saleLines();
        QCOMPARE(lines.size(), 2);
        // Index 0 is the settled line and index 1 the open one, so this relies on lines() keeping
        // sale order.
        QCOMPARE(lines[0].value("结款情况").toString(), QString("已结算，并入账"));
        QCOMPARE(lines[1].value("结款情况").toString(), QString("未结算，未入账"));
        QCOMPARE(lines[1].value("未结金额").toDouble(), 30.0);
        QCOMPARE(lines[1].value("数量").toInt(), 6);
        QCOMPARE(lines[1].value("客户类型").toString(), QString("批发商"));
        QCOMPARE(lines[1].value("商品名称").toString(), QString("月季"));
        QCOMPARE(lines[1].value("规格").toString(), QString("高80cm"));
        QCOMPARE(db::readDate(lines[1].value("日期")), QDate(2026, 6, 15));
        // Lines carry their key under the dialect's row key alias, which pay and qrText take.
        const qint64 line = lines[1].value(db::Dialect::rowKeyAlias()).toLongLong();
        QCOMPARE(service().slipNumbers(), QStringList{paid.slipNumber});

        // Paying 10 of 30 leaves 20 open. The ledger row's remark names the customer, the sale
        // date and the product, but its time is the payment date.
        const sales::PaymentResult first = service().pay(line, "10", QDate(2026, 6, 20));
        QVERIFY(first.paid());
        QCOMPARE(first.open, 20.0);
        QCOMPARE(saleLines()[1].value("结款情况").toString(), QString("部分结算，部分入账"));
        QCOMPARE(db::readText(db::scalar(c(), "SELECT 备注 FROM zj WHERE 金额 = 10")),
                 "花语公司" + db::shortDate(QDate(2026, 6, 15)) + "购买商品：月季的余款");
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 时间 FROM zj WHERE 金额 = 10")), QDate(2026, 6, 20));

        // 20 more clears the rest, and the status reads settled again.
        const sales::PaymentResult second = service().pay(line, "20", QDate(2026, 6, 21));
        QVERIFY(second.paid());
        QCOMPARE(second.open, 0.0);
        QCOMPARE(saleLines()[1].value("结款情况").toString(), QString("已结算，并入账"));
        QCOMPARE(saleLines()[1].value("未结金额").toDouble(), 0.0);

        // A line with nothing open refuses further payment with kFullyPaid. The ledger stays at 20
        // + 10 + 20 = 50 over 3 rows.
        const sales::PaymentResult again = service().pay(line, "20", QDate(2026, 6, 22));
        QCOMPARE(again.outcome.refusal, Sales::kFullyPaid);
        QCOMPARE(ledgerSum(), 50.0);
        QCOMPARE(count("zj"), 3);
        // Two lines and a total of 50, for the default query.
        QCOMPARE(service().salesStatus({}), QString("共2条记录  金额合计：50元"));
    }

    void partialSettlementAtSale()
    {
        const qint64 key = lot(10);
        // 6 × 5 = 30 with 12.5 paid, so 17.5 stays open and only 12.5 reaches the ledger.
        const sales::SaleResult sale = service().sell(entry(key, "6", "5", Settlement::Partial, "12.5"));
        QVERIFY(sale.sold());
        QCOMPARE(sale.open, 17.5);
        QCOMPARE(ledgerSum(), 12.5);
        QCOMPARE(saleLines()[0].value("结款情况").toString(), QString("部分结算，部分入账"));
        QCOMPARE(db::readText(db::scalar(c(), "SELECT 备注 FROM zj")),
                 QString("一分场A01地的产品：月季；部分结算，部分入账"));
        // More than is open is refused and changes nothing.
        const qint64 line = saleLines()[0].value(db::Dialect::rowKeyAlias()).toLongLong();
        // 17.51 is one cent over the 17.5 open; a payment of 0 counts as missing.
        QCOMPARE(service().pay(line, "17.51", QDate(2026, 6, 20)).outcome.refusal, Sales::kPaymentTooLarge);
        QCOMPARE(service().pay(line, "0", QDate(2026, 6, 20)).outcome.refusal, Sales::kMissingPayment);
        QCOMPARE(service().openAmount(line).open, 17.5);
        QCOMPARE(count("zj"), 1);
    }

    void processedLotsSellUnderTheirProcessedName()
    {
        // A processed lot carries its processed name next to the original name.
        const qint64 key = lot(5, "深加工产品", "玫瑰精油");
        QVERIFY(service().sell(entry(key, "5", "100")).sold());
        // The line shows the processed name; the remark below includes both names.
        QCOMPARE(saleLines()[0].value("商品名称").toString(), QString("玫瑰精油"));
        QCOMPARE(db::readText(db::scalar(c(), "SELECT 备注 FROM zj")),
                 QString("一分场A01地的产品：月季深加工产品：玫瑰精油；已结算，直接入账"));
    }

    void badSalesWriteNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<Settlement>("settlement");
        QTest::addColumn<QString>("paid");
        // Each row has either a refusal text, which is returned, or an error fragment, which is
        // thrown.
        QTest::addColumn<QString>("refusal"); // empty: an InputError is thrown
        QTest::addColumn<QString>("error");
        QTest::newRow("fractional quantity") << "2.5"
                                             << "5" << Settlement::Settled << ""
                                             << ""
                                             << "“产品数量”中的“2.5”不是整数，请重新输入！";
        // The lot made in the test holds 6, so 11 is more than stock.
        QTest::newRow("more than the lot") << "11"
                                           << "5" << Settlement::Settled << "" << Sales::kMoreThanStock << "";
        // The sale is 6 × 5 = 30, so paying 50 is too much.
        QTest::newRow("payment above the amount")
            << "6"
            << "5" << Settlement::Partial << "50" << Sales::kPaymentTooLarge << "";
        QTest::newRow("zero payment") << "6"
                                      << "5" << Settlement::Partial << "0" << Sales::kMissingPayment << "";
        QTest::newRow("no payment") << "6"
                                    << "5" << Settlement::Partial << "" << Sales::kMissingPayment << "";
        // A malformed number is thrown. Only the field name is checked within the message.
        QTest::newRow("payment not a number") << "6"
                                              << "5" << Settlement::Partial << "1..2"
                                              << ""
                                              << "结款金额";
        QTest::newRow("price twice pointed") << "6"
                                             << "5.." << Settlement::Settled << ""
                                             << ""
                                             << "产品单价";
        // A missing price and a zero quantity both give kMissingSale.
        QTest::newRow("no price") << "6"
                                  << "" << Settlement::Settled << "" << Sales::kMissingSale << "";
        QTest::newRow("zero quantity") << "0"
                                       << "5" << Settlement::Settled << "" << Sales::kMissingSale << "";
    }
    void badSalesWriteNothing()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(Settlement, settlement);
        QFETCH(QString, paid);
        QFETCH(QString, refusal);
        QFETCH(QString, error);
        const qint64 key = lot(6);
        // An empty refusal column selects the branch that expects InputError.
        if (refusal.isEmpty()) {
            try {
                service().sell(entry(key, quantity, price, settlement, paid));
                QFAIL("the sale was not refused");
            } catch (const db::InputError& e) {
                // what() is read as UTF-8 and only has to contain the fragment; the full text is
                // shown on failure.
                QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
            }
        } else {
            QCOMPARE(service().sell(entry(key, quantity, price, settlement, paid)).outcome.refusal, refusal);
        }
        // Whether refused or thrown, no ledger row and no sale line exist, and the lot still holds
        // 6.
        QCOMPARE(count("zj"), 0);
        QCOMPARE(count("xs"), 0);
        QCOMPARE(lotQuantity(key).toDouble(), 6.0);
    }

    void aGoneLotIsRefused()
    {
        const qint64 key = lot(6);
        // The key is taken before every lot is deleted, so it points at no row.
        db::execute(c(), "DELETE FROM cprk");
        QCOMPARE(service().sell(entry(key, "1", "5")).outcome.refusal, Sales::kLotGone);
        QCOMPARE(count("zj"), 0);
    }

    void damage_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<DamageResult::Status>("status");
        QTest::addColumn<QVariant>("left");       // null: the lot is gone
        QTest::addColumn<double>("costPrice");    // of the rest
        QTest::addColumn<QString>("description"); // of the record, when one is written
        using S = DamageResult::Status;
        // 10.5 less 3 leaves 7.5. The cost of the lot, 2 × 10.5 = 21, is spread over the 7.5 left:
        // 21 / 7.5 = 2.8.
        QTest::newRow("part of a fractional lot")
            << 10.5 << "3" << false << S::Registered << QVariant(7.5) << 2.8 << "冻伤";
        // Damaging the whole lot without confirmation returns ConfirmWhole. The lot and cost stay,
        // and no record is written.
        QTest::newRow("whole lot, asked first")
            << 10.0 << "10" << false << S::ConfirmWhole << QVariant(10.0) << 2.0 << "";
        // Confirmed, the lot is removed and the record notes the whole loss, 10 × 2 = 20.00.
        QTest::newRow("whole lot confirmed")
            << 10.0 << "10" << true << S::Registered << QVariant() << 0.0 << "冻伤<全部破损,损失20.00>";
        // More than the lot is refused as TooLarge even when confirmed.
        QTest::newRow("more than the lot")
            << 10.0 << "11" << true << S::TooLarge << QVariant(10.0) << 2.0 << "";
        QTest::newRow("no quantity") << 10.0 << "" << false << S::MissingInput << QVariant(10.0) << 2.0 << "";
    }
    void damage()
    {
        QFETCH(double, stock);
        QFETCH(QString, damaged);
        QFETCH(bool, confirmed);
        QFETCH(DamageResult::Status, status);
        QFETCH(QVariant, left);
        QFETCH(double, costPrice);
        QFETCH(QString, description);
        const qint64 key = lot(stock);
        const QDateTime at(QDate(2026, 6, 15), QTime(9, 0));
        // DamageLine holds the quantity text, the reason, the handler and the confirmed flag, in
        // that order.
        const DamageResult result = service().damage(key, DamageLine{damaged, "冻伤", "王五", confirmed}, at);
        QCOMPARE(result.status, status);
        // An invalid left value in the row means the lot row is expected to be gone.
        if (!left.isValid()) {
            QVERIFY(lotQuantity(key).isNull());
        } else {
            QCOMPARE(lotQuantity(key).toDouble(), left.toDouble());
            // There is no WHERE, so this relies on the test's lot being the only one.
            QCOMPARE(db::scalar(c(), "SELECT 成本价 FROM cprk").toDouble(), costPrice);
        }
        // An empty description in the row means no damage record should exist.
        if (description.isEmpty()) {
            QCOMPARE(count("psdj"), 0);
            return;
        }
        const QList<QVariantMap> records = testing::selectionRows(c(), service().damages());
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].value("情况说明").toString(), description);
        QCOMPARE(records[0].value("数量").toDouble(), damaged.toDouble());
        QCOMPARE(records[0].value("经办人").toString(), QString("王五"));
        QCOMPARE(db::readDateTime(records[0].value("登记时间")), at);
        // Only the partial row keeps its lot, and it damages 3, so the remark on the remaining lot
        // is compared against a fixed 3.
        if (left.isValid())
            QCOMPARE(db::readText(db::scalar(c(), "SELECT 备注 FROM cprk")), QString("最近有3株被破损出库"));
    }

    void fractionalDamageIsRefused()
    {
        const qint64 key = lot(10);
        // A fractional quantity throws rather than returning a status, and no record is written.
        QVERIFY_THROWS_EXCEPTION(
            db::InputError,
            service().damage(key, DamageLine{"2.5", "冻伤", "王五", false}, QDateTime::currentDateTime()));
        QCOMPARE(count("psdj"), 0);
    }

    void processingNeedsAPrimaryLot()
    {
        // An empty string means processing may start. A processed lot and a key with no lot get
        // different refusals.
        QCOMPARE(service().processingRefusal(lot(5)), QString());
        QCOMPARE(service().processingRefusal(lot(5, "深加工产品", "玫瑰精油")), Sales::kAlreadyProcessed);
        QCOMPARE(service().processingRefusal(999999), stock::MaterialsIssue::kNoLot);
    }

    void qrTextOfASale()
    {
        QVERIFY(service().sell(entry(lot(5), "1", "5")).sold());
        const qint64 line = saleLines()[0].value(db::Dialect::rowKeyAlias()).toLongLong();
        // The text is built from the lot's own fields as lot() wrote them: name, unit, address,
        // grade, spec and planting time.
        QCOMPARE(
            service().qrText(line),
            QString(
                "MECARD:N:月季;ORG:一分场;ADR:城南路1号;NOTE:等级:一级,规格:高80cm,种植时间:2026-03-01;"));
        // A key with no sale line gives an empty string.
        QCOMPARE(service().qrText(line + 1000), QString());
    }

    // Equal sales are separate lines in the report and in its totals.
    void reportKeepsEqualLines()
    {
        const qint64 key = lot(10);
        QVERIFY(service().sell(entry(key, "2", "5")).sold());
        QVERIFY(service().sell(entry(key, "2", "5")).sold());
        // Both lines are moved onto one slip number, so slip() below must return both equal lines.
        db::execute(c(), "UPDATE xs SET 出库单号 = 'CPXS202606151'");
        // The report's date range includes its end days: the sale day alone gives both lines, and
        // a later range gives none.
        QCOMPARE(testing::selectionRows(c(), service().report(QDate(2026, 6, 15), QDate(2026, 6, 15))).size(),
                 2);
        QCOMPARE(testing::selectionRows(c(), service().report(QDate(2026, 6, 16), QDate(2026, 6, 30))).size(),
                 0);
        // Two sales of 2 × 5 = 10 each give 20, and the name filter 月季 matches both. Changing the
        // name to 玫瑰 matches none and totals 0.
        sales::SalesQuery query{true, true, "月季", QDate(2026, 6, 15), QDate(2026, 6, 15)};
        QCOMPARE(service().salesStatus(query), QString("共2条记录  金额合计：20元"));
        query.name = "玫瑰";
        QCOMPARE(service().salesStatus(query), QString("共0条记录  金额合计：0元"));
        QCOMPARE(testing::selectionRows(c(), service().slip("CPXS202606151")).size(), 2);
    }

    void removingALineReturnsNothing()
    {
        const qint64 key = lot(10);
        // Selling 2 × 5 leaves 8 in the lot and 10 in the ledger.
        QVERIFY(service().sell(entry(key, "2", "5")).sold());
        const qint64 line = saleLines()[0].value(db::Dialect::rowKeyAlias()).toLongLong();
        QVERIFY(service().removeLine(line).accepted());
        QCOMPARE(service().removeLine(line).refusal, Sales::kNoRecord);
        QCOMPARE(count("xs"), 0);
        // Removing the line returns neither stock nor money: the lot stays at 8 and the ledger at
        // 10.
        QCOMPARE(lotQuantity(key).toDouble(), 8.0);
        QCOMPARE(ledgerSum(), 10.0);
    }

    // Four workstations sell one unit at a time from one lot of 100: exactly 100 sales in all,
    // each with a slip of its own, and the lot is gone, never negative.
    void concurrentSalesNeverOverdraw()
    {
        const qint64 key = lot(100);
        // 4 × 40 = 160 attempts against 100 units, so at least 60 must be refused.
        constexpr int kProcesses = 4;
        constexpr int kAttempts = 40;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < kProcesses; ++i) {
            auto process = std::make_unique<QProcess>();
            // The helper's stderr goes to the test's own output, while stdout is kept for reading.
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Each helper gets the set name, the data folder, the lot key and the number of
            // attempts.
            process->start(SALES_HELPER, {m_set->name(), m_set->location().dataFolder, QString::number(key),
                                          QString::number(kAttempts)});
            processes.push_back(std::move(process));
        }
        int accepted = 0;
        QSet<QString> numbers;
        for (auto& process : processes) {
            // Each process may take up to 240 seconds; one that hangs fails the test.
            QVERIFY2(process->waitForFinished(240000), "a selling process did not finish in time");
            QCOMPARE(process->exitCode(), 0);
            const QStringList lines =
                QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            // Each attempt prints one line: R when refused, or A followed by a slip number when
            // sold.
            QCOMPARE(lines.size(), kAttempts);
            for (const QString& line : lines) {
                if (line == "R")
                    continue;
                QVERIFY2(line.startsWith("A CPXS"), qPrintable(line));
                ++accepted;
                numbers.insert(line.mid(2));
            }
        }
        QCOMPARE(accepted, 100);
        // 100 distinct numbers among 100 sales means no two processes got the same slip.
        QCOMPARE(numbers.size(), 100);
        QCOMPARE(db::scalar(c(), "SELECT sum(数量) FROM xs").toInt(), 100);
        QCOMPARE(ledgerSum(), 200.0);
        QVERIFY(lotQuantity(key).isNull());
        // No row may go below zero, on top of the lot row itself being gone.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM cprk WHERE 数量 < 0").toInt(), 0);
    }
};

QTEST_MAIN(TestSales)
#include "tst_sales.moc"
