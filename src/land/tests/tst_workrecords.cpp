/*
 * Tests for WorkRecords against a scratch database: recording work that uses a material takes it
 * from a stock lot (sprk), writes an issue line (spck) and writes the work record (gzjd), and
 * removing the record reverses this. Small helpers insert lots and read whole tables back as
 * "a|b|c" text, so each test compares table contents directly. init() empties every table before
 * each test and each data row, so numbering starts again every time. The other tests cover the
 * repeat check, refusals that write nothing, rollback when the stock part fails, quoting,
 * deletion, the window's lists, and rows changed on another connection after they were picked.
 */
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/textwidth.h"
#include "db/values.h"
#include "land/workrecords.h"
#include "shownrow.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using land::WorkEntry;
using land::WorkRecords;

namespace {

// Every recording time is taken from this fixed morning or offset from it, so the expected issue
// numbers and dates in the tests stay fixed.
const QDateTime kMorning(QDate(2026, 6, 15), QTime(8, 30, 0));

// Builds an entry with a fixed plot, work, responsible person and state, and empty people and
// note. Only the quantity and the lot vary. The empty people count is stored as 0, as the first
// test shows.
WorkEntry entry(const QString& quantity = {}, std::optional<qint64> lot = {})
{
    return {"A1", "施肥", "", "张三", "未完成", "", quantity, lot};
}

} // namespace

// Lets WorkEntry be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(WorkEntry)

class TestWorkRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }
    // Builds a new WorkRecords over the shared connection on each call, so tests keep no
    // WorkRecords state between calls.
    WorkRecords records() { return WorkRecords(c()); }

    // Inserts one stock lot whose amount is quantity times price: 10 at 50 stores 500. Every lot
    // gets the same number. A null QVariant type stores a lot with no type.
    qint64 lot(double quantity, double price, const QString& name = "复合肥", const QString& unit = "袋",
               const QVariant& type = QString("肥料"))
    {
        db::execute(
            c(),
            "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品数量, 商品单位, 商品单价, 金额, 入库时间) "
            "VALUES ('SPRK202606011', ?, ?, ?, ?, ?, ?, ?)",
            {type, name, quantity, unit, price, quantity * price, db::dateValue(QDate(2026, 6, 1))});
        // The newest row key is the key of the lot just inserted. This depends on row keys growing
        // with each insert.
        return db::scalar(c(), "SELECT max(" + db::Dialect::rowKey() + ") FROM sprk").toLongLong();
    }
    // The rows of a table as "a|b|c" in the order stored; numbers in their shown form.
    QStringList rows(const QString& table, const QString& columns)
    {
        // Ordering by row key returns the rows in the order they were inserted.
        db::Query query(c(), "SELECT " + columns + " FROM " + table + " ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList result;
        while (query.next()) {
            QStringList values;
            // The column count comes from the commas, so the column list must not contain commas
            // inside expressions.
            for (int i = 0; i < columns.count(',') + 1; ++i) {
                const QVariant value = query.value(i);
                // Null shows as "-". Numbers get a trailing "#", so a stored 3 ("3#") cannot be
                // confused with the text "3". Dates are written in one fixed format.
                if (value.isNull())
                    values << "-";
                else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
                         value.typeId() == QMetaType::LongLong)
                    values << db::formatNumber(value.toDouble()) + "#";
                else if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
                    values << db::readDateTime(value).toString("yyyy-MM-dd hh:mm:ss");
                else
                    values << value.toString();
            }
            result << values.join('|');
        }
        return result;
    }
    QStringList workRows()
    {
        return rows("gzjd", "土地, 工作, 参加人数, 责任人, 状态, 生产资料, 数量, 单位, 单价, 金额, 备注");
    }
    QStringList lots()
    {
        return rows("sprk", "入库单号, 商品类型, 商品名称, 商品数量, 商品单位, 商品单价, 金额, 经办人, 备注");
    }
    QStringList issueLines()
    {
        return rows("spck", "出库单号, 商品类型, 商品名称, 数量, 单位, 经办人, 备注");
    }
    // Row key of the most recently inserted work record, used to pick it for removal.
    qint64 lastRecord()
    {
        return db::scalar(c(), "SELECT max(" + db::Dialect::rowKey() + ") FROM gzjd").toLongLong();
    }
    // The refusal of an action, or the message of the input error it threw.
    static QString refusalOf(const std::function<db::Outcome()>& action)
    {
        try {
            return action().refusal;
        } catch (const db::InputError& error) {
            return error.message();
        }
    }

private slots:
    void initTestCase()
    {
        // The environment is pinned before the scratch account set is opened. One set serves the
        // whole test case.
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Also clears cropdesk_numbers, so issue and lot numbers restart at 1 in each test, as the
        // expected "…1" numbers need.
        for (const char* table : {"gzjd", "sprk", "spck", "td", "tdfp", "lggz", "cpzz", "cropdesk_numbers"})
            db::execute(c(), QString("DELETE FROM ") + table);
    }

    // 3 of a lot of 10 at 50: the record costs 150, the lot keeps 7 worth 350, the issue line is
    // the responsible person's; the same record again that day is a repeat, the next day it is not.
    void usingAMaterialIssuesItFromItsLot()
    {
        // A lot of 10 at 50. Using 3 leaves 7 worth 350, and the record costs 3 × 50 = 150.
        const qint64 key = lot(10, 50);
        const db::Outcome first = records().record(entry("3", key), kMorning);
        QCOMPARE(first.refusal, QString());
        QCOMPARE(first.done, WorkRecords::kIssued);
        QCOMPARE(workRows(), QStringList{"A1|施肥|0#|张三|未完成|复合肥|3#|袋|50#|150#|"});
        QCOMPARE(db::readDateTime(db::scalar(c(), "SELECT 时间 FROM gzjd")), kMorning);
        QCOMPARE(lots(), QStringList{"SPRK202606011|肥料|复合肥|7#|袋|50#|350#|-|-"});
        QCOMPARE(issueLines(), QStringList{"SPCK202606151|肥料|复合肥|3#|袋|张三|用于地：A1"});
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 出库时间 FROM spck")), kMorning.date());

        // An hour later on the same day, the same entry is refused as a repeat and nothing changes
        // anywhere.
        QCOMPARE(records().record(entry("3", key), kMorning.addSecs(3600)).refusal, WorkRecords::kRepeat);
        QCOMPARE(workRows().size(), 1);
        QCOMPARE(issueLines().size(), 1);
        QCOMPARE(lots(), QStringList{"SPRK202606011|肥料|复合肥|7#|袋|50#|350#|-|-"});

        // The next day it is accepted, and the lot drops from 7 to 4, worth 4 × 50 = 200.
        QVERIFY(records().record(entry("3", key), kMorning.addDays(1)).accepted());
        QCOMPARE(lots(), QStringList{"SPRK202606011|肥料|复合肥|4#|袋|50#|200#|-|-"});
        // Using up the rest removes the lot.
        QVERIFY(records()
                    .record({"A1", "打药", "2", "张三", "已完成", "", "4", key}, kMorning.addDays(1))
                    .accepted());
        // Using the last 4 of 4 deletes the lot row rather than leaving it at zero. Three issue
        // lines now exist, one for each accepted use.
        QCOMPARE(lots(), QStringList{});
        QCOMPARE(issueLines().size(), 3);
    }

    // Without a material only the record is written, its material columns empty.
    void workWithoutMaterialWritesTheRecordAlone_data()
    {
        QTest::addColumn<QString>("quantity");
        // Both a plain and a decimal zero count as no material.
        QTest::newRow("0") << "0";
        QTest::newRow("0.0") << "0.0";
    }
    void workWithoutMaterialWritesTheRecordAlone()
    {
        QFETCH(QString, quantity);
        QVERIFY(!WorkRecords::usesMaterial(quantity));
        // A lot exists but must stay untouched, since no lot is chosen.
        lot(10, 50);
        QVERIFY(records()
                    .record({"（与土地无关）", "除草", "4", "", "已完成", "北坡", quantity, {}}, kMorning)
                    .accepted());
        // Material columns are null ("-"). The empty responsible person is stored as empty text,
        // not null.
        QCOMPARE(workRows(), QStringList{"（与土地无关）|除草|4#||已完成|-|-|-|-|-|北坡"});
        QCOMPARE(issueLines(), QStringList{});
        QCOMPARE(lots(), QStringList{"SPRK202606011|肥料|复合肥|10#|袋|50#|500#|-|-"});
    }

    void repeatCheck_data()
    {
        QTest::addColumn<WorkEntry>("second");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("refusal");
        const WorkEntry first{"A1", "施肥", "3", "张三", "未完成", "东头", "", {}};
        // Copies the first entry and replaces one QString member through a pointer to member. It
        // works only for QString members.
        auto changed = [first](auto member, const QString& value) {
            WorkEntry e = first;
            e.*member = value;
            return e;
        };
        QTest::newRow("same day, same entries") << first << kMorning.addSecs(7200) << WorkRecords::kRepeat;
        // The note is compared with surrounding blanks ignored.
        QTest::newRow("blanks around the note")
            << changed(&WorkEntry::note, " 东头 ") << kMorning << WorkRecords::kRepeat;
        // The responsible person is not part of the repeat check, so another person on the same
        // day still repeats.
        QTest::newRow("another responsible person still repeats")
            << changed(&WorkEntry::responsible, "李四") << kMorning << WorkRecords::kRepeat;
        QTest::newRow("next day") << first << kMorning.addDays(1) << QString();
        QTest::newRow("other plot") << changed(&WorkEntry::plot, "A2") << kMorning << QString();
        QTest::newRow("other work") << changed(&WorkEntry::work, "除草") << kMorning << QString();
        QTest::newRow("other count") << changed(&WorkEntry::people, "4") << kMorning << QString();
        QTest::newRow("other state") << changed(&WorkEntry::state, "已完成") << kMorning << QString();
        QTest::newRow("other note") << changed(&WorkEntry::note, "西头") << kMorning << QString();
    }
    void repeatCheck()
    {
        QFETCH(WorkEntry, second);
        QFETCH(QDateTime, at);
        QFETCH(QString, refusal);
        QVERIFY(records().record({"A1", "施肥", "3", "张三", "未完成", "东头", "", {}}, kMorning).accepted());
        QCOMPARE(records().record(second, at).refusal, refusal);
        // A refused second entry leaves one record, and an accepted one makes two.
        QCOMPARE(workRows().size(), refusal.isEmpty() ? 2 : 1);
    }

    // Refused input writes nothing anywhere; quotes are kept as typed.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<WorkEntry>("work");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("refusal");
        // Twenty-one copies of one character, one over the 20 allowed for the record's material
        // column.
        const QString nameOf21 = QString(21, QChar(0x80a5));
        // A lot of 0 only marks that a lot is chosen; the test swaps in the real key. std::nullopt
        // stays unchosen and is refused as not enough stock.
        QTest::newRow("two points") << entry("1.2.3", 0) << "复合肥"
                                    << "袋" << db::notANumberMessage("输入使用生产资料数量", "1.2.3");
        QTest::newRow("more than the lot") << entry("11", 0) << "复合肥"
                                           << "袋" << WorkRecords::kNotEnoughStock;
        QTest::newRow("no lot chosen") << entry("1", std::nullopt) << "复合肥"
                                       << "袋" << WorkRecords::kNotEnoughStock;
        QTest::newRow("material name too long for the record")
            << entry("1", 0) << nameOf21 << "袋" << db::textTooLongMessage("生产资料", 20, 21);
        // The unit has 5 characters against a limit of 4.
        QTest::newRow("unit too long for the record") << entry("1", 0) << "复合肥"
                                                      << "50公斤袋" << db::textTooLongMessage("单位", 4, 5);
        QTest::newRow("people not a whole number")
            << WorkEntry{"A1", "施肥", "2.5", "张三", "未完成", "", "1", 0} << "复合肥"
            << "袋" << QString("“参加人数”中的“2.5”不是整数，请重新输入！");
        QTest::newRow("responsible person too long")
            << WorkEntry{"A1", "施肥", "", "张三张三张三张三张三张", "未完成", "", "1", 0} << "复合肥"
            << "袋" << db::textTooLongMessage("责任人", 10, 11);
    }
    void refusalsWriteNothing()
    {
        QFETCH(WorkEntry, work);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        QFETCH(QString, refusal);
        // The lot carries this row's name and unit, so the length checks meet the record's
        // columns.
        const qint64 key = lot(10, 50, name, unit);
        if (work.lot)
            work.lot = key;
        // A snapshot taken before recording, to show the lot was not reduced.
        const QStringList before = lots();
        QCOMPARE(refusalOf([&] { return records().record(work, kMorning); }), refusal);
        QCOMPARE(workRows(), QStringList{});
        QCOMPARE(issueLines(), QStringList{});
        QCOMPARE(lots(), before);
    }

    // A failure while writing the issue line takes back the lot's reduction: no record, no issue.
    void aFailureInTheStockPartLeavesNothing()
    {
        const qint64 key = lot(10, 50);
        // With spck renamed away, writing the issue line fails with a DbError after the lot has
        // been reduced. This checks that the reduction is rolled back.
        db::execute(c(), "ALTER TABLE spck RENAME TO spck_away");
        bool failed = false;
        try {
            records().record(entry("3", key), kMorning);
        } catch (const db::DbError&) {
            failed = true;
        }
        // The table is renamed back before any assertion, so a failed check cannot leave the
        // schema broken for later tests.
        db::execute(c(), "ALTER TABLE spck_away RENAME TO spck");
        QVERIFY(failed);
        QCOMPARE(workRows(), QStringList{});
        QCOMPARE(issueLines(), QStringList{});
        QCOMPARE(lots(), QStringList{"SPRK202606011|肥料|复合肥|10#|袋|50#|500#|-|-"});
    }

    void quotesAreStoredLiterally()
    {
        // Quotes appear in the lot name, plot, responsible person and note. They must be stored as
        // typed, and deletion must still match the issue line.
        const qint64 key = lot(10, 50, "O'Brien\"肥", "袋");
        QVERIFY(records()
                    .record({"A'1", "施肥", "", "张'三", "未完成", "it's \"ok\"'; --", "1", key}, kMorning)
                    .accepted());
        QCOMPARE(workRows(),
                 QStringList{"A'1|施肥|0#|张'三|未完成|O'Brien\"肥|1#|袋|50#|50#|it's \"ok\"'; --"});
        QCOMPARE(issueLines(), QStringList{"SPCK202606151|肥料|O'Brien\"肥|1#|袋|张'三|用于地：A'1"});
        QVERIFY(records().remove(lastRecord(), kMorning.date()).accepted());
        QCOMPARE(issueLines(), QStringList{});
    }

    // Two identical uses on two days: deleting the second takes exactly its own issue line and
    // restocks exactly what it took, as a new lot.
    void deletingReturnsExactlyWhatTheRecordTook()
    {
        const qint64 key = lot(10, 50);
        QVERIFY(records().record(entry("3", key), kMorning).accepted());
        QVERIFY(records().record(entry("3", key), kMorning.addDays(1)).accepted());
        const qint64 second = lastRecord();
        // The two issue lines match in every shown column except their number. Deleting the second
        // record must remove only its own line.
        QCOMPARE(issueLines(), (QStringList{"SPCK202606151|肥料|复合肥|3#|袋|张三|用于地：A1",
                                            "SPCK202606152|肥料|复合肥|3#|袋|张三|用于地：A1"}));

        QCOMPARE(records().remove(second, QDate(2026, 6, 20)).refusal, QString());
        QCOMPARE(issueLines(), QStringList{"SPCK202606151|肥料|复合肥|3#|袋|张三|用于地：A1"});
        // The first lot is not restored. Instead, the 3 taken come back as a new lot at 50 (150),
        // with the responsible person as handler and the restock note.
        QCOMPARE(lots(), (QStringList{"SPRK202606011|肥料|复合肥|4#|袋|50#|200#|-|-",
                                      "SPRK202606012|肥料|复合肥|3#|袋|50#|150#|张三|误出库并重新入库商品"}));
        // The restocked lot is dated by the date passed to remove, not by the record's date.
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT 入库时间 FROM sprk WHERE 备注 = ?",
                                         {WorkRecords::kRestockNote})),
                 QDate(2026, 6, 20));
        QCOMPARE(workRows().size(), 1);
        // A record already removed, or no key at all, is refused as no record.
        QCOMPARE(records().remove(second, QDate(2026, 6, 20)).refusal, WorkRecords::kNoRecord);
        QCOMPARE(records().remove(std::nullopt, QDate(2026, 6, 20)).refusal, WorkRecords::kNoRecord);
    }

    // An issue line changed by hand can no longer be matched: the record still goes, the line
    // stays, and the record's own quantity and cost come back as a lot without a type.
    void aRecordWhoseIssueLineIsGoneIsStillDeleted()
    {
        const qint64 key = lot(10, 50);
        QVERIFY(records().record(entry("3", key), kMorning).accepted());
        // Changing the quantity by hand means the issue line no longer matches the record.
        db::execute(c(), "UPDATE spck SET 数量 = 2");
        const db::Outcome removed = records().remove(lastRecord(), QDate(2026, 6, 20));
        QCOMPARE(removed.refusal, QString());
        // The removal still succeeds but reports through done that the issue line was not found.
        // The line itself stays.
        QCOMPARE(removed.done, WorkRecords::kIssueLineGone);
        QCOMPARE(workRows(), QStringList{});
        QCOMPARE(issueLines().size(), 1);
        // The restocked lot keeps the record's name, unit, quantity and price, but has no type.
        QCOMPARE(lots(), (QStringList{"SPRK202606011|肥料|复合肥|7#|袋|50#|350#|-|-",
                                      "SPRK202606012|-|复合肥|3#|袋|50#|150#|张三|误出库并重新入库商品"}));

        const QStringList before = lots();
        // A record without material: removing it touches no lot and reports an empty done.
        QVERIFY(records().record({"A1", "除草", "", "", "未完成", "", "", {}}, kMorning).accepted());
        const db::Outcome plain = records().remove(lastRecord(), QDate(2026, 6, 20));
        QVERIFY(plain.accepted());
        QCOMPARE(plain.done, QString());
        QCOMPARE(workRows(), QStringList{});
        QCOMPARE(lots(), before);
    }

    // The lists and grids the window shows.
    void listsAndGrids()
    {
        // B2 appears twice. The expected plot list has each plot once, in first-inserted order,
        // after the entry for work not tied to land.
        db::execute(c(), "INSERT INTO td (土地编号) VALUES ('B2'), ('A1'), ('B2')");
        db::execute(
            c(), "INSERT INTO tdfp (土地编号, 姓名) VALUES ('A1', '王五'), ('B2', '赵六'), ('A1', '张三')");
        db::execute(c(), "INSERT INTO lggz (工作) VALUES ('施肥'), ('除草')");
        lot(5, 1, "种", "袋", "种子");
        lot(5, 1, "苗", "株", "苗木");
        // A lot with no type.
        lot(2, 1, "锄头", "把", QVariant());
        lot(8, 1, "复合肥", "袋", "肥料");
        QCOMPARE(records().plots(), (QStringList{"（与土地无关）", "B2", "A1"}));
        // Responsible people for A1 in insertion order. An unknown plot gives an empty list.
        QCOMPARE(records().responsible("A1"), (QStringList{"王五", "张三"}));
        QCOMPARE(records().responsible("C9"), QStringList{});
        QCOMPARE(records().workTypes(), (QStringList{"施肥", "除草"}));

        // Runs a Selection with its own ordering and parameters, as the grid would, and collects
        // one column with blanks trimmed.
        auto column = [this](const db::Selection& selection, const QString& name) {
            db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
            query.bindAll(selection.params).exec();
            QStringList values;
            while (query.next())
                values << query.value(name).toString().trimmed();
            return values;
        };
        // Only the fertilizer lot and the untyped lot are expected. The seed and seedling lots are
        // left out.
        QCOMPARE(column(records().stock(), "商品名称"), (QStringList{"复合肥", "锄头"}));

        // The three records are written out of time order (+60 s, +120 s, +0 s), so the expected
        // lists below test ordering rather than insertion order.
        QVERIFY(
            records().record({"B2", "除草", "", "", "未完成", "", "", {}}, kMorning.addSecs(60)).accepted());
        QVERIFY(
            records().record({"A1", "除草", "", "", "未完成", "", "", {}}, kMorning.addSecs(120)).accepted());
        QVERIFY(records().record({"B2", "施肥", "", "", "未完成", "", "", {}}, kMorning).accepted());
        // Unfiltered, the newest record comes first: A1 at +120, then B2 at +60, then B2 at +0.
        QCOMPARE(column(records().records(), "工作"), (QStringList{"除草", "除草", "施肥"}));
        // Filtered to B2, the expected order puts the earlier record first.
        QCOMPARE(column(records().records("B2"), "工作"), (QStringList{"施肥", "除草"}));
        QCOMPARE(column(records().records("B2"), "土地或单株编号"), (QStringList{"B2", "B2"}));
    }

    // Recording with a picked lot and deleting a picked record act on the rows as the grids showed
    // them: one another workstation changed since is refused with the change message, one it
    // deleted with the action's own, and nothing is written.
    void aRowChangedSincePickedIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("记录工作, as shown") << "record" << "" << "";
        QTest::newRow("记录工作, lot changed elsewhere")
            << "record" << "UPDATE sprk SET 商品数量 = 商品数量 - 1" << db::rowChangedText();
        // When the lot is deleted elsewhere, recording is refused as not enough stock rather than
        // as a changed row.
        QTest::newRow("记录工作, lot used up elsewhere") << "record" << "DELETE FROM sprk" << WorkRecords::kNotEnoughStock;
        QTest::newRow("删除工作记录, as shown") << "remove" << "" << "";
        QTest::newRow("删除工作记录, changed elsewhere")
            << "remove" << "UPDATE gzjd SET 状态 = '已完成'" << db::rowChangedText();
        QTest::newRow("删除工作记录, deleted elsewhere") << "remove" << "DELETE FROM gzjd" << WorkRecords::kNoRecord;
    }
    void aRowChangedSincePickedIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        const qint64 key = lot(10, 50);
        QVERIFY(records().record(entry("3", key), kMorning).accepted());
        // Captures the lot and the record as the grids would show them before the other
        // workstation acts.
        const db::PickedRow lotRow = testing::shownRow(c(), records().stock(), key);
        const db::PickedRow recordRow = testing::shownRow(c(), records().records(), lastRecord());
        if (!meanwhile.isEmpty()) {
            // A second connection stands in for another workstation. It goes out of scope before
            // the action runs.
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile);
        }
        const QStringList tables{"gzjd", "sprk", "spck"};
        // A text snapshot of all three tables, to prove a refusal writes nothing.
        const QString before = testing::tablesText(c(), tables);
        WorkEntry work = entry("2");
        work.lot = lotRow;
        // Recording is done a day later so that the repeat check cannot be what refuses it.
        const QString shown = action == "record" ? records().record(work, kMorning.addDays(1)).refusal
                                                 : records().remove(recordRow, kMorning.date()).refusal;
        QCOMPARE(shown, refusal);
        // An accepted action must leave the tables different from the snapshot.
        if (refusal.isEmpty())
            QVERIFY(testing::tablesText(c(), tables) != before);
        else
            QCOMPARE(testing::tablesText(c(), tables), before);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestWorkRecords)
#include "tst_workrecords.moc"
