/*
 * Tests ProductStock against a scratch account set: each test seeds planting rows in cpzz, and
 * sometimes cb rows, then calls receive or removeLot and checks the refusal or error text, the
 * stored lots and totals, and table row counts. initTestCase builds the account set once and adds
 * a bm row whose address later appears as a lot's 产地. init empties the working tables and
 * cropdesk_numbers before every test, so each test's first new receipt number ends in 1. A refusal
 * comes back in outcome.refusal, while bad field values throw db::InputError;
 * badReceiptsWriteNothing accepts either.
 */
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "selectionrows.h"
#include "stock/productstock.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using stock::ProductQuery;
using stock::ProductReceipt;
using stock::ProductStock;
using stock::TotalChange;

// Registers TotalChange with Qt's metatype system, so QTest::addColumn<TotalChange> and QFETCH can
// carry it through a QVariant in the data-driven removal test.
Q_DECLARE_METATYPE(TotalChange)

namespace {

// The note the survey screen writes on a planting row. Rows carrying 原始种植信息 instead are refused by
// receive, as aRowIsReceivedOnce checks.
const QString kSurveyed = QStringLiteral("实际信息");

} // namespace

// m_set owns the scratch database and its connection; it lives from initTestCase to
// cleanupTestCase, so c() is only valid between those two slots.
class TestProductStock : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

    db::Connection& c() { return m_set->connection(); }
    int count(const QString& table, const QString& where = {}, const QVariantList& params = {})
    {
        // The SQL is concatenated, so a non-empty where must start with a space, as in " WHERE 备注
        // = ?". The params bind its placeholders.
        return db::scalar(c(), "SELECT count(*) FROM " + table + where, params).toInt();
    }
    // A planting row as the survey screen writes it; returns its row key.
    qint64 planting(const QString& plot, double quantity, const QString& note = kSurveyed,
                    const QString& name = "红叶石楠", const QString& unit = "一分场")
    {
        // Area, type, specification, unit and the 2026-03-01 08:30 planting time are fixed, so
        // tests can compare them on the resulting lot. RETURNING gives the new key without a
        // second query.
        return db::scalar(c(),
                          "INSERT INTO cpzz (土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, "
                          "种植时间, 备注) "
                          "VALUES (?, ?, 2.5, '苗木', ?, '高80cm', ?, '株', ?, ?) RETURNING " +
                              db::Dialect::rowKey(),
                          {plot, unit, name, quantity,
                           db::dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(8, 30))), note})
            .toLongLong();
    }
    // Callers pass a bare row key as well as a shownRow result, so db::PickedRow must convert
    // implicitly from qint64. The source is a cpzz key for a primary receipt and a cprk lot key
    // for kProcessed.
    ProductReceipt receipt(const db::PickedRow& source, const QString& type = ProductStock::kPrimary)
    {
        ProductReceipt r;
        // kNewReceipt asks receive for a fresh number. Setting an existing number instead files
        // the lot under it (see receiptNumbers).
        r.receiptNumber = ProductStock::kNewReceipt;
        r.productType = type;
        r.source = source;
        r.spec = "高80cm";
        r.grade = "一级";
        r.unit = "株";
        // Every receipt number the tests expect carries 20260615, matching this date.
        r.receivedOn = QDate(2026, 6, 15);
        r.expiresOn = QDate(2026, 12, 31);
        r.handledBy = "李四";
        r.note = "春季出圃";
        return r;
    }
    // An empty ProductQuery applies no type or date filter, so lots() returns every stored lot.
    QList<QVariantMap> lots() { return testing::selectionRows(c(), ProductStock(c()).lots({})); }
    QList<QVariantMap> totals() { return testing::selectionRows(c(), ProductStock(c()).totals()); }

private slots:
    void initTestCase()
    {
        // pinEnvironment runs before the account set is created.
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
        // The 产地 checks rely on this row: a lot from unit 一分场 gets the address 城南路1号. init never
        // deletes bm, so the row serves every test.
        db::execute(c(),
                    "INSERT INTO bm (部门名称, 单位名称, 单位地址) VALUES ('苗圃组', '一分场', '城南路1号')");
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // cropdesk_numbers is cleared along with the data tables. Without that, receipt numbers
        // would keep counting across tests, and the literal CPRK202606151 expectations would fail.
        for (const char* table : {"cpzz", "cprk", "cpzrk", "cb", "cropdesk_numbers"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    // A harvest becomes one lot carrying the planting's values; the planting row goes and the
    // product's total grows. The plot's cost rows go with its last planting row only.
    void harvestBecomesALot_data()
    {
        // With only the harvested row on the plot, both cb rows go. With an 原始种植信息 row left on the
        // plot, both stay.
        QTest::addColumn<bool>("otherRowOnThePlot");
        QTest::addColumn<int>("costRowsLeft");
        QTest::newRow("last row of the plot") << false << 0;
        QTest::newRow("original planting row still there") << true << 2;
    }
    void harvestBecomesALot()
    {
        QFETCH(bool, otherRowOnThePlot);
        QFETCH(int, costRowsLeft);
        const QString plot = "O'B-1"; // a quote in a value is only data
        const qint64 key = planting(plot, 100);
        if (otherRowOnThePlot)
            planting(plot, 120, "原始种植信息");
        // Two cb rows for the same plot. The lot takes 3.5, the first one, and costRowsCleared
        // reports whether they were removed.
        db::execute(c(), "INSERT INTO cb (土地编号, 成本价) VALUES (?, 3.5), (?, 9)", {plot, plot});

        const auto result = ProductStock(c()).receive(receipt(key));
        QVERIFY2(result.received(), qPrintable(result.outcome.refusal));
        // The number carries the receivedOn date 20260615 and the sequence 1, since init reset the
        // counters.
        QCOMPARE(result.receiptNumber, QString("CPRK202606151"));
        QCOMPARE(result.quantity, 100.0);
        QCOMPARE(result.costRowsCleared, !otherRowOnThePlot);
        // Only kSurveyed rows are counted, so the 原始种植信息 row added in the second data row does not
        // affect this check.
        QCOMPARE(count("cpzz", " WHERE 备注 = ?", {kSurveyed}), 0);
        QCOMPARE(count("cb"), costRowsLeft);

        const QList<QVariantMap> stored = lots();
        QCOMPARE(stored.size(), 1);
        const QVariantMap& lot = stored.first();
        QCOMPARE(lot["入库单号"].toString(), QString("CPRK202606151"));
        QCOMPARE(lot["产品类型"].toString(), QString("初级产品"));
        QCOMPARE(lot["名称"].toString(), QString("红叶石楠"));
        // A primary receipt leaves the processed name empty.
        QCOMPARE(lot["加工后名称"].toString(), QString());
        QCOMPARE(lot["数量"].toDouble(), 100.0);
        QCOMPARE(lot["成本价"].toDouble(), 3.5); // the first cb row's
        QCOMPARE(lot["土地"].toString(), plot);
        QCOMPARE(lot["种植单位"].toString(), QString("一分场"));
        QCOMPARE(lot["产地"].toString(), QString("城南路1号"));
        QCOMPARE(db::readDateTime(lot["种植时间"]), QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        QCOMPARE(db::readDate(lot["入库时间"]), QDate(2026, 6, 15));
        QCOMPARE(db::readDate(lot["保质期至"]), QDate(2026, 12, 31));
        QCOMPARE(lot["备注"].toString(), QString("春季出圃"));
        QCOMPARE(totals().size(), 1);
        QCOMPARE(totals().first()["数量"].toDouble(), 100.0);
    }

    // A row already received (another workstation, a double click) is not received again, and a
    // planting row as first started is never received at all.
    void aRowIsReceivedOnce()
    {
        const qint64 key = planting("A01", 100);
        const qint64 original = planting("A01", 100, "原始种植信息");
        ProductStock stock(c());
        // The first receive succeeds and removes the kSurveyed row. Its key is then retried below,
        // as is the original row.
        QVERIFY(stock.receive(receipt(key)).received());
        for (qint64 source : {key, original}) {
            const auto again = stock.receive(receipt(source));
            // Both an already received row and an 原始种植信息 row get the same kPlantingGone refusal.
            QCOMPARE(again.outcome.refusal, ProductStock::kPlantingGone);
        }
        QCOMPARE(count("cprk"), 1);
        QCOMPARE(totals().first()["数量"].toDouble(), 100.0);
        // The only cpzz row left is the original one, which receive never touches.
        QCOMPARE(count("cpzz"), 1);
    }

    // Lots of one type, name and specification add to one total; another specification, another
    // type or a processed name starts its own.
    void totalsFollowTypeNameAndSpecification()
    {
        ProductStock stock(c());
        // Each call plants a fresh row on A01 and receives it with the given specification. All
        // other receipt fields are equal, so only spec decides which total a lot joins.
        auto receive = [&](double quantity, const QString& spec) {
            ProductReceipt r = receipt(planting("A01", quantity));
            r.spec = spec;
            QVERIFY(stock.receive(r).received());
        };
        receive(100, "高80cm");
        receive(0.1, "高80cm");
        receive(0.2, "高80cm");
        receive(7, "高1m");
        const QList<QVariantMap> rows = totals();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["规格"].toString(), QString("高80cm"));
        // 100 + 0.1 + 0.2 is not exactly 100.3 in binary floating point. QCOMPARE on doubles
        // compares fuzzily, so the sum still matches.
        QCOMPARE(rows[0]["数量"].toDouble(), 100.3);
        QCOMPARE(rows[1]["数量"].toDouble(), 7.0);
        QCOMPARE(rows[0]["单位"].toString(), QString("株"));
    }

    // Deep processing takes the primary lot it comes from: the new lot carries that lot's plot,
    // planting unit, origin and planting date and is totalled under its processed name.
    void deepProcessingConsumesItsSourceLot()
    {
        ProductStock stock(c());
        QVERIFY(stock.receive(receipt(planting("A01", 40))).received());
        // The processed receipt names its source by this lot key, not by a planting key.
        const qint64 source = testing::selectionRows(c(), stock.lots({})).first()["rowkey"].toLongLong();
        // A planting of another unit clicked since must change nothing.
        planting("B02", 5, kSurveyed, "桂花", "二分场");

        ProductReceipt r = receipt(source, ProductStock::kProcessed);
        r.processedName = "红叶石楠盆景";
        r.unit = "盆";
        // receive consumes the primary lot and writes a new lot that copies its plot, unit, origin
        // and planting date. The name stays 红叶石楠, and 加工后名称 holds the processed name.
        const auto result = stock.receive(r);
        QVERIFY2(result.received(), qPrintable(result.outcome.refusal));
        // The sequence reaches 2 because this is the second new number since init.
        QCOMPARE(result.receiptNumber, QString("CPRK202606152"));
        const QList<QVariantMap> stored = lots();
        // Only the processed lot remains, because the primary lot it came from was consumed.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0]["产品类型"].toString(), QString("深加工产品"));
        QCOMPARE(stored[0]["名称"].toString(), QString("红叶石楠"));
        QCOMPARE(stored[0]["加工后名称"].toString(), QString("红叶石楠盆景"));
        QCOMPARE(stored[0]["数量"].toDouble(), 40.0);
        QCOMPARE(stored[0]["土地"].toString(), QString("A01"));
        QCOMPARE(stored[0]["种植单位"].toString(), QString("一分场"));
        QCOMPARE(stored[0]["产地"].toString(), QString("城南路1号"));
        QCOMPARE(db::readDateTime(stored[0]["种植时间"]), QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        QCOMPARE(count("cpzz"), 1); // no planting row is touched

        const QList<QVariantMap> rows = totals();
        // The primary total is still listed next to the new processed total. Consuming the lot
        // removes only the lot itself.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1]["产品类型"].toString(), QString("深加工产品"));
        QCOMPARE(rows[1]["名称"].toString(), QString("红叶石楠盆景"));
        QCOMPARE(rows[1]["数量"].toDouble(), 40.0);

        // Receiving again from the consumed lot is refused with kLotGone, and no second cprk row
        // appears.
        QCOMPARE(stock.receive(r).outcome.refusal, ProductStock::kLotGone);
        QCOMPARE(count("cprk"), 1);
    }

    // Receiving a planting row, processing a lot and removing a lot act on the row as the window
    // showed it: one another workstation changed since, or received and replaced by another row, is
    // refused and nothing is written.
    void aRowChangedSincePickedIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        // meanwhile is split on ';' and run on a second connection. A statement containing ? gets
        // the standing planting key for harvest and the lot key otherwise.
        QTest::addColumn<QString>("meanwhile"); // statements, ? standing for the picked row's key
        QTest::addColumn<QString>("refusal");
        QTest::newRow("入库, as shown") << "harvest" << "" << "";
        QTest::newRow("入库, yield recorded elsewhere")
            << "harvest" << "UPDATE cpzz SET 数量 = 90 WHERE rowid = ?" << db::rowChangedText();
        // The delete plus insert leaves a different planting row where the shown one was. The
        // expected refusal is kPlantingGone, not rowChangedText, so receive must notice that the
        // shown row itself is gone, not just that its key resolves.
        QTest::newRow("入库, received elsewhere and another row came")
            << "harvest"
            << "DELETE FROM cpzz WHERE rowid = ?;"
               "INSERT INTO cpzz (土地编号, 所属单位, 名称, 数量, 单位, 备注) VALUES ('B07', '一分场', '桂花', 5, '株', '实际信息')"
            << ProductStock::kPlantingGone;
        QTest::newRow("深加工, as read") << "process" << "" << "";
        QTest::newRow("深加工, part sold elsewhere")
            << "process" << "UPDATE cprk SET 数量 = 数量 - 1 WHERE rowid = ?" << db::rowChangedText();
        QTest::newRow("删除, as shown") << "remove" << "" << "";
        QTest::newRow("删除, part sold elsewhere")
            << "remove" << "UPDATE cprk SET 数量 = 数量 - 1 WHERE rowid = ?" << db::rowChangedText();
    }
    void aRowChangedSincePickedIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        ProductStock stock(c());
        // standing is the planting row to harvest. The A01 planting is received right away, giving
        // a lot for the process and remove actions.
        const qint64 standing = planting("A02", 100);
        QVERIFY(stock.receive(receipt(planting("A01", 40))).received());
        const qint64 lot = lots().first()["rowkey"].toLongLong();
        ProductReceipt r;
        db::PickedRow removed;
        if (action == "harvest") {
            // shownRow captures the row as plantings() lists it. receive later compares against
            // this snapshot, not against the row's current contents.
            r = receipt(testing::shownRow(c(), stock.plantings(), standing));
        } else if (action == "process") {
            // For processing, the snapshot is the lot's asRead state, so a later change to 数量
            // elsewhere makes it stale.
            r = receipt(stock.lot(lot)->asRead, ProductStock::kProcessed);
            r.processedName = "红叶石楠盆景";
        } else {
            removed = testing::shownRow(c(), stock.lots({}), lot);
        }
        {
            db::Connection elsewhere = m_set->openAnother();
            const QVariantList key{action == "harvest" ? standing : lot};
            for (const QString& statement : meanwhile.split(';', Qt::SkipEmptyParts))
                db::execute(elsewhere, statement, statement.contains('?') ? key : QVariantList{});
        }
        const auto state = [this]() -> QString {
            // A text dump of all three tables. Equal dumps before and after a refused call show
            // that nothing was written.
            return testing::tableText(c(), "cpzz") + testing::tableText(c(), "cprk") + testing::tableText(c(), "cpzrk");
        };
        const QString before = state();
        const QString shown = action == "remove" ? stock.removeLot(removed).outcome.refusal
                                                 : stock.receive(r).outcome.refusal;
        QCOMPARE(shown, refusal);
        // On success the dump must change. This proves the unchanged branch is not passing only
        // because the call did nothing.
        if (refusal.isEmpty())
            QVERIFY(state() != before);
        else
            QCOMPARE(state(), before);
    }

    void badReceiptsWriteNothing_data()
    {
        // change names the receipt field to spoil. Exactly one of refusal or error is expected per
        // row: refusal is returned in outcome.refusal, and error is thrown as db::InputError.
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("error");
        QTest::newRow("no number chosen") << "number" << 100.0 << "请选择一个\"入库单号\"选项！"
                                          << "";
        QTest::newRow("no planting chosen") << "source" << 100.0 << "请选择种植信息！"
                                            << "";
        // A unit of only spaces is refused with the same text as a missing planting.
        QTest::newRow("no unit") << "unit" << 100.0 << "请选择种植信息！"
                                 << "";
        QTest::newRow("2016-02-30") << "date" << 100.0 << ""
                                    << "“入库日期”不是有效的日期，请修改后再保存！";
        // The quantity goes on the planting row, not the receipt, and the error quotes it as -5.
        QTest::newRow("negative quantity") << "" << -5.0 << ""
                                           << "“产品数量”中的“-5”不是有效的数字，请重新输入！";
        // Each long-text row is one character over the limit quoted in its message: 101 for 100,
        // 11 for 10, 41 for 40. Counting is in QString characters, so each Chinese character
        // counts as one.
        QTest::newRow("long 备注") << "note" << 100.0 << ""
                                   << "“备注”最多只能输入100个字符，现在输入了101个字符，请修改后再保存！";
        QTest::newRow("long 经办人") << "handledBy" << 100.0 << ""
                                     << "“经办人”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！";
        QTest::newRow("long 规格") << "spec" << 100.0 << ""
                                   << "“产品规格”最多只能输入40个字符，现在输入了41个字符，请修改后再保存！";
    }
    void badReceiptsWriteNothing()
    {
        QFETCH(QString, change);
        QFETCH(double, quantity);
        QFETCH(QString, refusal);
        QFETCH(QString, error);
        const qint64 key = planting("A01", quantity);
        // The cb row lets the checks below confirm that a failed receipt clears no cb rows.
        db::execute(c(), "INSERT INTO cb (土地编号, 成本价) VALUES ('A01', 2)");
        ProductReceipt r = receipt(key);
        if (change == "number")
            r.receiptNumber.clear();
        else if (change == "source")
            r.source = {};
        else if (change == "unit")
            r.unit = "  ";
        else if (change == "date")
            r.receivedOn = QDate::fromString("2016-02-30", Qt::ISODate);
        else if (change == "note")
            r.note = QString(101, QChar(u'注'));
        else if (change == "handledBy")
            r.handledBy = "李四李四李四李四李四李";
        else if (change == "spec")
            r.spec = QString(41, QChar('x'));
        QString shown;
        // The ProductStock is built inside the try, so an InputError thrown anywhere in the call
        // ends up in shown.
        try {
            shown = ProductStock(c()).receive(r).outcome.refusal;
        } catch (const db::InputError& e) {
            shown = e.message();
        }
        // The seeded cpzz and cb rows must survive, and no lot or total may be written, whichever
        // way the receipt failed.
        QCOMPARE(shown, refusal.isEmpty() ? error : refusal);
        QCOMPARE(count("cprk"), 0);
        QCOMPARE(count("cpzrk"), 0);
        QCOMPARE(count("cpzz"), 1);
        QCOMPARE(count("cb"), 1);
    }

    // Deleting a lot takes it off its total: reduced, deleted when nothing is left, left alone
    // when the total is already smaller; a processed lot by its processed name.
    void removingALotTakesItOffItsTotal_data()
    {
        QTest::addColumn<QString>("processedName");
        // otherLot is the quantity of a second equal lot, with 0 meaning none. totalBefore
        // overwrites the total when it is not negative, and -1 leaves it as the receipts made it.
        QTest::addColumn<double>("otherLot");
        QTest::addColumn<double>("totalBefore");
        QTest::addColumn<TotalChange>("change");
        QTest::addColumn<double>("totalAfter");
        // 100 + 30 = 130, and removing the 100 lot leaves 30.
        QTest::newRow("reduced") << "" << 30.0 << -1.0 << TotalChange::Reduced << 30.0;
        // The lone 100 lot removed leaves 0, so the total row is deleted.
        QTest::newRow("deleted") << "" << 0.0 << -1.0 << TotalChange::Deleted << 0.0;
        // The total is forced to 60, less than the 100 lot, so it stays at 60 and reports
        // KeptBecauseSmaller.
        QTest::newRow("smaller total kept") << "" << 0.0 << 60.0 << TotalChange::KeptBecauseSmaller << 60.0;
        // The processed lot is the only one left. Its total, found by the name 果苗, drops to 0 and
        // is deleted.
        QTest::newRow("processed") << "果苗" << 0.0 << -1.0 << TotalChange::Deleted << 0.0;
    }
    void removingALotTakesItOffItsTotal()
    {
        QFETCH(QString, processedName);
        QFETCH(double, otherLot);
        QFETCH(double, totalBefore);
        QFETCH(TotalChange, change);
        QFETCH(double, totalAfter);
        ProductStock stock(c());
        QVERIFY(stock.receive(receipt(planting("A01", 100))).received());
        if (!processedName.isEmpty()) {
            ProductReceipt r = receipt(lots().first()["rowkey"].toLongLong(), ProductStock::kProcessed);
            r.processedName = processedName;
            QVERIFY(stock.receive(r).received());
            // The primary total is removed by hand, so the only total left is the processed one.
            // rows.first() then reads the right row.
            db::execute(c(), "DELETE FROM cpzrk WHERE 产品类型 = '初级产品'");
        }
        if (otherLot > 0)
            QVERIFY(stock.receive(receipt(planting("A02", otherLot))).received());
        if (totalBefore >= 0)
            db::execute(c(), "UPDATE cpzrk SET 数量 = ?", {totalBefore});

        // In the processed case the primary lot was consumed, so the first lot is the processed
        // one.
        const qint64 key = lots().first()["rowkey"].toLongLong();
        const auto result = stock.removeLot(key);
        QVERIFY(result.removed());
        QCOMPARE(result.total, change);
        QCOMPARE(count("cprk"), otherLot > 0 ? 1 : 0);
        const QList<QVariantMap> rows = totals();
        QCOMPARE(rows.isEmpty() ? 0.0 : rows.first()["数量"].toDouble(), totalAfter);
        // A second removal of the same key finds no row and is refused with kNoRecord.
        QCOMPARE(stock.removeLot(key).outcome.refusal, ProductStock::kNoRecord);
    }

    // The stock report sums equal lots into one line.
    void stockReportSumsEqualLots()
    {
        ProductStock stock(c());
        QVERIFY(stock.receive(receipt(planting("A01", 60))).received());
        // Two equal receipts of 60 from A01 plantings add up to one report line of 120.
        QVERIFY(stock.receive(receipt(planting("A01", 60))).received());
        ProductReceipt later = receipt(planting("A02", 5));
        // The A02 lot differs in plot and expiry, so it gets its own report line.
        later.expiresOn = QDate(2027, 3, 1);
        QVERIFY(stock.receive(later).received());
        const QList<QVariantMap> rows = testing::selectionRows(c(), stock.stockReport());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["数量"].toDouble(), 5.0); // latest expiry first
        QCOMPARE(rows[1]["数量"].toDouble(), 120.0);
        QCOMPARE(rows[1]["成本价"].toDouble(), 0.0); // no cb row
    }

    void lotsFilterByTypeAndDate_data()
    {
        QTest::addColumn<bool>("byType");
        QTest::addColumn<bool>("byDate");
        // type counts only when byType is set. With an empty type, byType filters nothing, so 3
        // lots are returned.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::newRow("all") << false << false << "初级产品"
                             << "共3条库存记录";
        QTest::newRow("by date, last day whole") << false << true << ""
                                                 << "共2条库存记录";
        QTest::newRow("by type") << true << false << "深加工产品"
                                 << "共1条库存记录";
        QTest::newRow("by type without a type") << true << false << ""
                                                << "共3条库存记录";
        QTest::newRow("both") << true << true << "初级产品"
                              << "共1条库存记录";
    }
    void lotsFilterByTypeAndDate()
    {
        QFETCH(bool, byType);
        QFETCH(bool, byDate);
        QFETCH(QString, type);
        QFETCH(QString, status);
        ProductStock stock(c());
        for (const QDate& day : {QDate(2026, 6, 1), QDate(2026, 6, 15)}) {
            ProductReceipt r = receipt(planting("A01", 10));
            r.receivedOn = day;
            QVERIFY(stock.receive(r).received());
        }
        // receive and the filter results show lots()[1] is the 06-15 lot, which processing
        // consumes. That leaves the 06-01 primary lot, the 06-15 processed lot and one more
        // primary lot.
        ProductReceipt processed = receipt(lots()[1]["rowkey"].toLongLong(), ProductStock::kProcessed);
        processed.receivedOn = QDate(2026, 6, 15);
        QVERIFY(stock.receive(processed).received());
        QVERIFY(stock.receive(receipt(planting("A01", 10))).received());
        // This moves the fourth lot to 18:00 on the query's end date. The 2-lot and 1-lot date
        // results need the whole of 06-15 counted, not just midnight.
        db::execute(c(), "UPDATE cprk SET 入库时间 = ? WHERE 入库单号 = 'CPRK202606154'",
                    {db::dateTimeValue(QDateTime(QDate(2026, 6, 15), QTime(18, 0)))});
        // The fields are, in order: filter by type, filter by date, the type, and the date range
        // 2026-06-08 to 2026-06-15.
        const ProductQuery query{byType, byDate, type, QDate(2026, 6, 8), QDate(2026, 6, 15)};
        QCOMPARE(stock.statusLine(query), status);
        QCOMPARE(testing::selectionRows(c(), stock.lots(query)).size(),
                 status.mid(1, status.indexOf("条") - 1).toInt());
    }

    // Receipt numbers: a new one each time "新的入库单" is chosen, the picked one otherwise; the
    // pick list offers each once in the order first stored.
    void receiptNumbers()
    {
        ProductStock stock(c());
        QVERIFY(stock.receive(receipt(planting("A01", 1))).received());
        ProductReceipt same = receipt(planting("A01", 2));
        // A picked existing number is reused as given, even though this is a separate receive.
        same.receiptNumber = "CPRK202606151";
        QCOMPARE(stock.receive(same).receiptNumber, QString("CPRK202606151"));
        // Choosing kNewReceipt again yields the next sequence, 2. The reused number did not
        // advance it.
        QCOMPARE(stock.receive(receipt(planting("A01", 3))).receiptNumber, QString("CPRK202606152"));
        QCOMPARE(stock.receiptNumbers(), (QStringList{"CPRK202606151", "CPRK202606152"}));
        // The slip for 151 lists both lots filed under that number.
        QCOMPARE(testing::selectionRows(c(), stock.receiptSlip("CPRK202606151")).size(), 2);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProductStock)
#include "tst_productstock.moc"
