/*
 * Tests Costs, the per-plot and all-land cost figures, against one scratch account set shared by
 * the whole class. Each test writes its own rows through CostFixture, asks Costs for a CostView
 * and compares its text fields. After every test, cleanup() empties the seven fixture tables, so
 * no test sees another's rows. Grid selections run with their own ORDER BY and are then sorted
 * here before comparison. Budgets are also tested for input checking and for keeping a single row
 * per plot.
 */
#include "costfixture.h"
#include "db/query.h"
#include "db/values.h"
#include "finance/costs.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using finance::Costs;
using finance::CostView;

namespace {

QString statusText(const std::optional<finance::BudgetStatus>& status)
{
    if (!status)
        return "<none>";
    return status->text + (status->red ? " red" : " black");
}

// This overload is for statuses the view always carries; it wraps them so both overloads share one
// format.
QString statusText(const finance::BudgetStatus& status)
{
    return statusText(std::optional(status));
}

} // namespace

class TestCosts : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // The connection is valid only between initTestCase, which creates m_set, and cleanupTestCase,
    // which resets it.
    db::Connection& c() { return m_set->connection(); }
    // The fixture holds nothing but the connection reference, so a fresh one per call costs
    // nothing.
    testing::CostFixture rows() { return {c()}; }

    // A grid's rows as "name=amount", sorted here: the backends collate Chinese differently.
    QStringList linesOf(const db::Selection& selection)
    {
        db::Query query(c(), selection.sql + " ORDER BY " + selection.orderBy);
        query.bindAll(selection.params).exec();
        QStringList lines;
        while (query.next())
            lines << db::readText(query.value(0)) + "=" + db::formatNumber(query.value(1).toDouble());
        lines.sort();
        return lines;
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // This runs after every test function and every data row, deleting from all seven tables the
    // fixture writes.
    void cleanup() { rows().clear(); }

    // The figures of a plot of 2 mu against its budget, counted from its planting time on.
    void workedExampleOfOnePlot()
    {
        // Labour counts only the two 除草 wages, 250 + 150 = 400. The 77 wage predates planting and
        // the 50 wage is on another plot. Materials are 200 + 100 + 300 seedlings = 600, leaving
        // out the 999 row. Against budgets of 500 each, labour has 100 left and materials
        // overspend by 100. Per mu, (400 + 600 + 500 rent) / 2 = 750 and (500 + 500) / 2 = 500, so
        // 250 over. Yield is 60 + 40 standing plus 50 harvested = 150, and 1500 / 150 gives the
        // product cost of 10.00.
        rows().workedExample();
        const CostView view = Costs(c()).plot("A1");

        QCOMPARE(view.area, QString("2"));
        QCOMPARE(view.landType, QString("租入地"));
        QCOMPARE(view.rent, QString("500"));
        QCOMPARE(view.landNote, QString("沙壤土"));
        QCOMPARE(view.productName, QString("月季"));
        QCOMPARE(view.plantingQuantity, QString("300株"));
        QCOMPARE(view.plantingDate, QString("2026/3/1"));
        QCOMPARE(view.harvestDate, QString("2026/9/30"));
        // The day count includes both ends, planting day and harvest day, which is the date
        // difference plus one.
        QCOMPARE(view.growthPeriod, QString("214天"));
        QCOMPARE(view.currentYield, QString("150株"));

        QCOMPARE(linesOf(view.labour), QStringList({"除草=400"}));
        QCOMPARE(linesOf(view.materials), QStringList({"农药=100", "复合肥=200", "月季=300"}));
        QCOMPARE(view.labourTotal, QString("400"));
        QCOMPARE(view.materialTotal, QString("600"));
        QCOMPARE(view.labourBudget, QString("500"));
        QCOMPARE(view.materialBudget, QString("500"));
        QCOMPARE(statusText(view.labourStatus), QString("还余100元 black"));
        QCOMPARE(statusText(view.materialStatus), QString("超支100元 red"));
        QCOMPARE(view.costPerMu, QString("750.00"));
        QCOMPARE(view.budgetPerMu, QString("500.00"));
        QCOMPARE(statusText(view.perMuStatus), QString("超支250元 red"));
        QCOMPARE(view.productCost, QString("10.00"));
        QCOMPARE(view.productCostUnit, QString("元/株"));
        QCOMPARE(view.statusText, QString("汇总的是当前选择土地成本！"));
    }

    // A new production cycle moves the planting time: only what came after it counts.
    void newCycleCountsFromItsPlantingTime()
    {
        rows().workedExample();
        // Moving the planting time later puts the 250 wage and the 复合肥 row before it. That leaves
        // wage 150 and materials of 100 and 300, and the same inclusive count gives 169 days.
        db::execute(c(), "UPDATE cpzz SET 种植时间 = ? WHERE 备注 = '原始种植信息'", {"2026-04-15 00:00:00"});
        const CostView view = Costs(c()).plot("A1");
        QCOMPARE(linesOf(view.labour), QStringList({"除草=150"}));
        QCOMPARE(linesOf(view.materials), QStringList({"农药=100", "月季=300"}));
        QCOMPARE(view.currentYield, QString("150株"));
        QCOMPARE(view.growthPeriod, QString("169天"));
    }

    // A single plant has no area: no cost per mu, "0" as its budget per mu and no status there;
    // without a budget row both statuses read the whole cost as overspent.
    void singlePlantWithoutBudget()
    {
        // With area 0 and no rent, the per-mu cost has no divisor and stays empty. Without a
        // budget row, each status reports the whole cost as overspent: 30 for labour and 80 for
        // seedlings.
        rows().land("P1", 0, "自营地", QVariant());
        rows().planting("P1", 0, "红枫", 1, "棵", 80, "2026-03-01 00:00:00", QVariant(), "原始种植信息");
        rows().wage("jsgz", "P1", "2026-03-01 00:00:00", "修剪", 30);
        const CostView view = Costs(c()).plot("P1");
        QCOMPARE(view.area, QString("0"));
        QCOMPARE(view.rent, QString());
        QCOMPARE(view.labourTotal, QString("30"));
        QCOMPARE(view.labourBudget, QString());
        QCOMPARE(view.materialBudget, QString());
        QCOMPARE(statusText(view.labourStatus), QString("超支30元 red"));
        QCOMPARE(statusText(view.materialStatus), QString("超支80元 red"));
        QCOMPARE(view.costPerMu, QString());
        QCOMPARE(view.budgetPerMu, QString("0"));
        QCOMPARE(statusText(view.perMuStatus), QString("<none>"));
        // Nothing standing or harvested: no product cost.
        QCOMPARE(view.currentYield, QString("0"));
        QCOMPARE(view.productCost, QString());
        QCOMPARE(view.productCostUnit, QString());
        // A null harvest time leaves nothing to count days to.
        QCOMPARE(view.growthPeriod, QString());
    }

    // Without its initial planting row a plot shows no plot fields and counts all it recorded.
    void plotWithoutPlantingCountsEverything()
    {
        // Z9 has no land or planting row, so there is no planting time to start from, and rows
        // dated at any time count.
        rows().wage("jjgz", "Z9", "2001-01-01 00:00:00", "挖坑", 12.5);
        rows().work("Z9", "2001-01-01 00:00:00", "石灰", 7);
        const CostView view = Costs(c()).plot("Z9");
        QCOMPARE(view.area, QString());
        QCOMPARE(view.productName, QString());
        QCOMPARE(view.labourTotal, QString("12.5"));
        QCOMPARE(view.materialTotal, QString("7"));
        QCOMPARE(view.costPerMu, QString());
    }

    // All planted land: every record ever made on a plot, rent of leased-in land only, budgets
    // summed; wages not tied to a plot stay out.
    void allPlantedLand()
    {
        // Area is 2 + 3 + 0 = 5, and only A1's leased rent of 500 counts; B2's 100 does not, since
        // B2 is 自营地. Labour is 400 + 77 + 60 = 537, now including the earlier-cycle wage but still
        // not the unplotted 50. Materials are 300 + 200 + 100 + 999 + 120 = 1719. Per mu, (537 +
        // 1719 + 500) / 5 = 551.20, against (500 + 500) / 5 = 200.00.
        rows().workedExample();
        rows().land("B2", 3, "自营地", 100);
        rows().planting("B2", 3, "红枫", 10, "棵", 120, "2026-05-01 00:00:00", QVariant(), "原始种植信息");
        rows().wage("jsgz", "B2", "2026-05-02 00:00:00", "浇水", 60);
        rows().land("P1", 0, "自营地", QVariant());
        rows().planting("P1", 0, "红枫", 1, "棵", QVariant(), "2026-05-01 00:00:00", QVariant(),
                        "原始种植信息");

        const CostView view = Costs(c()).allLand();
        QCOMPARE(view.identifier, QString("全部土地"));
        QCOMPARE(view.area, QString("土地总面积：5"));
        QCOMPARE(view.areaFigure, QString("5"));
        QCOMPARE(view.rent, QString("500"));
        QCOMPARE(view.landType, QString());
        QCOMPARE(view.currentYield, QString());
        QCOMPARE(linesOf(view.labour), QStringList({"浇水=137", "除草=400"}));
        QCOMPARE(view.labourTotal, QString("537"));
        QCOMPARE(view.materialTotal, QString("1719"));
        QCOMPARE(statusText(view.labourStatus), QString("超支37元 red"));
        QCOMPARE(statusText(view.materialStatus), QString("超支1219元 red"));
        QCOMPARE(view.costPerMu, QString("551.20"));
        QCOMPARE(view.budgetPerMu, QString("200.00"));
        QCOMPARE(statusText(view.perMuStatus), QString("超支351.2元 red"));
        QCOMPARE(view.statusText, QString("汇总的是全部土地成本！"));
    }

    // The total area counts in full, and a total of zero leaves the per-mu figures empty.
    void allLandArea_data()
    {
        QTest::addColumn<double>("area");
        QTest::addColumn<QString>("areaText");
        QTest::addColumn<QString>("perMu");
        QTest::addColumn<QString>("budgetPerMu");
        // 246913 / 123456.5 gives 2.00 and 1234.565 / 123456.5 gives 0.01. No land row is written,
        // so the area here comes from the planting row alone.
        QTest::newRow("six digits and a half") << 123456.5 << "土地总面积：123456.5"
                                               << "2.00"
                                               << "0.01";
        QTest::newRow("only single plants") << 0.0 << "土地总面积：0"
                                            << ""
                                            << "";
    }
    void allLandArea()
    {
        QFETCH(double, area);
        QFETCH(QString, areaText);
        QFETCH(QString, perMu);
        QFETCH(QString, budgetPerMu);
        rows().planting("W1", area, "松", 1, "棵", 246913, "2026-03-01 00:00:00", QVariant(), "原始种植信息");
        rows().budget("W1", 1234.565, 0);
        const CostView view = Costs(c()).allLand();
        QCOMPARE(view.area, areaText);
        QCOMPARE(view.costPerMu, perMu);
        QCOMPARE(view.budgetPerMu, budgetPerMu);
        // A per-mu status exists exactly when a per-mu cost is shown.
        QCOMPARE(view.perMuStatus.has_value(), !perMu.isEmpty());
    }

    void budgetsAreSetOncePerPlot()
    {
        Costs costs(c());
        // A blank field is stored as 0.
        QVERIFY(costs.setBudget("A1", "500", "").accepted());
        QCOMPARE(costs.budget("A1").labour, QString("500"));
        QCOMPARE(costs.budget("A1").material, QString("0"));
        // The second call replaces both values rather than adding a row, so the blank labour field
        // turns the earlier 500 into 0.
        QVERIFY(costs.setBudget("A1", "", "320.5").accepted());
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM ys WHERE 土地编号 = 'A1'").toInt(), 1);
        QCOMPARE(costs.budget("A1").labour, QString("0"));
        QCOMPARE(costs.budget("A1").material, QString("320.5"));
        // A plot with no budget row gives empty text, not 0.
        QCOMPARE(costs.budget("B2").labour, QString());

        const db::Outcome refused = costs.setBudget("A1", "1..2", "7");
        QCOMPARE(refused.refusal, QString("“人工成本预算”中的“1..2”不是有效的数字，请重新输入！"));
        // A refused input leaves the stored row untouched.
        QCOMPARE(costs.budget("A1").material, QString("320.5"));
    }

    void plantedPlotsInTheirOrder()
    {
        rows().planting("B2", 3, "红枫", 10, "棵", 120, "2026-05-01 00:00:00", QVariant(), "原始种植信息");
        rows().planting("A1", 2, "月季", 300, "株", 300, "2026-03-01 00:00:00", QVariant(), "原始种植信息");
        rows().planting("B2", 3, "红枫", 4, "棵", QVariant(), "2026-05-01 00:00:00", QVariant(), "实际信息");
        // Each plot appears once, even though B2 has a second, 实际信息 row, and B2 is listed before
        // A1.
        QCOMPARE(Costs(c()).plantedPlots(), QStringList({"B2", "A1"}));
        const db::Selection grid = Costs(c()).budgetPlots();
        db::Query query(c(), grid.sql + " ORDER BY " + grid.orderBy);
        query.exec();
        QStringList plots;
        while (query.next())
            plots << query.value(0).toString();
        // The budget grid's own ordering puts A1 before B2.
        QCOMPARE(plots, QStringList({"A1", "B2"}));
    }
};

QTEST_GUILESS_MAIN(TestCosts)
#include "tst_costs.moc"
