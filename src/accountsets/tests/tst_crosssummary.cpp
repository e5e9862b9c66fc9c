/*
 * Tests the summary that reads several account sets (branches) and builds eleven captioned tabs,
 * each with columns, rows and a totals line. Three scratch sets are created once for the whole
 * test case, and `init` empties the tables the tests use before each test, keeping only the seed
 * administrator with ID 1. Each test seeds some of the sets, calls `summarise` with the names it
 * selects, and reads tabs through `tab`, which finds a tab by the position of its caption in
 * `tabCaptions`. `rowsOf` turns a tab's rows into joined text so that whole tabs can be compared
 * as string lists.
 */
#include "accountsetrows.h"
#include "accountsets/crosssummary.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using accountsets::CrossSummary;
using accountsets::SummaryTab;

namespace {

// These are the tables the tests write to; `init` clears each of them in every branch.
const QStringList kUsedTables{"zgxx", "lg", "td", "zj", "cpzz", "sprk", "cprk", "spps", "psdj"};

// A tab's rows as "value|value|...": numbers in their shown form, dates as yyyy-MM-dd.
QStringList rowsOf(const SummaryTab& tab)
{
    QStringList rows;
    for (const QVariantList& row : tab.rows) {
        QStringList values;
        for (int i = 0; i < row.size(); ++i) {
            const QVariant& value = row.at(i);
            // NULL is tested first, so it prints as "NULL" and stays distinct from an empty text,
            // which `stockAddsUpEqualLots` relies on. Date columns are recognised by caption: any
            // caption ending in 时间, or 保质期至. Numbers go through `formatNumber`, so 6.5 and 210
            // compare as shown.
            if (value.isNull())
                values << "NULL";
            else if (tab.columns.at(i).endsWith("时间") || tab.columns.at(i) == "保质期至")
                values << db::readDate(value).toString("yyyy-MM-dd");
            else if (db::isNumeric(value))
                values << db::formatNumber(value.toDouble());
            else
                values << value.toString();
        }
        rows << values.join('|');
    }
    return rows;
}

// One branch's plot, leased in, and its ledger: rent paid and rent refunded, another income.
void addLeasedPlotAndLedger(const db::Connection& c)
{
    // Per branch this gives one leased plot of 10 with rent 500 per cycle, and a ledger with rent
    // 300, rent −500 and other income 100.
    db::execute(c,
                "INSERT INTO td (土地编号, 面积, 土地类型, 每生产周期租金) VALUES ('A1', 10, '租入地', 500)");
    db::execute(c, "INSERT INTO zj (类型, 金额, 时间) VALUES ('租金', 300, ?)",
                {db::dateValue(QDate(2026, 6, 1))});
    db::execute(c, "INSERT INTO zj (类型, 金额, 时间) VALUES ('租金', -500, ?)",
                {db::dateValue(QDate(2026, 6, 2))});
    db::execute(c, "INSERT INTO zj (类型, 金额, 时间) VALUES ('其它', 100, ?)",
                {db::dateValue(QDate(2026, 6, 3))});
}

} // namespace

class TestCrossSummary : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_a;
    std::unique_ptr<testing::ScratchAccountSet> m_b;
    std::unique_ptr<testing::ScratchAccountSet> m_c;

    // Built from m_a's location; the names passed to `summarise` decide which of the three sets
    // are read.
    CrossSummary summary() const { return CrossSummary(m_a->location()); }
    const SummaryTab& tab(const accountsets::Summary& summary, const QString& caption)
    {
        // A tab's index is its caption's index in `tabCaptions`, so the summary must hold every
        // tab; the assertion guards against a refused result with no tabs.
        const qsizetype at = CrossSummary::tabCaptions().indexOf(caption);
        Q_ASSERT(at >= 0 && at < summary.tabs.size());
        return summary.tabs.at(at);
    }

private slots:
    // The sets live for the whole test case; `init` resets their contents between tests instead.
    void initTestCase()
    {
        testing::pinEnvironment();
        m_a = std::make_unique<testing::ScratchAccountSet>();
        m_b = std::make_unique<testing::ScratchAccountSet>();
        m_c = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase()
    {
        m_c.reset();
        m_b.reset();
        m_a.reset();
    }
    // Each branch starts with its seed administrator only.
    void init()
    {
        // Keeping ID 1 leaves each branch with exactly one staff row, which is why one branch
        // totals 1 person.
        for (auto* set : {m_a.get(), m_b.get(), m_c.get()}) {
            for (const QString& table : kUsedTables)
                db::execute(set->connection(),
                            "DELETE FROM " + table + (table == "zgxx" ? " WHERE \"ID\" <> 1" : ""));
        }
    }

    void tabsAreTheElevenInTheirOrder()
    {
        QCOMPARE(
            CrossSummary::tabCaptions(),
            (QStringList{"人员信息", "临工信息", "土地信息", "生产资料库存信息", "产品库存信息", "资金信息",
                         "原始种植信息", "实际调查信息", "单株实际信息", "生产资料损耗", "产品损耗"}));
        // Seven of the eleven tabs have a totals line; the two stock tabs, funds' neighbours
        // excluded, and the two damage tabs do not.
        QStringList withTotals;
        for (const QString& caption : CrossSummary::tabCaptions()) {
            if (CrossSummary::hasTotals(caption))
                withTotals << caption;
        }
        QCOMPARE(withTotals, (QStringList{"人员信息", "临工信息", "土地信息", "资金信息", "原始种植信息",
                                          "实际调查信息", "单株实际信息"}));
    }

    // Two branches with identical rows both count; a type booked both ways counts on both sides.
    void landAndFundsAddUpEveryBranch_data()
    {
        QTest::addColumn<int>("branches");
        QTest::addColumn<QStringList>("land");
        QTest::addColumn<QString>("landTotals");
        QTest::addColumn<QStringList>("funds");
        QTest::addColumn<QString>("fundsTotals");
        QTest::addColumn<QString>("staffTotals");
        // One branch: land area 10 and rent expense 500 from its leased plot. Rent income has no
        // sum, so nothing appears before 元. Funds give income 300 + 100 = 400, expense −500 and
        // balance −100, while the 租金 row sums 300 − 500 = −200.
        QTest::newRow("one branch: its own totals")
            << 1 << QStringList{"租入地|10|500"}
            << "合计土地面积：10亩    合计租金支出：500元    合计租金收入：元"
            << QStringList{"其它|100", "租金|-200"}
            << "合计收入：400元    合计支出：-500元      资金结余：-100元"
            << "合计人数：1人";
        // Two identical branches double every sum: identical rows from different sets are added,
        // not collapsed.
        QTest::newRow("two identical branches")
            << 2 << QStringList{"租入地|20|1000"}
            << "合计土地面积：20亩    合计租金支出：1000元    合计租金收入：元"
            << QStringList{"其它|200", "租金|-400"}
            << "合计收入：800元    合计支出：-1000元      资金结余：-200元"
            << "合计人数：2人";
    }
    void landAndFundsAddUpEveryBranch()
    {
        QFETCH(int, branches);
        QFETCH(QStringList, land);
        QFETCH(QString, landTotals);
        QFETCH(QStringList, funds);
        QFETCH(QString, fundsTotals);
        QFETCH(QString, staffTotals);
        addLeasedPlotAndLedger(m_a->connection());
        addLeasedPlotAndLedger(m_b->connection());
        // The snapshot shows that summarising writes nothing to a branch it reads.
        const auto before = testing::accountSetRows(m_a->connection());

        const QStringList selected =
            branches == 1 ? QStringList{m_a->name()} : QStringList{m_a->name(), m_b->name()};
        const accountsets::Summary result = summary().summarise(selected);
        QVERIFY(result.outcome.accepted());
        QCOMPARE(result.tabs.size(), 11);
        QCOMPARE(tab(result, "土地信息").columns, (QStringList{"土地类型", "面积", "每生产周期租金"}));
        QCOMPARE(rowsOf(tab(result, "土地信息")), land);
        QCOMPARE(tab(result, "土地信息").totals, landTotals);
        QCOMPARE(tab(result, "资金信息").columns, (QStringList{"类型", "金额"}));
        QCOMPARE(rowsOf(tab(result, "资金信息")), funds);
        QCOMPARE(tab(result, "资金信息").totals, fundsTotals);
        QCOMPARE(tab(result, "人员信息").totals, staffTotals);
        QCOMPARE(tab(result, "临工信息").totals, QString("合计人数：0人"));
        // With no plantings, both planting sums are empty.
        QCOMPARE(tab(result, "原始种植信息").totals, QString("合计种植面积：亩       合计种植数量："));
        QCOMPARE(testing::accountSetRows(m_a->connection()), before);
    }

    void fundsOfEmptyLedgersShowEmptySumsAndAZeroBalance()
    {
        const accountsets::Summary result = summary().summarise({m_a->name(), m_b->name()});
        // Even with both sums empty, the balance prints as 0.
        QCOMPARE(tab(result, "资金信息").totals, QString("合计收入：元    合计支出：元      资金结余：0元"));
        QCOMPARE(tab(result, "土地信息").totals,
                 QString("合计土地面积：亩    合计租金支出：元    合计租金收入：元"));
    }

    // Staff are listed row by row, equal rows of two branches included, by type and then women
    // before men; temporary workers women before men.
    void staffAndTemporaryWorkersAreListedWhole()
    {
        // Branch b holds a row equal to one in branch a, and another row of a different type and
        // department.
        const QString staff = "INSERT INTO zgxx (姓名, 性别, 所属类型, 所属部门) VALUES (?, ?, ?, ?)";
        db::execute(m_a->connection(), staff, {"甲", "男", "正式职工", "生产部"});
        db::execute(m_a->connection(), staff, {"乙", "女", "正式职工", "生产部"});
        db::execute(m_b->connection(), staff, {"甲", "男", "正式职工", "生产部"});
        db::execute(m_b->connection(), staff, {"丙", "男", "临时职工", "办公室"});
        db::execute(m_a->connection(), "INSERT INTO lg (姓名, 性别, 年龄) VALUES ('王', '男', 40)");
        db::execute(m_b->connection(), "INSERT INTO lg (姓名, 性别, 年龄) VALUES ('王', '男', 40)");
        db::execute(m_b->connection(), "INSERT INTO lg (姓名, 性别, 年龄) VALUES ('李', '女', 30)");

        const accountsets::Summary result = summary().summarise({m_a->name(), m_b->name()});
        const SummaryTab& people = tab(result, "人员信息");
        QCOMPARE(people.columns,
                 (QStringList{"姓名", "性别", "出生年月", "所属类型", "所属部门", "职务", "职称", "学历"}));
        QStringList nameTypeSex;
        for (const QVariantList& row : people.rows)
            nameTypeSex << row.at(0).toString() + row.at(3).toString() + row.at(1).toString();
        // By pinyin: 临 lín, 在 zài, 正 zhèng; 女 nǚ after 男 nán, so women come first.
        QCOMPARE(nameTypeSex,
                 (QStringList{"丙临时职工男", "系统管理员在职正式职工男", "系统管理员在职正式职工男",
                              "乙正式职工女", "甲正式职工男", "甲正式职工男"}));
        // Six rows: the two seed administrators and the four inserted staff.
        QCOMPARE(people.totals, QString("合计人数：6人"));
        // The equal 王 rows from the two branches are both kept; the woman 李 comes first.
        QCOMPARE(rowsOf(tab(result, "临工信息")), (QStringList{"李|女|30", "王|男|40", "王|男|40"}));
        QCOMPARE(tab(result, "临工信息").totals, QString("合计人数：3人"));
    }

    // Plantings on plots, surveyed plots and surveyed single plants (area 0) are told apart; rows
    // equal in their grouping columns add up, across branches as within one.
    void plantingsAddUpByKind()
    {
        // 备注 tells the two kinds apart: 原始种植信息 marks original plantings, and the other rows are
        // surveys.
        const QString planting =
            "INSERT INTO cpzz (土地编号, 土地面积, 类型, 名称, 规格, 数量, 单位, 种植时间, 备注) "
            "VALUES (?, ?, '花卉', ?, '一级', ?, '株', ?, ?)";
        const QVariant spring = db::dateValue(QDate(2026, 3, 1));
        const QVariant autumn = db::dateValue(QDate(2026, 9, 1));
        // Original spring roses on A1, A2 and B1 group together across branches, giving area 2 +
        // 1.5 + 3 = 6.5 and count 100 + 50 + 60 = 210. B2 is planted in autumn, so it stays a
        // separate row; the totals come to 7.5 and 220.
        db::execute(m_a->connection(), planting, {"A1", 2, "玫瑰", 100, spring, "原始种植信息"});
        db::execute(m_a->connection(), planting, {"A2", 1.5, "玫瑰", 50, spring, "原始种植信息"});
        db::execute(m_b->connection(), planting, {"B1", 3, "玫瑰", 60, spring, "原始种植信息"});
        db::execute(m_b->connection(), planting, {"B2", 1, "玫瑰", 10, autumn, "原始种植信息"});
        // Surveyed plots A1 and B1 add up to area 5 and count 90 + 55 = 145. S1 and S2 have area
        // 0, so they go to the single-plant tab with a count of 2.
        db::execute(m_a->connection(), planting, {"A1", 2, "玫瑰", 90, spring, "实际信息"});
        db::execute(m_b->connection(), planting, {"B1", 3, "玫瑰", 55, spring, "实际信息"});
        db::execute(m_a->connection(), planting, {"S1", 0, "银杏", 1, spring, "实际信息"});
        db::execute(m_b->connection(), planting, {"S2", 0, "银杏", 1, spring, "实际信息"});
        // Neither on a plot nor a single plant: no area recorded.
        db::execute(m_b->connection(), planting, {"X1", QVariant(), "银杏", 9, spring, "实际信息"});

        const accountsets::Summary result = summary().summarise({m_a->name(), m_b->name()});
        const SummaryTab& original = tab(result, "原始种植信息");
        QCOMPARE(original.columns,
                 (QStringList{"土地面积", "类型", "名称", "规格", "数量", "单位", "种植时间", "采收时间"}));
        QCOMPARE(rowsOf(original), (QStringList{"6.5|花卉|玫瑰|一级|210|株|2026-03-01|NULL",
                                                "1|花卉|玫瑰|一级|10|株|2026-09-01|NULL"}));
        QCOMPARE(original.totals, QString("合计种植面积：7.5亩       合计种植数量：220"));
        QCOMPARE(rowsOf(tab(result, "实际调查信息")), QStringList{"5|花卉|玫瑰|一级|145|株|2026-03-01|NULL"});
        QCOMPARE(tab(result, "实际调查信息").totals, QString("合计调查面积：5亩       合计实际产量：145"));
        QCOMPARE(tab(result, "单株实际信息").columns,
                 (QStringList{"类型", "名称", "规格", "数量", "单位", "种植时间", "采收时间"}));
        QCOMPARE(rowsOf(tab(result, "单株实际信息")), QStringList{"花卉|银杏|一级|2|株|2026-03-01|NULL"});
        QCOMPARE(tab(result, "单株实际信息").totals, QString("合计实际产量：2"));
    }

    // Stock lots add up where every grouping column matches, a NULL remark included.
    void stockAddsUpEqualLots()
    {
        const QString material =
            "INSERT INTO sprk (商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 入库时间, 备注) "
            "VALUES ('肥料', '尿素', '50kg', ?, '袋', ?, ?)";
        const QVariant june = db::dateValue(QDate(2026, 6, 1));
        // Grouping includes the remark, so 10 and 5 with a NULL remark add up to 15. The lot with
        // an empty remark stays apart, and so does the lot dated June 2.
        db::execute(m_a->connection(), material, {10, june, QVariant()});
        db::execute(m_b->connection(), material, {5, june, QVariant()});
        db::execute(m_b->connection(), material, {1, june, ""});
        db::execute(m_b->connection(), material, {2, db::dateValue(QDate(2026, 6, 2)), QVariant()});
        const QString product = "INSERT INTO cprk (产品类型, 名称, 数量, 单位, 入库时间, 保质期至) "
                                "VALUES ('初级产品', '玫瑰', ?, '枝', ?, ?)";
        db::execute(m_a->connection(), product, {100, june, db::dateValue(QDate(2026, 7, 1))});
        db::execute(m_c->connection(), product, {20, june, db::dateValue(QDate(2026, 7, 1))});

        const accountsets::Summary result = summary().summarise({m_a->name(), m_b->name(), m_c->name()});
        QCOMPARE(rowsOf(tab(result, "生产资料库存信息")),
                 (QStringList{"肥料|尿素|50kg|15|袋|2026-06-01|NULL", "肥料|尿素|50kg|1|袋|2026-06-01|",
                              "肥料|尿素|50kg|2|袋|2026-06-02|NULL"}));
        // Product lots from branches a and c add up to 100 + 20 = 120; the columns never inserted
        // show NULL.
        QCOMPARE(rowsOf(tab(result, "产品库存信息")),
                 QStringList{"初级产品|玫瑰|NULL|120|枝|NULL|NULL|2026-06-01|2026-07-01"});
    }

    // The damage tabs show the account set selected last only.
    void damageShowsTheLastAccountSetOnly()
    {
        const QString damaged =
            "INSERT INTO spps (商品类型, 商品名称, 商品数量, 商品单位, 商品单价, 入库时间) "
            "VALUES ('肥料', ?, 3, '袋', 80, ?)";
        // Branch a's damaged 尿素 is left out because a is not the last set selected, while branch
        // c's two equal 钾肥 rows add up to 3 + 3 = 6.
        db::execute(m_a->connection(), damaged, {"尿素", db::dateValue(QDate(2026, 6, 1))});
        db::execute(m_c->connection(), damaged, {"钾肥", db::dateValue(QDate(2026, 6, 1))});
        db::execute(m_c->connection(), damaged, {"钾肥", db::dateValue(QDate(2026, 6, 1))});
        db::execute(m_a->connection(),
                    "INSERT INTO psdj (产品类型, 名称, 数量, 土地) VALUES ('初级产品', '玫瑰', 4, 'A1')");

        const accountsets::Summary result = summary().summarise({m_a->name(), m_c->name()});
        QCOMPARE(tab(result, "生产资料损耗").columns,
                 (QStringList{"商品类型", "商品名称", "商品数量", "商品单位", "商品单价", "商品规格",
                              "入库时间"}));
        QCOMPARE(rowsOf(tab(result, "生产资料损耗")), QStringList{"肥料|钾肥|6|袋|80|NULL|2026-06-01"});
        // Branch c has no product damage, so the tab is empty, even though branch a has some.
        QCOMPARE(tab(result, "产品损耗").rows.size(), 0);
        QCOMPARE(rowsOf(tab(result, "产品损耗")), QStringList());
        // Selecting branch a alone makes it the last set, so its product damage row appears.
        QCOMPARE(rowsOf(tab(summary().summarise({m_a->name()}), "产品损耗")),
                 QStringList{"初级产品|玫瑰|4|NULL|NULL|NULL|A1|NULL"});
    }

    void refusesNoneAndUnlistedNames()
    {
        // An empty selection is refused with its own message.
        QCOMPARE(summary().summarise({}).outcome.refusal, QString("请选择要汇总的帐套！"));
        // One unlisted name refuses the whole summary and yields no tabs, even though m_a is
        // valid, and the missing set is not created.
        const accountsets::Summary unlisted = summary().summarise({m_a->name(), "种植业_没有这个"});
        QCOMPARE(unlisted.outcome.refusal, QString("帐套种植业_没有这个不存在，请重新选择！"));
        QVERIFY(unlisted.tabs.isEmpty());
        QVERIFY(!summary().accountSets().contains("种植业_没有这个"));
    }
};

QTEST_MAIN(TestCrossSummary)
#include "tst_crosssummary.moc"
