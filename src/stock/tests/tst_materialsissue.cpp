/*
 * Checks MaterialsIssue against a scratch account set: issuing from lots in sprk into issue lines
 * in spck, registering damage into spps, removing issue lines, and the grid queries. The helper
 * lot inserts a lot as receiving would and returns its row key. left reads back that lot's
 * quantity and amount, and init empties the three tables so each test starts with no stock.
 * Actions on a picked row are checked against changes made through a second connection. The last
 * test runs eight copies of the issue helper program at once to show the lot is never overdrawn
 * and each accepted issue gets its own number.
 */
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "selectionrows.h"
#include "stock/materialsissue.h"
#include "testbackend.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QtTest>
#include <memory>
#include <vector>

using namespace cropdesk;
using stock::DamageLine;
using stock::DamageResult;
using stock::IssueDetails;
using stock::MaterialsIssue;

// Lets the damage status serve as a QTest data column.
Q_DECLARE_METATYPE(DamageResult::Status)

namespace {

// The date part of document numbers on the pinned day, used to build expected issue numbers.
const QString kToday = QStringLiteral("20260615");

// By default asks for a new issue number; passing an existing number adds lines under that issue.
IssueDetails details(const QString& number = MaterialsIssue::kNewIssue)
{
    return {number, QStringLiteral("李四"), QDate(2026, 6, 15), QStringLiteral("育苗棚用")};
}

} // namespace

class TestMaterialsIssue : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

    db::Connection& c() { return m_set->connection(); }
    MaterialsIssue service() { return MaterialsIssue(c()); }

    // A lot as receiving writes it; returns its row key.
    qint64 lot(double quantity, double price = 2.5, const QVariant& supplier = QStringLiteral("滇中农资"),
               const QVariant& type = QStringLiteral("肥料"), const QString& receipt = "SPRK202606011")
    {
        db::execute(c(),
                    "INSERT INTO sprk (入库单号, 供应商名称, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, "
                    "商品单价, 金额, 入库时间, 保质期至) VALUES (?, ?, ?, '复合肥', '50kg', ?, '袋', ?, ?, ?, ?)",
                    {receipt, supplier, type, quantity, price, db::roundToCents(quantity * price),
                     db::dateValue(QDate(2026, 6, 1)), db::dateValue(QDate(2027, 6, 1))});
        return db::scalar(c(), "SELECT max(" + db::Dialect::rowKey() + ") FROM sprk").toLongLong();
    }
    // 商品数量 and 金额 of the lot, or nothing once it is gone.
    QVariantList left(qint64 key)
    {
        // An empty result means the lot row no longer exists.
        db::Query query(c(), "SELECT 商品数量, 金额 FROM sprk WHERE " + db::Dialect::rowKey() + " = ?");
        query.bind(key).exec();
        if (!query.next())
            return {};
        return {query.value(0).toDouble(), query.value(1).toDouble()};
    }
    int count(const QString& table) { return db::scalar(c(), "SELECT count(*) FROM " + table).toInt(); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Clears lots, issue lines and damage records before each test, so every test builds only
        // the stock it needs with lot.
        for (const char* table : {"sprk", "spck", "spps"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }

    void issuingReducesTheLotThenRemovesIt()
    {
        // Issuing 4 of 10 at 2.5 leaves 6 and lowers the amount to 15, which is 6 at the same
        // price.
        const qint64 key = lot(10, 2.5);
        stock::IssueResult first = service().issue(key, "4", details());
        QVERIFY(first.issued());
        QCOMPARE(first.issueNumber, "SPCK" + kToday + "1");
        QCOMPARE(first.remaining, 6.0);
        QVERIFY(!first.lotRemoved);
        QCOMPARE(left(key), (QVariantList{6.0, 15.0}));

        const auto lines = testing::selectionRows(c(), service().issueSlip(first.issueNumber));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value("商品名称").toString(), QString("复合肥"));
        QCOMPARE(lines[0].value("商品类型").toString(), QString("肥料"));
        QCOMPARE(lines[0].value("单位").toString(), QString("袋"));
        QCOMPARE(lines[0].value("数量").toDouble(), 4.0);
        QCOMPARE(lines[0].value("经办人").toString(), QString("李四"));
        QCOMPARE(lines[0].value("备注").toString(), QString("育苗棚用"));
        QCOMPARE(db::readDate(lines[0].value("出库时间")), QDate(2026, 6, 15));

        // The rest goes on the same number, and the lot with it.
        const stock::IssueResult rest = service().issue(key, "6", details(first.issueNumber));
        // The remaining 6 is issued on the first issue's number, so the slip gains a second line,
        // the lot row is deleted, and issueNumbers still lists one number.
        QVERIFY(rest.issued());
        QCOMPARE(rest.issueNumber, first.issueNumber);
        QVERIFY(rest.lotRemoved);
        QCOMPARE(left(key), QVariantList{});
        QCOMPARE(testing::selectionRows(c(), service().issueSlip(first.issueNumber)).size(), 2);
        QCOMPARE(service().issueNumbers(), QStringList{first.issueNumber});
    }

    // Float rests of typed decimals must not leave a ghost lot behind.
    void aRestOfFloatNoiseRemovesTheLot()
    {
        // In doubles 0.3 − 0.1 is 0.19999999999999998, a hair below 0.2. The last issue must
        // therefore be accepted and remove the lot rather than leave a tiny negative rest.
        const qint64 key = lot(0.3, 10);
        QVERIFY(service().issue(key, "0.1", details()).issued());
        const stock::IssueResult last = service().issue(key, "0.2", details());
        QVERIFY(last.issued());
        QVERIFY(last.lotRemoved);
        QCOMPARE(count("sprk"), 0);
        QCOMPARE(count("spck"), 2);
    }

    void onlyTheChosenOfTwoIdenticalLotsChanges()
    {
        // The two lots match in every column except the row key, so only a lookup by key can pick
        // the one to reduce: 10 − 3 leaves 7, worth 17.5.
        const qint64 first = lot(10);
        const qint64 second = lot(10);
        QVERIFY(service().issue(second, "3", details()).issued());
        QCOMPARE(left(first), (QVariantList{10.0, 25.0}));
        QCOMPARE(left(second), (QVariantList{7.0, 17.5}));
    }

    // Lots put back by planting or work records carry no supplier, some no type either.
    void lotsWithoutSupplierOrTypeAreFoundByKey_data()
    {
        QTest::addColumn<QVariant>("supplier");
        QTest::addColumn<QVariant>("type");
        // A QVariant typed as QString but holding no value, which is bound as SQL NULL.
        QTest::newRow("NULL supplier") << QVariant(QMetaType(QMetaType::QString)) << QVariant("种子");
        QTest::newRow("empty supplier and type") << QVariant("") << QVariant("");
        QTest::newRow("NULL supplier and type")
            << QVariant(QMetaType(QMetaType::QString)) << QVariant(QMetaType(QMetaType::QString));
    }
    void lotsWithoutSupplierOrTypeAreFoundByKey()
    {
        QFETCH(QVariant, supplier);
        QFETCH(QVariant, type);
        const qint64 key = lot(5, 2, supplier, type);
        QVERIFY(service().issue(key, "2", details()).issued());
        QCOMPARE(left(key), (QVariantList{3.0, 6.0}));
        // Damage of 1 brings the remaining 3 down to 2; the lot is again found by its key alone.
        const stock::DamageResult damaged =
            service().damage(key, {"1", "受潮", "张三", false}, QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        QVERIFY(damaged.registered());
        QCOMPARE(left(key).value(0).toDouble(), 2.0);
    }

    void refusedIssuesWriteNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("handledBy");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        const QDate today(2026, 6, 15);
        const QString fresh = MaterialsIssue::kNewIssue;
        QTest::newRow("more than the lot") << "11" << today << "李四" << fresh << MaterialsIssue::kMoreThanStock;
        QTest::newRow("no quantity") << "" << today << "李四" << fresh << MaterialsIssue::kMissingUnitOrQuantity;
        QTest::newRow("zero") << "0" << today << "李四" << fresh << MaterialsIssue::kMissingUnitOrQuantity;
        QTest::newRow("two points") << "1.2.3" << today << "李四" << fresh
                                    << "“商品数量”中的“1.2.3”不是有效的数字，请重新输入！";
        QTest::newRow("no date") << "1" << QDate() << "李四" << fresh
                                 << "“出库日期”不是有效的日期，请修改后再保存！";
        QTest::newRow("long 经办人") << "1" << today << "一二三四五六七八九十甲" << fresh
                                     << "“经办人”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！";
        QTest::newRow("long number") << "1" << today << "李四" << "SPCK2026061512345"
                                     << "“出库单号”最多只能输入15个字符，现在输入了17个字符，请修改后再保存！";
    }
    void refusedIssuesWriteNothing()
    {
        QFETCH(QString, quantity);
        QFETCH(QDate, date);
        QFETCH(QString, handledBy);
        QFETCH(QString, number);
        QFETCH(QString, message);
        const qint64 key = lot(10);
        IssueDetails typed = details(number);
        typed.issuedOn = date;
        typed.handledBy = handledBy;
        QString shown;
        // A refusal may come back in the outcome or be thrown as db::InputError, depending on the
        // check; both texts are compared the same way.
        try {
            const stock::IssueResult result = service().issue(key, quantity, typed);
            QVERIFY(!result.issued());
            shown = result.outcome.refusal;
        } catch (const db::InputError& error) {
            shown = error.message();
        }
        QCOMPARE(shown, message);
        // Whatever the refusal, the lot keeps 10 and 25 and no issue line is written.
        QCOMPARE(left(key), (QVariantList{10.0, 25.0}));
        QCOMPARE(count("spck"), 0);
    }

    void aLotAnotherWorkstationUsedUpIsRefused()
    {
        // Issuing the whole 2 deletes the lot row, so a second issue on that key finds no lot and
        // gets kMissingUnitOrQuantity rather than kMoreThanStock.
        const qint64 key = lot(2);
        QVERIFY(service().issue(key, "2", details()).issued());
        const stock::IssueResult again = service().issue(key, "1", details());
        QCOMPARE(again.outcome.refusal, MaterialsIssue::kMissingUnitOrQuantity);
        QCOMPARE(count("spck"), 1);
    }

    void damage_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<DamageResult::Status>("status");
        QTest::addColumn<QVariantList>("lotAfter"); // 商品数量, 金额, 备注
        QTest::addColumn<int>("registered");
        // Quantity, amount and note of an untouched lot; an empty note reads back as an empty
        // text.
        const QVariantList untouched{10.0, 25.0, QString()};
        // A partial damage lowers the quantity to 6 and writes a note, while the amount stays at
        // 25.
        QTest::newRow("partial") << "4" << "受潮" << false << DamageResult::Status::Registered
                                 << QVariantList{6.0, 25.0, QString("最近有4袋被破损出库")} << 1;
        // Damaging the whole lot without confirmation only asks, and writes nothing.
        QTest::newRow("whole asks first") << "10" << "被盗" << false << DamageResult::Status::ConfirmWhole
                                          << untouched << 0;
        QTest::newRow("whole confirmed") << "10" << "被盗" << true << DamageResult::Status::Registered
                                         << QVariantList{} << 1;
        // A quantity above the lot's is refused even when confirmed.
        QTest::newRow("too large") << "11" << "被盗" << true << DamageResult::Status::TooLarge << untouched << 0;
        QTest::newRow("no description") << "1" << "" << false << DamageResult::Status::MissingInput << untouched
                                        << 0;
        QTest::newRow("no quantity") << "" << "受潮" << false << DamageResult::Status::MissingInput << untouched
                                     << 0;
    }
    void damage()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, description);
        QFETCH(bool, confirmed);
        QFETCH(DamageResult::Status, status);
        QFETCH(QVariantList, lotAfter);
        QFETCH(int, registered);
        const qint64 key = lot(10);
        const QDateTime at(QDate(2026, 6, 15), QTime(10, 5, 7));
        const DamageResult result = service().damage(key, {quantity, description, "张三", confirmed}, at);
        QCOMPARE(result.status, status);
        // No filter is needed because init left a single lot; an empty list afterwards means that
        // lot was deleted.
        db::Query query(c(), "SELECT 商品数量, 金额, 备注 FROM sprk");
        query.exec();
        QVariantList after;
        if (query.next())
            after = {query.value(0).toDouble(), query.value(1).toDouble(), db::readText(query.value(2))};
        QCOMPARE(after, lotAfter);
        QCOMPARE(count("spps"), registered);
        if (registered) {
            // The damages grid shows the registered line with fields copied from the lot, such as
            // its receipt number, size and receiving date.
            const auto rows = testing::selectionRows(c(), service().damages());
            QCOMPARE(rows[0].value("入库单号").toString(), QString("SPRK202606011"));
            QCOMPARE(rows[0].value("商品数量").toDouble(), quantity.toDouble());
            QCOMPARE(rows[0].value("商品规格").toString(), QString("50kg"));
            QCOMPARE(rows[0].value("经办人").toString(), QString("张三"));
            QCOMPARE(rows[0].value("情况说明").toString(), description);
            QCOMPARE(db::readDateTime(rows[0].value("登记时间")), at);
            QCOMPARE(db::readDate(rows[0].value("入库时间")), QDate(2026, 6, 1));
        }
    }

    void aDamageIsAWholeNumber()
    {
        const qint64 key = lot(10);
        // A fractional damage quantity throws before anything is written, so the default time
        // argument is never used.
        QVERIFY_THROWS_EXCEPTION(db::InputError, service().damage(key, {"1.5", "受潮", "张三", false}, {}));
        QCOMPARE(count("spps"), 0);
    }

    void removingAnIssueLineGivesNothingBack()
    {
        const qint64 key = lot(10);
        QVERIFY(service().issue(key, "4", details()).issued());
        const qint64 line = db::scalar(c(), "SELECT max(" + db::Dialect::rowKey() + ") FROM spck").toLongLong();
        // Removing the line leaves the lot at 6, because the issued quantity is not put back.
        QVERIFY(service().removeIssueLine(line).accepted());
        QCOMPARE(count("spck"), 0);
        QCOMPARE(left(key).value(0).toDouble(), 6.0);
        // A second removal of the same line finds nothing and is refused.
        QCOMPARE(service().removeIssueLine(line).refusal, QString("已经没有记录了！"));
    }

    // Issuing, damage and removing an issue line act on the row as the grid showed it: one another
    // workstation changed since, or used up and replaced by a new lot, is refused and nothing is
    // written.
    void aRowChangedSincePickedIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile"); // statements, ? standing for the picked row's key
        QTest::addColumn<QString>("refusal");
        const QString issuedElsewhere = "UPDATE sprk SET 商品数量 = 商品数量 - 1 WHERE rowid = ?";
        QTest::newRow("出库, as shown") << "issue" << "" << "";
        QTest::newRow("出库, issued from elsewhere") << "issue" << issuedElsewhere << db::rowChangedText();
        // The chosen lot is deleted, so the refusal is the missing-lot text rather than the
        // changed-row text.
        QTest::newRow("出库, used up elsewhere and a new lot came")
            << "issue"
            << "DELETE FROM sprk WHERE rowid = ?;"
               "INSERT INTO sprk (商品名称, 商品类型, 商品数量, 商品单位) VALUES ('草甘膦', '农药', 10, '瓶')"
            << MaterialsIssue::kMissingUnitOrQuantity;
        QTest::newRow("破损登记, as shown") << "damage" << "" << "";
        QTest::newRow("破损登记, issued from elsewhere") << "damage" << issuedElsewhere << db::rowChangedText();
        QTest::newRow("删除出库记录, as shown") << "remove" << "" << "";
        QTest::newRow("删除出库记录, changed elsewhere")
            << "remove" << "UPDATE spck SET 数量 = 数量 + 1 WHERE rowid = ?" << db::rowChangedText();
    }
    void aRowChangedSincePickedIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        // A second lot keeps another row in sprk, and issuing 1 first creates an spck line for the
        // remove cases to pick.
        const qint64 chosen = lot(10);
        lot(5);
        QVERIFY(service().issue(chosen, "1", details()).issued());
        const qint64 line = db::scalar(c(), "SELECT max(" + db::Dialect::rowKey() + ") FROM spck").toLongLong();
        // The picked row comes from the grid the action works from: the issues grid for remove,
        // the lots grid otherwise.
        const db::PickedRow picked = action == "remove" ? testing::shownRow(c(), service().issues({}), line)
                                                        : testing::shownRow(c(), service().lots({}), chosen);
        {
            // The other connection lives only inside this block, so it is closed before the action
            // runs. The statements are split on ';', and each one holding ? gets the picked row's
            // key.
            db::Connection elsewhere = m_set->openAnother();
            for (const QString& statement : meanwhile.split(';', Qt::SkipEmptyParts))
                db::execute(elsewhere, statement, statement.contains('?') ? QVariantList{picked.key} : QVariantList{});
        }
        // The text of all three tables: a refused action must leave it identical, and an accepted
        // one must change it.
        const auto state = [this]() -> QString {
            return testing::tableText(c(), "sprk") + testing::tableText(c(), "spck") + testing::tableText(c(), "spps");
        };
        const QString before = state();
        QString shown;
        if (action == "issue")
            shown = service().issue(picked, "2", details()).outcome.refusal;
        else if (action == "damage")
            shown = service().damage(picked, {"2", "受潮", "张三", false}, QDateTime(QDate(2026, 6, 15), QTime(10, 0))).message;
        else
            shown = service().removeIssueLine(picked).refusal;
        QCOMPARE(shown, refusal);
        if (refusal.isEmpty())
            QVERIFY(state() != before);
        else
            QCOMPARE(state(), before);
    }

    void queries()
    {
        // Only one lot exists at this point, so the UPDATE without WHERE just below changes only
        // that lot.
        lot(1, 1, "甲", "肥料");
        db::execute(c(), "UPDATE sprk SET 保质期至 = ?", {db::dateValue(QDate(2026, 5, 16))}); // 30 days before
        lot(1, 1, "乙", "种子");
        db::execute(c(), "UPDATE sprk SET 商品名称 = '玉米种', 保质期至 = ? WHERE 商品类型 = '种子'",
                    {db::dateValue(QDate(2026, 7, 15))}); // 30 days after
        lot(1, 1, "丙", "肥料");
        db::execute(c(), "UPDATE sprk SET 保质期至 = ? WHERE 供应商名称 = '丙'", {db::dateValue(QDate(2026, 7, 16))});
        // Counting from the pinned day, the lots 30 days before and 30 days after qualify but the
        // one 31 days after does not, giving 2.
        QCOMPARE(testing::selectionRows(c(), service().expiring(QDate(2026, 6, 15))).size(), 2);
        QCOMPARE(service().stockTypes(), (QStringList{"肥料", "种子"}));
        QCOMPARE(service().stockNames("种子"), QStringList{"玉米种"});
        // An empty filter part matches any value: a type alone finds the two lots of that type, a
        // name alone finds one, and a mismatched pair finds none.
        QCOMPARE(testing::selectionRows(c(), service().lots({"肥料", ""})).size(), 2);
        QCOMPARE(testing::selectionRows(c(), service().lots({"", "玉米种"})).size(), 1);
        QCOMPARE(testing::selectionRows(c(), service().lots({"种子", "复合肥"})).size(), 0);
        // The two lots of that type, each worth 1, give a total value of 2 in the status line.
        QCOMPARE(service().summarise({"肥料", ""}).statusLine, QString("共2条库存记录    合计价值：2元"));
    }

    // Eight workstations issue one unit at a time from one lot of 1,000: exactly 1,000 issues are
    // accepted in all, each with a number of its own, and the lot is gone, never negative.
    void concurrentIssuesNeverOverdraw()
    {
        const qint64 key = lot(1000, 1);
        constexpr int kProcesses = 8;
        constexpr int kAttempts = 150;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < kProcesses; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The arguments go in the order the helper reads them: account-set name, data folder,
            // lot key and attempt count. stderr is forwarded, while stdout is kept for the A and R
            // lines.
            process->start(ISSUE_HELPER, {m_set->name(), m_set->location().dataFolder, QString::number(key),
                                          QString::number(kAttempts)});
            processes.push_back(std::move(process));
        }
        int accepted = 0;
        int refused = 0;
        QSet<QString> numbers;
        for (auto& process : processes) {
            // Each process gets up to 240 seconds.
            QVERIFY2(process->waitForFinished(240000), "an issuing process did not finish in time");
            QCOMPARE(process->exitCode(), 0);
            const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            // The helper prints exactly one line per attempt, accepted or refused.
            QCOMPARE(lines.size(), kAttempts);
            for (const QString& line : lines) {
                if (line == "R") {
                    ++refused;
                    continue;
                }
                QVERIFY2(line.startsWith("A SPCK"), qPrintable(line));
                ++accepted;
                // Drops the leading "A " so only the issue number is kept.
                numbers.insert(line.mid(2));
            }
        }
        // 8 × 150 = 1200 attempts against 1000 units, so exactly 1000 are accepted and 200
        // refused.
        QCOMPARE(accepted, 1000);
        QCOMPARE(refused, kProcesses * kAttempts - 1000);
        QCOMPARE(numbers.size(), 1000);
        QCOMPARE(count("spck"), 1000);
        QCOMPARE(db::scalar(c(), "SELECT sum(数量) FROM spck").toDouble(), 1000.0);
        // Every unit has been issued and the lot row is gone, with no sprk row below zero.
        QCOMPARE(left(key), QVariantList{});
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM sprk WHERE 商品数量 < 0").toInt(), 0);
    }
};

QTEST_MAIN(TestMaterialsIssue)
#include "tst_materialsissue.moc"
