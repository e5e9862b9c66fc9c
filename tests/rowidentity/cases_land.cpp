// Plots and single plants, allocations, plantings, surveys, work records, work types and reminders.
#include "db/query.h"
#include "db/values.h"
#include "rowcase.h"
#include "ui/datagrid.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/screenrun.h"

namespace cropdesk::testing {

namespace {

using ui::testing::findControl;

// Written as the owning unit of plots and plantings, and into each issue remark as "用于地：" + unit +
// plot, which the expected results spell out.
const QString kUnit = QStringLiteral("Tillora科技");

// 甲 stored first: sorted by identifier, 乙 comes first.
void storePlots(db::Connection& c)
{
    // Both plots get area 3 and soil '旧', so a changed value shows up only on the row that was
    // acted on.
    for (const char* number : {"甲", "乙"})
        db::execute(c, "INSERT INTO td (土地编号, 面积, 土壤性质, 土地类型, 所属单位, 备注) VALUES (?, 3, '旧', '自营地', ?, '土地编号')",
                    {QString::fromUtf8(number), kUnit});
}

void plotChangedElsewhere(db::Connection& c)
{
    // Touches only 甲's row and leaves 乙 as it was stored.
    db::execute(c, "UPDATE td SET 面积 = 9 WHERE 土地编号 = '甲'");
}

void storeAllocations(db::Connection& c)
{
    storePlots(c);
    // Copies every plot into tdfp in rowid order and gives each one worker 1, '系统管理员'.
    db::execute(c, "INSERT INTO tdfp (所属单位, 土地编号, 面积, 职工编号, 姓名) "
                   "SELECT 所属单位, 土地编号, 面积, 1, '系统管理员' FROM td ORDER BY rowid");
}

QString allocations(db::Connection& c)
{
    return rowsOf(c, "SELECT 土地编号, 姓名 FROM tdfp ORDER BY rowid");
}

// A seed lot to plant from.
void storePlotsAndSeed(db::Connection& c)
{
    storePlots(c);
    // One lot of 10 斤 玉米种; planting 2 of it should leave 8, as the planting case expects.
    db::execute(c, "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 商品单价, 金额, 入库时间) "
                   "VALUES ('SPRK202606011', '种子', '玉米种', '一级', 10, '斤', 2, 20, ?)",
                   {db::dateValue(QDate(2026, 6, 1))});
}

// Both plots planted, each with its issue line; the cycle began in 2020, harvest was due in 2021.
// Sorted by identifier (the grid shows them by identifier descending), 乙 comes first.
void storePlantings(db::Connection& c)
{
    // Each plot gets a 2 斤 planting and a matching stock issue line whose remark names the unit
    // and the plot.
    storePlots(c);
    for (const char* number : {"甲", "乙"}) {
        const QString plot = QString::fromUtf8(number);
        db::execute(c, "INSERT INTO cpzz (土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 金额, 种植时间, 采收时间, 备注) "
                       "VALUES (?, ?, 3, '种子', '玉米种', '一级', 2, '斤', 4, ?, ?, '原始种植信息')",
                    {plot, kUnit, db::dateTimeValue(QDateTime(QDate(2020, 3, 1), QTime(8, 0))),
                     db::dateValue(QDate(2021, 1, 1))});
        db::execute(c, "INSERT INTO spck (出库单号, 商品名称, 数量, 经办人, 出库时间, 商品类型, 备注, 单位) "
                       "VALUES ('SPCK202003011', '玉米种', 2, '张三', ?, '种子', ?, '斤')",
                    {db::dateValue(QDate(2020, 3, 1)), QString(QStringLiteral("用于地：") + kUnit + plot)});
    }
}

void plantingChangedElsewhere(db::Connection& c)
{
    // Touches only 甲's planting, changing its grade to '二级'.
    db::execute(c, "UPDATE cpzz SET 规格 = '二级' WHERE 土地编号 = '甲'");
}

QString plantingsAndStock(db::Connection& c)
{
    // Joins three results with newlines: plantings, issue remarks, then stock lots; an empty table
    // leaves an empty part.
    return rowsOf(c, "SELECT 土地编号, 数量 FROM cpzz ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 备注 FROM spck ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 商品名称, 商品数量 FROM sprk ORDER BY rowid");
}

// Two surveys, 甲's first: sorted by identifier, 乙 comes first.
void storeSurveys(db::Connection& c)
{
    // The day goes up by one per plot, so 甲 is surveyed on 1 June and 乙 on 2 June.
    int day = 1;
    for (const char* number : {"甲", "乙"})
        db::execute(c, "INSERT INTO cpzz (土地编号, 所属单位, 土地面积, 类型, 名称, 规格, 数量, 单位, 调查时间, 备注) "
                       "VALUES (?, ?, 3, '种子', '玉米', '一级', 50, '株', ?, '实际信息')",
                    {QString::fromUtf8(number), kUnit, db::dateTimeValue(QDateTime(QDate(2026, 6, day++), QTime(8, 0)))});
}

// Two records without material, 甲's first: sorted by identifier, 乙 comes first.
void storeWork(db::Connection& c)
{
    for (const char* number : {"甲", "乙"})
        db::execute(c, "INSERT INTO gzjd (土地, 时间, 工作, 参加人数, 责任人, 状态, 备注) VALUES (?, ?, '除草', 0, '', '未完成', '')",
                    {QString::fromUtf8(number), db::dateTimeValue(QDateTime(QDate(2026, 6, 1), QTime(8, 0)))});
}

// Two fertiliser lots, the fuller first: sorted by name, 乙肥 comes first.
void storeFertiliser(db::Connection& c)
{
    // 甲肥 has 10 bags and 乙肥 5, with amounts of quantity × 2, that is 20 and 10.
    for (const auto& [name, quantity] : {std::pair{"甲肥", 10}, {"乙肥", 5}})
        db::execute(c, "INSERT INTO sprk (入库单号, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 商品单价, 金额, 入库时间) "
                       "VALUES ('SPRK202606011', '肥料', ?, '50kg', ?, '袋', 2, ?, ?)",
                    {QString::fromUtf8(name), quantity, quantity * 2, db::dateValue(QDate(2026, 6, 1))});
}

void storeReminders(db::Connection& c)
{
    for (const char* number : {"甲", "乙"})
        db::execute(c, "INSERT INTO txsz (土地编号, 维护类型, 日, 内容, 提醒类型, 提醒方式) VALUES (?, '浇灌', '01', '浇水', '按日期', '每月一次')",
                    {QString::fromUtf8(number)});
}

// Clicks the first row of the grid of that name, as the user does.
void clickFirstRowOf(QWidget* window, const QString& grid)
{
    // Row index 0 is the top row as the grid currently sorts it.
    ScreenRun::clickRow(findControl<ui::DataGrid>(window, grid), 0);
}

} // namespace

QList<RowCase> landRowCases()
{
    QList<RowCase> cases;
    // Shared by both plot cases: identifier, area and soil in insertion order.
    const auto plots = [](db::Connection& c) { return rowsOf(c, "SELECT 土地编号, 面积, 土壤性质 FROM td ORDER BY rowid"); };
    // Editing 甲 must leave 甲 with '新' and 乙 still '旧'.
    cases << RowCase{"土地/单株编号管理: 修改", "Ttdxxf", {}, "土地/单株编号", "甲", {}, storePlots,
                     [](QWidget* w) {
                         typeInto(w, "其它说明", "新");
                         press(w, "修改");
                     },
                     plots, "甲|3|新\n乙|3|旧", plotChangedElsewhere, {}, {}};
    // Deleting 甲 must leave only 乙's row.
    cases << RowCase{"土地/单株编号管理: 删除", "Ttdxxf", {}, "土地/单株编号", "甲", {}, storePlots,
                     [](QWidget* w) { press(w, "删除"); }, plots, "乙|3|旧", plotChangedElsewhere, {}, {}};
    cases << RowCase{"指定责任人: 删除", "Ttdfpf", "已指定责任人的土地或单株", "土地/单株编号", "甲", {},
                     storeAllocations, [](QWidget* w) { press(w, "删除"); }, allocations, "乙|系统管理员",
                     [](db::Connection& c) { db::execute(c, "UPDATE tdfp SET 姓名 = '别人' WHERE 土地编号 = '甲'"); }, {},
                     {}};
    // The last lambda clicks the first worker row; after pressing 确定分配, 甲 must be allocated to
    // 系统管理员.
    cases << RowCase{"指定责任人: 确定分配", "Ttdfpf", "选择土地/单株编号：", "土地/单株编号", "甲", {}, storePlots,
                     [](QWidget* w) { press(w, "确定分配"); }, allocations, "甲|系统管理员", plotChangedElsewhere, {},
                     [](QWidget* w) { clickFirstRowOf(w, "选择职工："); }};
    // Typing 2 and adding a planting records 甲|2, writes one issue remark for 甲 and takes the seed
    // lot from 10 down to 8.
    cases << RowCase{"产品种植管理: 添加种植记录", "Tcpzzf", "选择土地/单株编号", "编号", "甲", "编号", storePlotsAndSeed,
                     [](QWidget* w) {
                         typeInto(w, "种植数量", "2");
                         press(w, "添加种植记录");
                     },
                     plantingsAndStock, "甲|2\n用于地：Tillora科技甲\n玉米种|8", plotChangedElsewhere, {}, {}};
    // Deleting with restock keeps 乙's planting, removes 甲's issue line and leaves a stock row of
    // 玉米种 with 2 in it, though storePlantings stored no stock lots.
    cases << RowCase{"产品种植管理: 删除种植记录并重新入库", "Tcpzzf", "已种植信息", "编号", "甲", "编号", storePlantings,
                     [](QWidget* w) { press(w, "删除种植记录并重新入库"); }, plantingsAndStock,
                     "乙|2\n用于地：Tillora科技乙\n玉米种|2", plantingChangedElsewhere, {}, {}};
    // A full delete removes 甲's planting but keeps both issue lines and adds no stock, so the
    // third part of the result is empty.
    cases << RowCase{"产品种植管理: 彻底删除种植记录", "Tcpzzf", "已种植信息", "编号", "甲", "编号", storePlantings,
                     [](QWidget* w) { press(w, "彻底删除种植记录"); }, plantingsAndStock,
                     "乙|2\n用于地：Tillora科技甲\n用于地：Tillora科技乙\n", plantingChangedElsewhere, {}, {}};
    // After the press, 甲's planting time must be later than its harvest date of 1 January 2021; 乙
    // keeps its 2020 time.
    cases << RowCase{"产品种植管理: 原种植记录不变新生产周期开始", "Tcpzzf", "已种植信息", "编号", "甲", "编号",
                     storePlantings, [](QWidget* w) { press(w, "原种植记录不变新生产周期开始"); },
                     [](db::Connection& c) {
                         return rowsOf(c, "SELECT 土地编号, CASE WHEN 种植时间 > 采收时间 THEN '新周期' ELSE '' END "
                                          "FROM cpzz ORDER BY rowid");
                     },
                     "甲|新周期\n乙|", plantingChangedElsewhere, {}, {}};
    // Deleting 甲's survey must leave only 乙's, still graded '一级'.
    cases << RowCase{"规格或产量变化记录: 删除记录", "Tcpdcf", "实际信息", "土地/单株编号", "甲", "土地/单株编号",
                     storeSurveys, [](QWidget* w) { press(w, "删除记录"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 土地编号, 规格 FROM cpzz ORDER BY rowid"); },
                     "乙|一级",
                     [](db::Connection& c) { db::execute(c, "UPDATE cpzz SET 规格 = '二级' WHERE 土地编号 = '甲'"); }, {},
                     {}};
    // Deleting 甲's work record must leave only 乙's, still '未完成'.
    cases << RowCase{"工作情况记录: 删除工作记录", "Tgzrzf", "工作情况记录", "土地或单株编号", "甲", "土地或单株编号",
                     storeWork, [](QWidget* w) { press(w, "删除工作记录"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 土地, 状态 FROM gzjd ORDER BY rowid"); },
                     "乙|未完成",
                     [](db::Connection& c) { db::execute(c, "UPDATE gzjd SET 状态 = '已完成' WHERE 土地 = '甲'"); }, {},
                     {}};
    // Using 1 bag of 甲肥 must write a work row with 甲肥|1 and take its lot from 10 to 9, leaving 乙肥
    // at 5.
    cases << RowCase{"工作情况记录: 记录工作", "Tgzrzf", "生产资料库存", "商品名称", "甲肥", "商品名称", storeFertiliser,
                     [](QWidget* w) {
                         typeInto(w, "输入使用生产资料数量(未输入默认未使用生产资料)：", "1");
                         press(w, "记录工作");
                     },
                     [](db::Connection& c) -> QString {
                         return rowsOf(c, "SELECT 生产资料, 数量 FROM gzjd ORDER BY rowid") + "\n" +
                                rowsOf(c, "SELECT 商品名称, 商品数量 FROM sprk ORDER BY rowid");
                     },
                     "甲肥|1\n甲肥|9\n乙肥|5",
                     [](db::Connection& c) { db::execute(c, "UPDATE sprk SET 商品数量 = 8 WHERE 商品名称 = '甲肥'"); }, {},
                     {}};
    // Nothing is stored here; the expected result needs lggz to hold '种植' and '采收/出圃' beforehand,
    // with only '采收/出圃' left after the delete.
    cases << RowCase{"工作种类: 删除", "Tgzzlf", {}, "工作", "种植", {}, [](db::Connection&) {},
                     [](QWidget* w) { press(w, "删除"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 工作 FROM lggz ORDER BY rowid"); }, "采收/出圃",
                     [](db::Connection& c) { db::execute(c, "UPDATE lggz SET 工作 = '播种' WHERE 工作 = '种植'"); }, {},
                     {}};
    // Deleting 甲's reminder must leave only 乙|浇水.
    cases << RowCase{"日常维护提醒设置: 删除", "Trctxf", {}, "编号", "甲", {}, storeReminders,
                     [](QWidget* w) { press(w, "删除"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 土地编号, 内容 FROM txsz ORDER BY rowid"); },
                     "乙|浇水",
                     [](db::Connection& c) { db::execute(c, "UPDATE txsz SET 内容 = '施肥' WHERE 土地编号 = '甲'"); }, {},
                     {}};
    return cases;
}

} // namespace cropdesk::testing
