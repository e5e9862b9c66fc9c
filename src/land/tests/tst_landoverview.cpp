/*
 * Tests LandOverview against a scratch database: the helpers fill the td, tdfp, cpzz, txsz and
 * gzjd tables with raw SQL, and each test then builds a fresh LandOverview on the one shared
 * connection to check paging, page titles and the text lines of a plot's profile. One
 * ScratchAccountSet lives for the whole run. cleanup empties the five tables after every test, so
 * no rows carry over into the next. The profile checks compare whole lists exactly, so every
 * literal pins wording, order, blank lines and number formatting.
 */
#include "db/query.h"
#include "db/values.h"
#include "land/landoverview.h"
#include "testbackend.h"

#include <QtTest>

using namespace cropdesk;
using land::LandOverview;
using land::PlotButton;

class TestLandOverview : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }
    // Each call builds a new LandOverview on the same connection, so a check made after an insert
    // works with a new object.
    LandOverview overview() { return LandOverview(c()); }

    // The area defaults to an invalid QVariant, so a plot can be added with no area at all.
    void addPlot(const QString& plot, QVariant area = {}, const QString& soil = {}, const QString& type = {})
    {
        db::execute(c(), "INSERT INTO td (土地编号, 面积, 土壤性质, 土地类型) VALUES (?, ?, ?, ?)",
                    {plot, area, soil, type});
    }
    // The kind is stored in 备注. An "原始种植信息" row takes `at` as 种植时间 and an invalid time as 调查时间.
    // Any other kind gets the reverse, so each row carries only one of the two times.
    void plant(const QString& plot, const QString& kind, double quantity, const QDateTime& at,
               const QString& name = "月季")
    {
        const bool initial = kind == "原始种植信息";
        db::execute(c(),
                    "INSERT INTO cpzz (土地编号, 类型, 名称, 规格, 数量, 单位, 种植时间, 调查时间, 备注) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {plot, "苗木", name, "一年生", quantity, "株",
                     db::dateTimeValue(initial ? at : QDateTime()),
                     db::dateTimeValue(initial ? QDateTime() : at), kind});
    }
    // Every row is recorded as 施肥 work. The material may be a null QVariant, for work that used
    // none.
    void work(const QString& plot, const QDateTime& at, const QVariant& material, double quantity,
              const QString& unit)
    {
        db::execute(c(),
                    "INSERT INTO gzjd (土地, 时间, 工作, 生产资料, 数量, 单位) VALUES (?, ?, ?, ?, ?, ?)",
                    {plot, db::dateTimeValue(at), "施肥", material, quantity, unit});
    }
    // The lines of one section of a profile, from its heading to the next empty line before a heading.
    static QStringList section(const QStringList& profile, const QString& heading, int length)
    {
        // Finds the first line equal to the heading and takes a fixed count of lines from there.
        // mid stops at the end of the list, so a short profile yields fewer lines. A missing
        // heading yields an empty list, which is what the survival rows expect when there is no
        // section.
        const qsizetype at = profile.indexOf(heading);
        return at < 0 ? QStringList() : profile.mid(at, length);
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    // Drops the scratch set once, after the last test.
    void cleanupTestCase() { m_set.reset(); }
    void cleanup()
    {
        // Runs after every test and deletes the rows of all five tables, keeping the tables
        // themselves.
        for (const char* table : {"td", "tdfp", "cpzz", "txsz", "gzjd"})
            db::execute(c(), QString("DELETE FROM ") + table);
    }

    // Pages are counted from zero, so the title names page+1. For example, 9 becomes 第十页 with no
    // leading 一, while 109 becomes 110 and reads 一百一十 with it. An empty tens place takes 零, as 104
    // gives 一百零五. 20000 gives 二万零一.
    void pageTitlesCountInChinese_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("first") << 0 << "第一页";
        QTest::newRow("tenth") << 9 << "第十页";
        QTest::newRow("fifteenth") << 14 << "第十五页";
        QTest::newRow("sixteenth") << 15 << "第十六页";
        QTest::newRow("twentieth") << 19 << "第二十页";
        QTest::newRow("hundredth") << 99 << "第一百页";
        QTest::newRow("105th") << 104 << "第一百零五页";
        QTest::newRow("110th") << 109 << "第一百一十页";
        QTest::newRow("715th") << 714 << "第七百一十五页";
        QTest::newRow("1010th") << 1009 << "第一千零一十页";
        QTest::newRow("20001st") << 20000 << "第二万零一页";
    }
    void pageTitlesCountInChinese()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        QCOMPARE(LandOverview::pageTitle(page), title);
    }

    // Seventy to a page in sorted order, each identifier once, every one reachable.
    void pagesHoldEveryPlotInOrder()
    {
        // The identifiers are zero-padded to two digits, so string order matches numeric order:
        // P09 sorts before P10.
        QStringList expected;
        for (int i = 1; i <= 75; ++i)
            expected << QString("P%1").arg(i, 2, 10, QChar('0'));
        // Entered out of order and one twice; a blank identifier gets no button.
        for (int i = 74; i >= 0; --i)
            addPlot(expected.at(i));
        // The duplicate P10, the empty identifier and the row with no identifier at all must leave
        // plotCount at 75.
        addPlot("P10");
        addPlot("");
        db::execute(c(), "INSERT INTO td (面积) VALUES (1)");
        // P02 has only an original planting and P71 has only surveys. Both must get a true flag,
        // while plots with no cpzz rows get false.
        plant("P02", "原始种植信息", 10, QDateTime(QDate(2016, 5, 1), QTime(8, 0)));
        plant("P71", "实际信息", 5, QDateTime(QDate(2016, 6, 1), QTime(8, 0)));
        plant("P71", "实际信息", 2, QDateTime(QDate(2016, 7, 1), QTime(8, 0)));

        QCOMPARE(overview().plotCount(), 75);
        // 75 plots at seventy per page need two pages, while exactly 70 need one. 0 still reports
        // one page, so an empty overview has a page to show.
        QCOMPARE(LandOverview::pageCount(75), 2);
        QCOMPARE(LandOverview::pageCount(70), 1);
        QCOMPARE(LandOverview::pageCount(0), 1);

        QList<PlotButton> first = overview().page(0);
        QCOMPARE(first.size(), 70);
        QStringList plots;
        for (const PlotButton& button : first)
            plots << button.plot;
        QCOMPARE(plots, expected.mid(0, 70));
        QCOMPARE(first.at(1), (PlotButton{"P02", true}));
        QCOMPARE(first.at(2), (PlotButton{"P03", false}));

        // The 75 − 70 = 5 plots that are left fill the second page. Asking for a page past the
        // last one yields an empty list.
        const QList<PlotButton> second = overview().page(1);
        QCOMPARE(second, (QList<PlotButton>{
                             {"P71", true}, {"P72", false}, {"P73", false}, {"P74", false}, {"P75", false}}));
        QCOMPARE(overview().page(2), QList<PlotButton>());

        // pageOf is the sorted index divided by seventy. P70 is at index 69, giving page 0, and
        // P71 is at index 70, giving page 1. The surrounding spaces in " P71 " are ignored. An
        // unknown or empty identifier gives -1.
        QCOMPARE(overview().pageOf("P70"), 0);
        QCOMPARE(overview().pageOf(" P71 "), 1);
        QCOMPARE(overview().pageOf("P04"), 0);
        QCOMPARE(overview().pageOf("P76"), -1);
        QCOMPARE(overview().pageOf(""), -1);
    }

    // The whole profile of a plot whose identifier holds a quote: plot, person, planting, survey,
    // survival, reminders and materials since planting.
    void profileOfAPlot()
    {
        const QString plot = "A'1";
        const QDateTime planted(QDate(2016, 5, 1), QTime(8, 0));
        addPlot(plot, 12.5, "沙壤土", "自营地");
        // A1 has its own person, survey, reminder and work rows; none of them may appear in A'1's
        // profile.
        addPlot("A1", 3, "黏土", "租入地");
        db::execute(c(), "INSERT INTO tdfp (土地编号, 姓名) VALUES (?, ?), (?, ?)",
                    {"A1", "李四", plot, "张三"});
        // 100 planted and surveys of 60 and 30 give 90 alive, 10 dead and a rate of 90/100 =
        // 90.00%. The midnight survey is shown as a bare date, while the 9:15 one keeps its time.
        plant(plot, "原始种植信息", 100, planted);
        plant(plot, "实际信息", 60, QDateTime(QDate(2016, 6, 1), QTime(0, 0)));
        plant(plot, "实际信息", 30, QDateTime(QDate(2016, 7, 1), QTime(9, 15)), "月季A");
        plant("A1", "实际信息", 500, QDateTime(QDate(2016, 7, 1), QTime(9, 15)));
        // Empty year, month, day, hour or minute fields are left out of a reminder's heading. A
        // full date reads 2016年05月03日, a day alone reads 15日, and a time alone reads 07时30分.
        db::execute(
            c(),
            "INSERT INTO txsz (土地编号, 维护类型, 年, 月, 日, 时, 分, 内容, 提醒类型, 提醒方式) VALUES "
            "(?, '浇灌', '2016', '05', '03', '', '', '浇透水', '按日期', '仅一次'), "
            "(?, '施肥', '', '', '15', '', '', '追肥', '按日期', '每月一次'), "
            "(?, '修剪', '', '', '', '07', '30', '剪枝', '按时间', '每天'), "
            "('A1', '除草', '', '06', '01', '', '', '锄草', '按日期', '每年一次')",
            {plot, plot, plot});
        // Only work from the planting time onward counts. The 7 kg from the day before is left
        // out, and 10 + 5.5 gives 尿素15.5kg. The row with a null material and zero quantity adds no
        // line.
        work(plot, planted.addDays(-1), "尿素", 7, "kg");
        work(plot, planted, "尿素", 10, "kg");
        work(plot, planted.addDays(3), "尿素", 5.5, "kg");
        work(plot, planted.addDays(4), "多菌灵", 2, "瓶");
        work(plot, planted.addDays(5), QVariant(), 0, "");
        work("A1", planted.addDays(5), "尿素", 100, "kg");

        QCOMPARE(overview().profile(plot), (QStringList{"土地信息",
                                                        "-----------------------",
                                                        "编号：A'1",
                                                        "面积：12.5",
                                                        "说明：沙壤土",
                                                        "类型：自营地",
                                                        "每生产周期租金：",
                                                        "负责人：张三",
                                                        "",
                                                        "原始种植信息",
                                                        "-----------------------",
                                                        "类型：苗木",
                                                        "产品：月季",
                                                        "规格：一年生",
                                                        "数量：100株",
                                                        "种植时间：2016/5/1 08:00:00",
                                                        "",
                                                        "实际产量信息",
                                                        "",
                                                        "-----------------------",
                                                        "产品：月季",
                                                        "规格：一年生",
                                                        "数量：60株",
                                                        "调查时间：2016/6/1",
                                                        "",
                                                        "产品：月季A",
                                                        "规格：一年生",
                                                        "数量：30株",
                                                        "调查时间：2016/7/1 09:15:00",
                                                        "",
                                                        "",
                                                        "产品成活率",
                                                        "",
                                                        "-----------------------",
                                                        "成活：90株",
                                                        "死亡：10株",
                                                        "成活率：90.00%",
                                                        "",
                                                        "日常维护提醒",
                                                        "-----------------------",
                                                        "2016年05月03日：",
                                                        "维护类型：浇灌",
                                                        "内容：浇透水",
                                                        "提醒类型：按日期",
                                                        "提醒方式：仅一次",
                                                        "",
                                                        "15日：",
                                                        "维护类型：施肥",
                                                        "内容：追肥",
                                                        "提醒类型：按日期",
                                                        "提醒方式：每月一次",
                                                        "",
                                                        "07时30分：",
                                                        "维护类型：修剪",
                                                        "内容：剪枝",
                                                        "提醒类型：按时间",
                                                        "提醒方式：每天",
                                                        "",
                                                        "",
                                                        "使用物资情况",
                                                        "-----------------------",
                                                        "多菌灵2瓶",
                                                        "尿素15.5kg"}));
    }

    // Each case plants 100. The section appears only when the surveys sum to less than that. A sum
    // of 100 (70 + 30), or 120, shows none.
    void survivalShowsOnlyWhenSomeDied_data()
    {
        QTest::addColumn<QList<double>>("surveyed");
        QTest::addColumn<QStringList>("survival"); // empty: no section
        QTest::newRow("some died") << QList<double>{60, 30}
                                   << QStringList{"产品成活率", "",           "-----------------------",
                                                  "成活：90株", "死亡：10株", "成活率：90.00%"};
        QTest::newRow("a third survived")
            << QList<double>{33.5}
            << QStringList{"产品成活率",    "", "-----------------------", "成活：33.5株", "死亡：66.5株",
                           "成活率：33.50%"};
        // With no survey rows, the alive figure is blank rather than 0, while the dead count is
        // the whole 100 and the rate is 0.00%.
        QTest::newRow("none surveyed")
            << QList<double>{}
            << QStringList{"产品成活率",   "", "-----------------------", "成活：株", "死亡：100株",
                           "成活率：0.00%"};
        QTest::newRow("all survived") << QList<double>{70, 30} << QStringList();
        QTest::newRow("more than planted") << QList<double>{120} << QStringList();
    }
    void survivalShowsOnlyWhenSomeDied()
    {
        QFETCH(QList<double>, surveyed);
        QFETCH(QStringList, survival);
        addPlot("B1");
        // All the survey rows share one survey time, so only their sum matters.
        plant("B1", "原始种植信息", 100, QDateTime(QDate(2016, 5, 1), QTime(8, 0)));
        for (double quantity : surveyed)
            plant("B1", "实际信息", quantity, QDateTime(QDate(2016, 6, 1), QTime(8, 0)));
        QCOMPARE(section(overview().profile("B1"), "产品成活率", 6), survival);
    }

    // Never planted: empty planting fields, no survival, and every material the plot's work used.
    void unplantedPlotCountsAllMaterials()
    {
        addPlot("C1");
        // With no planting time to start from, both the 2010 and the 2016 work count: 3 + 4 = 7
        // kg.
        work("C1", QDateTime(QDate(2010, 1, 1), QTime(8, 0)), "尿素", 3, "kg");
        work("C1", QDateTime(QDate(2016, 1, 1), QTime(8, 0)), "尿素", 4, "kg");
        const QStringList profile = overview().profile("C1");
        QCOMPARE(section(profile, "原始种植信息", 7),
                 (QStringList{"原始种植信息", "-----------------------", "类型：", "产品：", "规格：",
                              "数量：", "种植时间："}));
        // contains matches whole lines, so this checks that no line equals the survival heading.
        QVERIFY(!profile.contains("产品成活率"));
        QCOMPARE(profile.constLast(), QString("尿素7kg"));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because this Q_OBJECT class is declared in
// a .cpp file.
QTEST_MAIN(TestLandOverview)
#include "tst_landoverview.moc"
