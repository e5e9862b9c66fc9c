/*
 * Tests Planting: planting a plot from a stock lot, recording surveys with photos, and undoing,
 * merging, restarting or removing plantings, all against the sprk, spck, td and cpzz tables of a
 * scratch database. The helpers insert plots and lots with raw SQL and read tables back as "a|b|c"
 * strings. Most checks therefore compare whole tables before and after an action, to prove that a
 * refusal wrote nothing. A refusal comes either in Outcome::refusal or as a thrown db::InputError,
 * and refusalOf folds both into one string. One test runs two helper processes on the same account
 * set, and the last test changes picked rows through a second connection before acting on them.
 */
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "db/values.h"
#include "land/planting.h"
#include "shownrow.h"
#include "testbackend.h"

#include <QProcess>
#include <QtTest>

using namespace cropdesk;
using land::Planting;
using land::PlantingEntry;
using land::SurveyEntry;

namespace {

// Issue and lot numbers are built from the action's date, so plantings made at this time are
// issued as SPCK20260615 followed by a count.
const QDateTime kMorning(QDate(2026, 6, 15), QTime(8, 30, 0));
// The harvest has no time of day, so it reads back as 2026-09-01 00:00:00.
const QDate kHarvest(2026, 9, 1);

// The opening bytes of a JPEG file are all the service looks at; the windows decode the picture.
QByteArray jpegBytes(int size = 64)
{
    // The four leading bytes are followed by size − 4 filler bytes, so the array is exactly size
    // bytes long: jpegBytes(100) is 100 bytes.
    QByteArray bytes("\xFF\xD8\xFF\xE0", 4);
    bytes.append(size - 4, 'j');
    return bytes;
}

} // namespace

// Registers SurveyEntry so that it can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(SurveyEntry)

class TestPlanting : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }
    Planting planting() { return Planting(c()); }

    // Takes the largest row key in the table. The tests rely on keys growing with each insert, so
    // the row just added is the last one. An empty table gives a NULL that toLongLong turns into
    // 0.
    qint64 lastKey(const QString& table)
    {
        return db::scalar(c(), "SELECT max(" + db::Dialect::rowKey() + ") FROM " + table).toLongLong();
    }
    // The marker is stored in 备注. "单株编号" makes a single-plant plot, as gridsOfferWhatCanBePlanted
    // checks. The unit reappears in issue remarks, such as 用于地：一分场A1.
    qint64 plot(const QString& number, double area = 3, const QString& marker = "土地编号",
                const QString& type = "自营地", const QString& unit = "一分场")
    {
        db::execute(c(), "INSERT INTO td (土地编号, 面积, 土地类型, 所属单位, 备注) VALUES (?, ?, ?, ?, ?)",
                    {number, area, type, unit, marker});
        return lastKey("td");
    }
    // Every lot shares one number, supplier, name, spec and date, and 金额 is quantity × price: 25
    // at 2 is stored as 50.
    qint64 lot(double quantity, double price, const QString& type = "种子", const QString& unit = "斤")
    {
        db::execute(
            c(),
            "INSERT INTO sprk (入库单号, 供应商名称, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, "
            "商品单价, "
            "金额, 入库时间) VALUES ('SPRK202606011', '丰收种业', ?, '玉米种', '一级', ?, ?, ?, ?, ?)",
            {type, quantity, unit, price, quantity * price, db::dateValue(QDate(2026, 6, 1))});
        return lastKey("sprk");
    }
    // The quantity is passed as typed text, so the parsing of input is part of what plant is
    // tested on.
    PlantingEntry entry(qint64 plotKey, qint64 lotKey, const QString& quantity)
    {
        return {plotKey, lotKey, quantity, kHarvest, "张三"};
    }
    // The rows of a table as "a|b|c" in the order stored; numbers in their shown form, NULL as "-".
    QStringList rows(const QString& table, const QString& columns, const QString& where = {})
    {
        // Aggregate reads such as count(*) get no ORDER BY; every other read is ordered by row
        // key, which is the insert order.
        db::Query query(
            c(), "SELECT " + columns + " FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where) +
                     (columns.contains("count(") ? QString() : " ORDER BY " + db::Dialect::rowKey()));
        query.exec();
        QStringList result;
        while (query.next()) {
            QStringList values;
            // The number of values per row is the number of commas in columns plus one: three
            // names give three values.
            for (int i = 0; i < columns.count(',') + 1; ++i) {
                const QVariant value = query.value(i);
                // NULL reads as "-". Numbers go through db::formatNumber, so 15 reads as "15" and
                // 0.31 as "0.31". Date values, and any cpzz value that parses as a date-time, read
                // as "yyyy-MM-dd hh:mm:ss". cpzz text that does not parse is kept as it is,
                // trimmed.
                if (value.isNull())
                    values << "-";
                else if (db::isNumeric(value))
                    values << db::formatNumber(value.toDouble());
                else if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate ||
                         table == "cpzz")
                    values << (db::readDateTime(value).isValid()
                                   ? db::readDateTime(value).toString("yyyy-MM-dd hh:mm:ss")
                                   : value.toString().trimmed());
                else
                    values << value.toString().trimmed();
            }
            result << values.join('|');
        }
        return result;
    }
    QStringList lots()
    {
        return rows(
            "sprk",
            "入库单号, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 商品单价, 金额, 经办人, 备注");
    }
    QStringList issueLines()
    {
        return rows("spck", "出库单号, 商品类型, 商品名称, 数量, 单位, 经办人, 备注");
    }
    QStringList plantings()
    {
        return rows(
            "cpzz",
            "土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, 种植时间, 采收时间, 备注");
    }
    // Lots, then issue lines, then plantings. Two equal snapshots mean that an action left all
    // three tables alone.
    QStringList everything() { return lots() + issueLines() + plantings(); }
    // Returns an empty string for an accepted action, the Outcome's refusal for a refused one, and
    // the message of an InputError if the action throws.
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
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    void init()
    {
        // Runs before every test. Clearing cropdesk_numbers as well makes the numbers issued in
        // each test start from a fresh count.
        for (const char* table : {"sprk", "spck", "td", "cpzz", "cropdesk_numbers"})
            db::execute(c(), QString("DELETE FROM ") + table);
    }

    // 10 from a lot of 25 at 2: the planting costs 20, the lot keeps 15 worth 30 and the issue line
    // says where it went; 30 from the rest is refused untouched; the undo brings exactly 10 worth 20
    // back as a lot of its own, numbered under the day of the undo, and leaves the old one alone.
    void plantingIssuesFromTheLotAndUndoPutsItBack()
    {
        const qint64 a1 = plot("A1");
        const qint64 b2 = plot("B2");
        const qint64 seed = lot(25, 2);
        // 10 taken from a lot of 25 at 2 prices the planting at 10 × 2 = 20 and leaves 15 worth 30
        // in the lot. The issue line is numbered under the planting date.
        const db::Outcome planted = planting().plant(entry(a1, seed, "10"), kMorning);
        QCOMPARE(planted.refusal, QString());
        QCOMPARE(planted.done, Planting::kIssued);
        QCOMPARE(plantings(),
                 QStringList{"A1|一分场|3|种子|玉米种|一级|10|斤|20|2026-06-15 08:30:00|2026-09-01 "
                             "00:00:00|原始种植信息"});
        QCOMPARE(lots(), QStringList{"SPRK202606011|种子|玉米种|一级|15|斤|2|30|-|-"});
        QCOMPARE(issueLines(), QStringList{"SPCK202606151|种子|玉米种|10|斤|张三|用于地：一分场A1"});

        const QStringList before = everything();
        // 30 is more than the 15 that are left, so the second planting is refused and the snapshot
        // must not change.
        QCOMPARE(planting().plant(entry(b2, seed, "30"), kMorning).refusal, Planting::kNotEnoughStock);
        QCOMPARE(everything(), before);

        const qint64 row = lastKey("cpzz");
        // The undo is checked first and then done a day later by 李四. The new lot of 10 at 2 = 20
        // is numbered and dated under that day, 2026-06-16.
        QCOMPARE(planting().checkUndo(row).refusal, QString());
        QVERIFY(planting().restock(row, kMorning.date().addDays(1), "李四").accepted());
        QCOMPARE(plantings(), QStringList{});
        QCOMPARE(issueLines(), QStringList{});
        QCOMPARE(lots(),
                 (QStringList{"SPRK202606011|种子|玉米种|一级|15|斤|2|30|-|-",
                              "SPRK202606162|种子|玉米种|一级|10|斤|2|20|李四|误种植并重新入库商品"}));
        QCOMPARE(db::readDate(db::scalar(c(), "SELECT max(入库时间) FROM sprk")), QDate(2026, 6, 16));
        // The plot is free again.
        QVERIFY(planting().plant(entry(a1, seed, "5"), kMorning).accepted());
    }

    // Using up the lot prices the planting at the lot's own amount, whatever its unit price says.
    void plantingTheWholeLotTakesItsAmount()
    {
        // At 0.1 each, three units would be 0.3. Setting 金额 to 0.31 shows that taking the whole
        // lot carries its stored amount over, and that the emptied lot row is removed.
        const qint64 a1 = plot("A1");
        const qint64 seed = lot(3, 0.1);
        db::execute(c(), "UPDATE sprk SET 金额 = 0.31");
        QVERIFY(planting().plant(entry(a1, seed, "3"), kMorning).accepted());
        QCOMPARE(lots(), QStringList{});
        QCOMPARE(rows("cpzz", "数量, 金额"), QStringList{"3|0.31"});
        QCOMPARE(issueLines().size(), 1);
    }

    void plantingRefusals_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        // An empty string, "0" and "00" all count as a missing quantity. "." is not a number at
        // all and gets the invalid-number message instead.
        QTest::newRow("nothing typed") << ""
                                       << "" << Planting::kMissingQuantity;
        QTest::newRow("zero") << "0"
                              << "" << Planting::kMissingQuantity;
        QTest::newRow("zero written twice") << "00"
                                            << "" << Planting::kMissingQuantity;
        QTest::newRow("a lone point") << "."
                                      << ""
                                      << "“种植数量”中的“.”不是有效的数字，请重新输入！";
        QTest::newRow("planted under another unit") << "1"
                                                    << "planted" << Planting::kAlreadyPlanted;
        // When the plot is already planted and no lot is chosen, the already-planted refusal comes
        // first.
        QTest::newRow("planted, and no lot chosen") << "1"
                                                    << "planted, no lot" << Planting::kAlreadyPlanted;
        QTest::newRow("no lot chosen") << "1"
                                       << "no lot" << Planting::kNotEnoughStock;
        QTest::newRow("lot gone") << "1"
                                  << "lot gone" << Planting::kNotEnoughStock;
        // The six-character unit is over the four-character limit. Both counts appear in the
        // message.
        QTest::newRow("unit too long")
            << "1"
            << "long unit"
            << "“商品单位”最多只能输入4个字符，现在输入了6个字符，请修改后再保存！";
    }
    void plantingRefusals()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, situation);
        QFETCH(QString, message);
        const qint64 a1 = plot("A1");
        const qint64 seed =
            lot(25, 2, "苗木", situation == "long unit" ? QString("百株一捆装箱") : QString("株"));
        if (situation.startsWith("planted"))
            db::execute(
                c(), "INSERT INTO cpzz (土地编号, 所属单位, 备注) VALUES ('A1', '二分场', '原始种植信息')");
        if (situation == "lot gone")
            db::execute(c(), "DELETE FROM sprk");
        const QStringList before = everything();
        // Both situations ending in "no lot" pass std::nullopt as the lot; every other situation
        // passes the lot just inserted.
        const PlantingEntry typed{a1, situation.endsWith("no lot") ? std::nullopt : std::optional<qint64>(seed),
                                  quantity, kHarvest, "张三"};
        QCOMPARE(refusalOf([&] { return planting().plant(typed, kMorning); }), message);
        QCOMPARE(everything(), before);
    }

    // Leased-out land is not planted; seed and seedlings are the only lots offered.
    void gridsOfferWhatCanBePlanted()
    {
        plot("A1");
        // Z9 is 租出地 and must be left out. S1, with area 0 and a single-plant marker, must still be
        // offered.
        plot("Z9", 2, "土地编号", "租出地");
        plot("S1", 0, "单株编号");
        lot(5, 1, "种子");
        // Only the 种子 and 苗木 lots may be offered, not the 肥料 one, and they come in the selection's
        // own orderBy.
        lot(5, 1, "肥料");
        lot(9, 1, "苗木");
        auto column = [&](const db::Selection& selection, const QString& name) {
            db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
            query.bindAll(selection.params).exec();
            QStringList values;
            while (query.next())
                values << db::readText(query.value(name));
            return values;
        };
        QCOMPARE(column(planting().plots(), "土地编号"), (QStringList{"A1", "S1"}));
        QCOMPARE(column(planting().lots(), "商品类型"), (QStringList{"苗木", "种子"}));
        // The three plots were added as A1, Z9 and S1, so the last key minus 2 is A1 and the last
        // key is S1.
        QVERIFY(!planting().isSinglePlant(planting().plotMarker(lastKey("td") - 2)));
        QVERIFY(planting().isSinglePlant(planting().plotMarker(lastKey("td"))));
        QVERIFY(planting().isSinglePlantPlot("S1"));
        QVERIFY(!planting().isSinglePlantPlot("A1"));
    }

    // While the plot has a survey, none of the four undo and end-of-cycle actions touches anything;
    // on an empty list each says there is nothing left.
    void actualRowsBlockUndoAndEnd()
    {
        const qint64 a1 = plot("A1");
        const qint64 seed = lot(25, 2);
        QVERIFY(planting().plant(entry(a1, seed, "10"), kMorning).accepted());
        const qint64 row = lastKey("cpzz");
        // The survey adds an 实际信息 row to A1. After that, every action on the original row is
        // refused, and restartCycle gets its own message.
        QVERIFY(
            planting().recordSurvey({"A1", "玉米种", "9", "二级", "株", {}}, kMorning.addDays(3)).accepted());
        const QStringList before = everything();
        QCOMPARE(planting().checkUndo(row).refusal, Planting::kHasActual);
        QCOMPARE(planting().restock(row, kMorning.date(), "张三").refusal, Planting::kHasActual);
        QCOMPARE(planting().merge(row, seed, kMorning.date(), "张三").refusal, Planting::kHasActual);
        QCOMPARE(planting().removeCompletely(row).refusal, Planting::kHasActual);
        QCOMPARE(planting().restartCycle(row, kMorning).refusal, Planting::kHasActualNoRestart);
        // The last key is now the survey row itself, which cannot be undone.
        QCOMPARE(planting().checkUndo(lastKey("cpzz")).refusal, Planting::kCannotDeleteActual);
        QCOMPARE(everything(), before);

        db::execute(c(), "DELETE FROM cpzz");
        // After all cpzz rows are deleted, a null key gets kNoRecord, and so does the stale key of
        // the deleted planting in restartCycle.
        QCOMPARE(planting().checkUndo(std::nullopt).refusal, Planting::kNoRecord);
        QCOMPARE(planting().restock(std::nullopt, kMorning.date(), "张三").refusal, Planting::kNoRecord);
        QCOMPARE(planting().removeCompletely(std::nullopt).refusal, Planting::kNoRecord);
        QCOMPARE(planting().restartCycle(row, kMorning).refusal, Planting::kNoRecord);
    }

    // Merging adds exactly the planting back to the chosen lot; a chosen lot that is gone makes the
    // material a new lot instead of losing it.
    void mergeAddsToTheChosenLotOrMakesANewOne()
    {
        const qint64 a1 = plot("A1");
        const qint64 b2 = plot("B2");
        const qint64 seed = lot(25, 2);
        QVERIFY(planting().plant(entry(a1, seed, "10"), kMorning).accepted());
        // Merging the 10 back into the lot restores 25 worth 50 and deletes the issue line. The
        // Outcome's done text is empty here.
        const db::Outcome merged = planting().merge(lastKey("cpzz"), seed, kMorning.date(), "张三");
        QCOMPARE(merged.refusal, QString());
        QCOMPARE(merged.done, QString());
        QCOMPARE(lots(), QStringList{"SPRK202606011|种子|玉米种|一级|25|斤|2|50|-|-"});
        QCOMPARE(issueLines(), QStringList{});

        // B2 takes 4, leaving 21. Once every lot is deleted, the merge builds a new lot of 4 at 2
        // = 8, numbered under the merge date and handled by 张三.
        QVERIFY(planting().plant(entry(b2, seed, "4"), kMorning).accepted());
        db::execute(c(), "DELETE FROM sprk");
        QCOMPARE(planting().merge(lastKey("cpzz"), seed, kMorning.date(), "张三").done,
                 Planting::kMergedAsNewLot);
        QCOMPARE(lots(), QStringList{"SPRK202606151|种子|玉米种|一级|4|斤|2|8|张三|误种植并重新入库商品"});
        QCOMPARE(plantings(), QStringList{});
    }

    // The undo takes the planting's own issue line: an older line of an ended cycle on the same
    // plot and a line of another plot stay. Without its line nothing is put back or deleted.
    void undoTakesExactlyItsOwnIssueLine()
    {
        const qint64 a1 = plot("A1");
        const qint64 b2 = plot("B2");
        const qint64 seed = lot(100, 2);
        QVERIFY(planting().plant(entry(a1, seed, "10"), kMorning).accepted());
        // removeCompletely deletes the planting but keeps its issue line, which is why three lines
        // exist after three plantings.
        QVERIFY(planting().removeCompletely(lastKey("cpzz")).accepted());
        QVERIFY(planting().plant(entry(b2, seed, "10"), kMorning).accepted());
        QVERIFY(planting().plant(entry(a1, seed, "10"), kMorning.addDays(30)).accepted());
        QCOMPARE(issueLines().size(), 3);
        const QStringList oldLines = issueLines().mid(0, 2);
        // Only A1's second line goes. The new lot holds exactly that planting's 10.
        QVERIFY(planting().restock(lastKey("cpzz"), kMorning.date(), "张三").accepted());
        QCOMPARE(issueLines(), oldLines);
        QCOMPARE(rows("sprk", "商品数量", "备注 = '误种植并重新入库商品'"), QStringList{"10"});

        // B2's line vanished (deleted in the stock window): its undo is refused, nothing changes.
        db::execute(c(), "DELETE FROM spck WHERE 备注 = '用于地：一分场B2'");
        const QStringList before = everything();
        // After A1's undo, the last cpzz row is B2's planting. Its issue line has been deleted, so
        // the undo is refused.
        QCOMPARE(planting().restock(lastKey("cpzz"), kMorning.date(), "张三").refusal,
                 Planting::kIssueLineGone);
        QCOMPARE(everything(), before);
    }

    void endingAndRestartingACycle()
    {
        const qint64 a1 = plot("A1");
        QVERIFY(planting().plant(entry(a1, lot(25, 2), "10"), kMorning).accepted());
        const qint64 row = lastKey("cpzz");
        // 200 days after 2026-06-15 08:30 is 2027-01-01 08:30, which becomes the planting's new
        // 种植时间.
        QVERIFY(planting().restartCycle(row, kMorning.addDays(200)).accepted());
        QCOMPARE(rows("cpzz", "种植时间"), QStringList{"2027-01-01 08:30:00"});
        const QStringList stock = lots() + issueLines();
        // Removing the planting leaves the lots and issue lines exactly as they were before.
        QVERIFY(planting().removeCompletely(row).accepted());
        QCOMPARE(plantings(), QStringList{});
        QCOMPARE(lots() + issueLines(), stock);
    }

    void amendingTheGrid_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // or the refusal
        // A time with one-digit parts is padded. A bare date is stored at midnight. An empty
        // harvest is stored as NULL and reads "-".
        QTest::newRow("planted at, with time") << "种植时间"
                                               << "2026-05-02 7:05:09"
                                               << "2026-05-02 07:05:09";
        QTest::newRow("planted at, short date") << "种植时间"
                                                << "2026/5/2"
                                                << "2026-05-02 00:00:00";
        QTest::newRow("harvest") << "采收时间"
                                 << "2026/10/1"
                                 << "2026-10-01 00:00:00";
        QTest::newRow("harvest cleared") << "采收时间"
                                         << ""
                                         << "-";
        // The sample format in each message follows the column: a bare date for 采收时间 and a full
        // date-time for 种植时间.
        QTest::newRow("impossible day")
            << "采收时间"
            << "2026-02-30"
            << "“采收时间”中的“2026-02-30”不是有效的日期，请按“2026-06-15”的格式重新输入！";
        QTest::newRow("words")
            << "种植时间"
            << "昨天"
            << "“种植时间”中的“昨天”不是有效的日期，请按“2026-06-15 08:30:00”的格式重新输入！";
        QTest::newRow("the kind of row") << "备注"
                                         << "已补苗"
                                         << "“备注”不能在此修改！";
        QTest::newRow("bad time")
            << "种植时间"
            << "2026-05-02 25:00"
            << "“种植时间”中的“2026-05-02 25:00”不是有效的日期，请按“2026-06-15 08:30:00”的格式重新输入！";
    }
    void amendingTheGrid()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(planting().plant(entry(plot("A1"), lot(25, 2), "10"), kMorning).accepted());
        const QStringList before = rows("cpzz", column);
        const QString refusal = refusalOf([&] { return planting().amend(lastKey("cpzz"), column, typed); });
        // Every refusal in the data opens with “, so that mark tells a refusal from the text
        // expected in the column.
        if (stored.startsWith("“")) {
            QCOMPARE(refusal, stored);
            QCOMPARE(rows("cpzz", column), before);
        } else {
            QCOMPARE(refusal, QString());
            QCOMPARE(rows("cpzz", column), QStringList{stored});
        }
        // 数量 and 备注 are never amendable, whatever row is picked.
        QVERIFY(!Planting::isAmendable("数量"));
        QVERIFY(!Planting::isAmendable("备注"));
    }

    // A plot surveyed twice gets two actual rows, each copying the planting's dates and unit; a
    // single plant's second survey updates its one row, quantity kept, photo replaced.
    void surveysOfPlotsAndSinglePlants()
    {
        QVERIFY(planting().plant(entry(plot("A1"), lot(100, 2), "10"), kMorning).accepted());
        // S1 is a single-plant plot, planted with one 苗木 lot whose name is also 玉米种.
        QVERIFY(planting()
                    .plant(entry(plot("S1", 0, "单株编号"), lot(1, 500, "苗木", "株"), "1"), kMorning)
                    .accepted());
        QCOMPARE(planting().surveyPlots(), (QStringList{"A1", "S1"}));
        QCOMPARE(planting().surveyProducts("A1"), QStringList{"玉米种"});

        const QByteArray photo = jpegBytes();
        // Each A1 survey adds its own row. The rows take the unit and spec typed in the survey,
        // and the plot's unit, area, type and times from the planting. Survey times are +3 and +5
        // days: 06-18 and 06-20.
        QVERIFY(planting()
                    .recordSurvey({"A1", "玉米种", "9", "二级", "株", photo}, kMorning.addDays(3))
                    .accepted());
        QVERIFY(
            planting().recordSurvey({"A1", "玉米种", "8", "一级", "株", {}}, kMorning.addDays(5)).accepted());
        const QString actual = "备注 = '实际信息'";
        QCOMPARE(
            rows("cpzz",
                 "土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 调查时间, 种植时间, 采收时间",
                 actual),
            (QStringList{
                "A1|一分场|3|种子|玉米种|二级|9|株|2026-06-18 08:30:00|2026-06-15 08:30:00|2026-09-01 "
                "00:00:00",
                "A1|一分场|3|种子|玉米种|一级|8|株|2026-06-20 08:30:00|2026-06-15 08:30:00|2026-09-01 "
                "00:00:00"}));
        // The second-to-last row is the first A1 survey. Its photo keeps the survey time as
        // takenAt, while the survey without a photo has an empty one.
        const qint64 first = lastKey("cpzz") - 1;
        QCOMPARE(planting().photo(first).jpeg, photo);
        QCOMPARE(planting().photo(first).takenAt, kMorning.addDays(3));
        QVERIFY(planting().photo(lastKey("cpzz")).jpeg.isEmpty());

        QVERIFY(planting()
                    .recordSurvey({"S1", "玉米种", "1", "高1米", "株", {}}, kMorning.addDays(3))
                    .accepted());
        const QByteArray second = jpegBytes(100);
        // The second S1 survey keeps the quantity of 1 although 5 was typed. It replaces the spec,
        // unit, time (+9 days, 06-24) and photo in the same row.
        QVERIFY(planting()
                    .recordSurvey({"S1", "玉米种", "5", "高2米", "棵", second}, kMorning.addDays(9))
                    .accepted());
        QCOMPARE(rows("cpzz", "土地编号, 数量, 规格, 单位, 调查时间", actual + " AND 土地编号 = 'S1'"),
                 QStringList{"S1|1|高2米|棵|2026-06-24 08:30:00"});
        QCOMPARE(planting().photo(lastKey("cpzz")).jpeg, second);

        // The grid rows of one plot and product, by survey time; the photo column is never read.
        const db::Selection selection = planting().surveys("A1", "玉米种");
        QVERIFY(!selection.sql.contains("照片"));
        db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
        query.bindAll(selection.params).exec();
        QStringList specs;
        while (query.next())
            specs << db::readText(query.value("规格"));
        QCOMPARE(specs, (QStringList{"二级", "一级"}));

        // Deleting the same survey twice, or deleting with no key, is refused with
        // kNothingToDelete.
        QVERIFY(planting().removeSurvey(first).accepted());
        QCOMPARE(planting().removeSurvey(first).refusal, Planting::kNothingToDelete);
        QCOMPARE(planting().removeSurvey(std::nullopt).refusal, Planting::kNothingToDelete);
    }

    void surveyRefusals_data()
    {
        QTest::addColumn<SurveyEntry>("survey");
        QTest::addColumn<QString>("message");
        // A blank spec, a blank quantity of " " and a blank product all give the same
        // missing-survey message.
        QTest::newRow("no spec") << SurveyEntry{"A1", "玉米种", "9", "", "株", {}}
                                 << Planting::kMissingSurvey;
        QTest::newRow("no quantity") << SurveyEntry{"A1", "玉米种", " ", "一级", "株", {}}
                                     << Planting::kMissingSurvey;
        QTest::newRow("no product") << SurveyEntry{"A1", "", "9", "一级", "株", {}}
                                    << Planting::kMissingSurvey;
        QTest::newRow("not planted") << SurveyEntry{"B7", "玉米种", "9", "一级", "株", {}}
                                     << Planting::kNoRecord;
        // 1.5 fails because survey quantities must be whole numbers.
        QTest::newRow("part of a plant") << SurveyEntry{"A1", "玉米种", "1.5", "一级", "株", {}}
                                         << "“数量”中的“1.5”不是整数，请重新输入！";
        QTest::newRow("png") << SurveyEntry{"A1",   "玉米种", "9",
                                            "一级", "株",     QByteArray("\x89PNG\r\n\x1a\n", 8)}
                             << Planting::kNotJpeg;
        QTest::newRow("21 MB") << SurveyEntry{"A1", "玉米种", "9", "一级", "株", jpegBytes(21 * 1024 * 1024)}
                               << Planting::kPhotoTooLarge;
        QTest::newRow("unit too long") << SurveyEntry{"A1", "玉米种", "9", "一级", "株一二三四", {}}
                                       << "“单位”最多只能输入4个字符，现在输入了5个字符，请修改后再保存！";
        // A single plant holding two actual rows cannot say which one the survey means.
        QTest::newRow("single plant with two actual rows")
            << SurveyEntry{"S1", "玉米种", "1", "一级", "株", {}} << Planting::kSurveyConflict;
    }
    void surveyRefusals()
    {
        QFETCH(SurveyEntry, survey);
        QFETCH(QString, message);
        QVERIFY(planting().plant(entry(plot("A1"), lot(100, 2), "10"), kMorning).accepted());
        QVERIFY(planting().plant(entry(plot("S1", 0, "单株编号"), lot(1, 500), "1"), kMorning).accepted());
        // Two raw 实际信息 rows for S1 make the single-plant conflict. The other rows do not depend on
        // them.
        db::execute(
            c(), "INSERT INTO cpzz (土地编号, 名称, 土地面积, 备注) VALUES ('S1', '玉米种', 0, '实际信息'), "
                 "('S1', '玉米种', 0, '实际信息')");
        const QStringList before = plantings();
        QCOMPARE(refusalOf([&] { return planting().recordSurvey(survey, kMorning); }), message);
        QCOMPARE(plantings(), before);
        // The limit is inclusive: exactly kPhotoLimit bytes pass and one byte more is refused.
        QCOMPARE(Planting::photoRefusal(jpegBytes(Planting::kPhotoLimit)), QString());
        QCOMPARE(Planting::photoRefusal(jpegBytes(Planting::kPhotoLimit + 1)), Planting::kPhotoTooLarge);
        // A phone's photo is stored as it is.
        QCOMPARE(Planting::photoRefusal(jpegBytes(5 * 1024 * 1024)), QString());
    }

    // Two workstations take 10 each from the same lots of 15 at once, each planting on plots of its
    // own, or one of them issuing in the stock window: for every lot exactly one is refused, no lot
    // ever goes below zero, and neither waits for the other for ever.
    void twoWorkstationsTakingFromOneLot_data()
    {
        QTest::addColumn<bool>("secondIssues");
        QTest::newRow("two plantings") << false;
        QTest::newRow("a planting and an issue") << true;
    }
    void twoWorkstationsTakingFromOneLot()
    {
        QFETCH(bool, secondIssues);
        // Twelve lots of 15 at 2. Each side asks for 10, so only one of the two fits in each lot.
        constexpr int kLots = 12;
        QStringList pairs[2];
        QList<qint64> lotKeys;
        for (int i = 0; i < kLots; ++i) {
            const qint64 key = lot(15, 2);
            lotKeys << key;
            for (int side = 0; side < 2; ++side)
                pairs[side] << (side && secondIssues
                                    ? QString("issue:%1").arg(key)
                                    : QString("%1:%2")
                                          .arg(plot(QString("%1%2").arg(side ? "B" : "A").arg(i)))
                                          .arg(key));
        }
        QProcess workstations[2];
        for (int side = 0; side < 2; ++side) {
            workstations[side].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Both helpers are started before either is waited on, so their work overlaps. Each
            // gets the account set's name and data folder, followed by its pairs, and forwards its
            // errors to this test's output.
            workstations[side].start(PLANTING_HELPER,
                                     QStringList{m_set->name(), m_set->location().dataFolder} + pairs[side]);
        }
        int accepted = 0;
        int planted = 0;
        for (QProcess& workstation : workstations) {
            // The helper prints one line per pair: "A" when accepted and "R" when refused. The
            // four-minute limit turns a deadlock into a failure instead of a hang.
            QVERIFY2(workstation.waitForFinished(240000), "a planting workstation did not finish in time");
            QCOMPARE(workstation.exitCode(), 0);
            const QStringList lines =
                QString::fromUtf8(workstation.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), kLots);
            accepted += lines.count("A");
            // The first helper always plants. The second counts towards plantings only when it is
            // not issuing.
            planted += &workstation == &workstations[0] || !secondIssues ? lines.count("A") : 0;
            QCOMPARE(lines.count("A") + lines.count("R"), kLots);
        }
        // Exactly twelve acceptances across both sides means exactly one per lot. Each lot must
        // then hold 15 − 10 = 5 worth 10.
        QCOMPARE(accepted, kLots);
        for (const qint64 key : lotKeys)
            QCOMPARE(rows("sprk", "商品数量, 金额", db::Dialect::rowKey() + " = " + QString::number(key)),
                     QStringList{"5|10"});
        QCOMPARE(rows("cpzz", "count(*)"), QStringList{QString::number(planted)});
        if (!secondIssues)
            QCOMPARE(rows("cpzz", "count(*), sum(数量), sum(金额)"), QStringList{"12|120|240"});
        // A stock-window issue also writes an spck line, so there are twelve lines of 10 in both
        // cases.
        QCOMPARE(rows("spck", "count(*), sum(数量)"), QStringList{"12|120"});
    }

    // Planting, undoing, ending or restarting, amending and deleting a survey act on the rows as the
    // grids showed them: one another workstation changed since is refused with the change message,
    // one it deleted with the action's own, and nothing is written.
    void aRowChangedSincePickedIsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        // lotChanged lowers every lot by one unit. plantingChanged clears B2's harvest date.
        const QString lotChanged = "UPDATE sprk SET 商品数量 = 商品数量 - 1";
        const QString plantingChanged = "UPDATE cpzz SET 采收时间 = NULL WHERE 土地编号 = 'B2'";
        QTest::newRow("添加种植记录, as shown") << "plant" << "" << "";
        QTest::newRow("添加种植记录, plot changed elsewhere")
            << "plant" << "UPDATE td SET 面积 = 4 WHERE 土地编号 = 'A1'" << db::rowChangedText();
        QTest::newRow("添加种植记录, lot changed elsewhere") << "plant" << lotChanged << db::rowChangedText();
        // A lot that is gone is reported as short stock, not as a changed row.
        QTest::newRow("添加种植记录, lot used up elsewhere") << "plant" << "DELETE FROM sprk" << Planting::kNotEnoughStock;
        QTest::newRow("重新入库, as shown") << "restock" << "" << "";
        QTest::newRow("重新入库, changed elsewhere") << "restock" << plantingChanged << db::rowChangedText();
        QTest::newRow("重新入库, deleted elsewhere")
            << "restock" << "DELETE FROM cpzz WHERE 土地编号 = 'B2'" << Planting::kNoRecord;
        QTest::newRow("合并, as shown") << "merge" << "" << "";
        QTest::newRow("合并, planting changed elsewhere") << "merge" << plantingChanged << db::rowChangedText();
        QTest::newRow("合并, lot changed elsewhere") << "merge" << lotChanged << db::rowChangedText();
        QTest::newRow("彻底删除, as shown") << "removeCompletely" << "" << "";
        QTest::newRow("彻底删除, changed elsewhere") << "removeCompletely" << plantingChanged << db::rowChangedText();
        QTest::newRow("新生产周期, as shown") << "restart" << "" << "";
        QTest::newRow("新生产周期, changed elsewhere") << "restart" << plantingChanged << db::rowChangedText();
        QTest::newRow("修改采收时间, as shown") << "amend" << "" << "";
        QTest::newRow("修改采收时间, changed elsewhere") << "amend" << plantingChanged << db::rowChangedText();
        QTest::newRow("删除调查记录, as shown") << "removeSurvey" << "" << "";
        QTest::newRow("删除调查记录, changed elsewhere")
            << "removeSurvey" << "UPDATE cpzz SET 规格 = '三级' WHERE 备注 = '实际信息'" << db::rowChangedText();
        QTest::newRow("删除调查记录, deleted elsewhere")
            << "removeSurvey" << "DELETE FROM cpzz WHERE 备注 = '实际信息'" << Planting::kNothingToDelete;
    }
    void aRowChangedSincePickedIsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        // A1 stays free for planting. B2's planting is the row to act on, and C3's survey is the
        // survey row. The lot keeps 25 − 10 − 5 = 10, enough for the 3 planted here.
        const qint64 a1 = plot("A1");
        const qint64 b2 = plot("B2");
        const qint64 c3 = plot("C3");
        const qint64 seed = lot(25, 2);
        QVERIFY(planting().plant(entry(b2, seed, "10"), kMorning).accepted());
        const qint64 planted = lastKey("cpzz");
        QVERIFY(planting().plant(entry(c3, seed, "5"), kMorning).accepted());
        QVERIFY(planting().recordSurvey({"C3", "玉米种", "5", "二级", "株", {}}, kMorning.addDays(3)).accepted());
        const qint64 survey = lastKey("cpzz");

        // Each row is picked from its grid selection by key before anything else changes, and so
        // holds the values as shown at that moment.
        const db::PickedRow plotRow = testing::shownRow(c(), planting().plots(), a1);
        const db::PickedRow lotRow = testing::shownRow(c(), planting().lots(), seed);
        const db::PickedRow plantingRow = testing::shownRow(c(), planting().plantings(), planted);
        const db::PickedRow surveyRow = testing::shownRow(c(), planting().surveys(), survey);
        if (!meanwhile.isEmpty()) {
            // The change goes through a second connection, standing for another workstation.
            db::Connection elsewhere = m_set->openAnother();
            db::execute(elsewhere, meanwhile);
        }
        const QStringList tables{"td", "sprk", "spck", "cpzz"};
        const QString before = testing::tablesText(c(), tables);
        QString shown;
        if (action == "plant")
            shown = planting().plant({plotRow, lotRow, "3", kHarvest, "张三"}, kMorning).refusal;
        else if (action == "restock")
            shown = planting().restock(plantingRow, kMorning.date(), "张三").refusal;
        else if (action == "merge")
            shown = planting().merge(plantingRow, lotRow, kMorning.date(), "张三").refusal;
        else if (action == "removeCompletely")
            shown = planting().removeCompletely(plantingRow).refusal;
        else if (action == "restart")
            shown = planting().restartCycle(plantingRow, kMorning.addDays(1)).refusal;
        else if (action == "amend")
            shown = planting().amend(plantingRow, "采收时间", "2026-10-01").refusal;
        else
            shown = planting().removeSurvey(surveyRow).refusal;
        QCOMPARE(shown, refusal);
        // An accepted action must change at least one of the four tables; a refused one must leave
        // all four exactly as they were.
        if (refusal.isEmpty())
            QVERIFY(testing::tablesText(c(), tables) != before);
        else
            QCOMPARE(testing::tablesText(c(), tables), before);
    }
};

QTEST_MAIN(TestPlanting)
#include "tst_planting.moc"
