// Suppliers, purchase requests, materials receipt lines, lots and issue lines, planting rows and
// product lots.
#include "db/query.h"
#include "db/values.h"
#include "rowcase.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/screenrun.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace cropdesk::testing {

namespace {

using ui::testing::findControl;

// Clicks the tab of that title, as the user does.
void bringTab(QWidget* window, const QString& title)
{
    // Searches every tab widget in the window and clicks the first tab whose text matches, at the
    // centre of that tab's rect on the tab bar.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == title) {
                QTabBar* bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return;
            }
        }
    }
    // When no tab matches, this records a test failure, but the function still returns normally
    // and the caller carries on.
    QTest::qFail(qPrintable(QStringLiteral("no tab \"%1\"").arg(title)), __FILE__, __LINE__);
}

// Types into the field of that caption on the page of that object name.
void typeOn(QWidget* window, const char* page, const QString& caption, const QString& text)
{
    // The page is looked up by object name and the field by caption within it. This keeps apart
    // the same caption on two pages, such as 商品数量 on issueEntry and damageEntry.
    ScreenRun::type(findControl<QLineEdit>(window->findChild<QWidget*>(page), caption), text);
}

void storeSuppliers(db::Connection& c)
{
    // 乙公司 is stored before 甲公司, and no supplier case sorts this grid.
    db::execute(c, "INSERT INTO gys (名称, 联系人, 地址) VALUES ('乙公司', '李', '东街'), ('甲公司', '张', '西街')");
}

QString suppliers(db::Connection& c)
{
    return rowsOf(c, "SELECT 名称, 联系人 FROM gys ORDER BY rowid");
}

void supplierChangedElsewhere(db::Connection& c)
{
    db::execute(c, "UPDATE gys SET 地址 = '别处' WHERE 名称 = '甲公司'");
}

void storeRequests(db::Connection& c)
{
    // Both requests start as 申请中 with identical details, and 复合肥 is the chosen one.
    for (const char* name : {"尿素", "复合肥"})
        db::execute(c,
                    "INSERT INTO cgsq (商品名称, 商品规格, 商品数量, 商品单位, 申请部门, 申请人, 申请时间, 现在状态) "
                    "VALUES (?, '50kg', 10, '袋', '苗圃组', '张三', ?, '申请中')",
                    {QString::fromUtf8(name), db::dateValue(QDate(2026, 6, 10))});
}

QString requests(db::Connection& c)
{
    return rowsOf(c, "SELECT 商品名称, 现在状态 FROM cgsq ORDER BY rowid");
}

void requestDecidedElsewhere(db::Connection& c)
{
    // Moves 复合肥 out of 申请中 on the second workstation before the action.
    db::execute(c, "UPDATE cgsq SET 现在状态 = '不予采购' WHERE 商品名称 = '复合肥'");
}

// Two lots, the first with more: sorted by 商品数量 they show the other way round.
void storeLots(db::Connection& c, const QString& first, const QString& second)
{
    // Each pair holds a name and a quantity. 金额 is the quantity times the unit price of 2, so 10
    // gives 20 and 5 gives 10. Both rows share one 入库单号.
    for (const auto& [name, quantity] : {std::pair{first, 10}, {second, 5}})
        db::execute(c,
                    "INSERT INTO sprk (入库单号, 供应商名称, 商品类型, 商品名称, 商品规格, 商品数量, 商品单位, 商品单价, "
                    "金额, 入库时间, 保质期至) VALUES ('SPRK202606011', '滇中农资', '种子', ?, '50kg', ?, '袋', 2, ?, ?, ?)",
                    {name, quantity, quantity * 2, db::dateValue(QDate(2026, 6, 1)), db::dateValue(QDate(2027, 6, 1))});
}

void storeLotsAndTotals(db::Connection& c)
{
    storeLots(c, "尿素", "复合肥");
    // The totals match the two lots (10 worth 20, and 5 worth 10), so the effect of deleting a lot
    // can also be seen in spzrk.
    db::execute(c, "INSERT INTO spzrk (商品类型, 商品名称, 商品规格, 商品单位, 商品数量, 商品金额) "
                   "VALUES ('种子', '尿素', '50kg', '袋', 10, 20), ('种子', '复合肥', '50kg', '袋', 5, 10)");
}

QString linesAndTotals(db::Connection& c)
{
    return rowsOf(c, "SELECT 商品名称, 商品数量 FROM sprk ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 商品名称, 商品数量 FROM spzrk ORDER BY rowid");
}

void storeStock(db::Connection& c)
{
    // 玉米种 holds 10 and 复合肥 holds 5, with no issue lines stored yet.
    storeLots(c, "玉米种", "复合肥");
}

QString lotsAndIssues(db::Connection& c)
{
    return rowsOf(c, "SELECT 商品名称, 商品数量 FROM sprk ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 商品名称, 数量 FROM spck ORDER BY rowid");
}

QString lotsAndDamages(db::Connection& c)
{
    return rowsOf(c, "SELECT 商品名称, 商品数量 FROM sprk ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 商品名称, 商品数量 FROM spps ORDER BY rowid");
}

void lotIssuedElsewhere(db::Connection& c)
{
    // Takes 2 from 玉米种, leaving 8 before the action runs.
    db::execute(c, "UPDATE sprk SET 商品数量 = 商品数量 - 2 WHERE 商品名称 = '玉米种'");
}

void issue(QWidget* window, const QString& quantity)
{
    // The issue field is found on the issueEntry page, because the damage page uses the same
    // caption.
    bringTab(window, "出库");
    typeOn(window, "issueEntry", "商品数量", quantity);
    press(window, "出库");
}

void storePlantings(db::Connection& c)
{
    // B07 is stored before A02, so sorting by 土地编号 reverses them. Both rows get the same planting
    // time.
    for (const char* plot : {"B07", "A02"})
        db::execute(c,
                    "INSERT INTO cpzz (土地编号, 所属单位, 名称, 规格, 数量, 单位, 种植时间, 备注) "
                    "VALUES (?, '一分场', '桂花', '高1m', 20, '株', ?, '实际信息')",
                    {QString::fromUtf8(plot), db::dateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(8, 30)))});
}

void storeProductLots(db::Connection& c)
{
    // Each product gets a lot in cprk and a matching total in cpzrk: 番茄 10 and 黄瓜 5.
    for (const auto& [name, quantity] : {std::pair{"番茄", 10}, {"黄瓜", 5}}) {
        db::execute(c,
                    "INSERT INTO cprk (入库单号, 产品类型, 名称, 加工后名称, 数量, 单位, 规格, 土地, 入库时间) "
                    "VALUES ('CPRK202606011', '初级产品', ?, '', ?, '箱', '一级', 'A01', ?)",
                    {QString::fromUtf8(name), quantity, db::dateValue(QDate(2026, 6, 1))});
        db::execute(c, "INSERT INTO cpzrk (产品类型, 名称, 规格, 单位, 数量) VALUES ('初级产品', ?, '一级', '箱', ?)",
                    {QString::fromUtf8(name), quantity});
    }
}

QString productLotsAndTotals(db::Connection& c)
{
    return rowsOf(c, "SELECT 名称, 数量 FROM cprk ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 名称, 数量 FROM cpzrk ORDER BY rowid");
}

} // namespace

// Most cases here leave prepare defaulted, and the trailing {} is changedRefusal. Cases whose grid
// sits on another tab pass a prepare that clicks that tab.
QList<RowCase> stockRowCases()
{
    QList<RowCase> cases;

    cases << RowCase{"供应商信息: 修改", "Tgysf", "供应商", "名称", "甲公司", {}, storeSuppliers,
                     [](QWidget* w) {
                         // The contact field is found by its caption with the leading spaces and
                         // colon included. 甲公司's contact becomes 王.
                         ScreenRun::type(findControl<QLineEdit>(w, "  联 系 人："), "王");
                         press(w, "修改");
                     },
                     suppliers, "乙公司|李\n甲公司|王", supplierChangedElsewhere, {}};
    cases << RowCase{"供应商信息: 删除", "Tgysf", "供应商", "名称", "甲公司", {}, storeSuppliers,
                     [](QWidget* w) { press(w, "删除"); }, suppliers, "乙公司|李", supplierChangedElsewhere, {}};

    // Cancelling 复合肥's request removes its row, and 尿素 stays 申请中.
    cases << RowCase{"生产资料采购申请: 取消申请", "Tcgsqf", "采购申请", "商品名称", "复合肥", {}, storeRequests,
                     [](QWidget* w) { press(w, "取消申请"); }, requests, "尿素|申请中", requestDecidedElsewhere, {}};
    // Approving sets 复合肥 to 同意采购 and keeps the row.
    cases << RowCase{"生产资料采购申请: 同意采购", "Tcgsqf", "采购申请", "商品名称", "复合肥", {}, storeRequests,
                     [](QWidget* w) { press(w, "同意采购"); }, requests, "尿素|申请中\n复合肥|同意采购",
                     requestDecidedElsewhere, {}};

    // Deleting the 尿素 line removes it from sprk and its total from spzrk, leaving 复合肥|5 in each.
    cases << RowCase{"生产资料入库: 删除", "Trkf", "实际入库明细及库存", "商品名称", "尿素", "商品数量",
                     storeLotsAndTotals, [](QWidget* w) { press(w, "删除"); }, linesAndTotals, "复合肥|5\n复合肥|5",
                     [](db::Connection& c) { db::execute(c, "UPDATE sprk SET 商品数量 = 9 WHERE 商品名称 = '尿素'"); },
                     {}};

    // Issuing 1 of 玉米种 leaves 10 − 1 = 9 and adds the issue line 玉米种|1.
    cases << RowCase{"生产资料出库: 出库", "Tspckf", "生产资料库存", "商品名称", "玉米种", "商品数量", storeStock,
                     [](QWidget* w) { issue(w, "1"); }, lotsAndIssues, "玉米种|9\n复合肥|5\n玉米种|1",
                     lotIssuedElsewhere, {}};
    // The lot chosen is used up elsewhere and a new lot comes in: nothing is issued from either.
    cases << RowCase{"生产资料出库: 出库 after the lot was used up and a new one came", "Tspckf", "生产资料库存", "商品名称",
                     "玉米种", "商品数量", storeStock, [](QWidget* w) { issue(w, "10"); }, lotsAndIssues,
                     "复合肥|5\n玉米种|10",
                     [](db::Connection& c) {
                         // The change deletes the chosen 玉米种 lot and stores a 草甘膦 lot. The acted
                         // text holds only without this change: issuing all 10 removes the 玉米种
                         // row, leaving 复合肥|5, plus the issue line 玉米种|10.
                         db::execute(c, "DELETE FROM sprk WHERE 商品名称 = '玉米种'");
                         db::execute(c, "INSERT INTO sprk (商品类型, 商品名称, 商品数量, 商品单位, 商品单价, 金额) "
                                        "VALUES ('农药', '草甘膦', 10, '瓶', 2, 20)");
                     },
                     "请选择库存的商品或输入商品的单位或数量！"};
    cases << RowCase{"生产资料出库: 破损登记", "Tspckf", "生产资料库存", "商品名称", "玉米种", "商品数量", storeStock,
                     [](QWidget* w) {
                         // Damage uses the damageEntry page after its tab is clicked. It takes 1
                         // from 玉米种 (10 becomes 9) and writes 玉米种|1 to spps.
                         bringTab(w, "破损登记");
                         typeOn(w, "damageEntry", "商品数量", "1");
                         typeOn(w, "damageEntry", "情况说明", "受潮");
                         press(w, "破损登记");
                     },
                     lotsAndDamages, "玉米种|9\n复合肥|5\n玉米种|1", lotIssuedElsewhere, {}};
    // The grid is on the 出库记录 tab, so prepare brings that tab forward. Deleting 玉米种's line leaves
    // 复合肥|1.
    cases << RowCase{"生产资料出库: 删除出库记录", "Tspckf", "出库记录", "商品名称", "玉米种", "数量",
                     [](db::Connection& c) {
                         db::execute(c, "INSERT INTO spck (出库单号, 商品名称, 数量, 单位) VALUES "
                                        "('SPCK202606011', '玉米种', 3, '袋'), ('SPCK202606011', '复合肥', 1, '袋')");
                     },
                     [](QWidget* w) { press(w, "删除出库记录"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 商品名称, 数量 FROM spck ORDER BY rowid"); },
                     "复合肥|1",
                     [](db::Connection& c) { db::execute(c, "UPDATE spck SET 数量 = 4 WHERE 商品名称 = '玉米种'"); },
                     {}, [](QWidget* w) { bringTab(w, "出库记录"); }};

    // The planting row chosen is received elsewhere and another comes in: neither is received.
    cases << RowCase{"产品入库: 入库", "Tcprkf", "未入库产品情况", "土地编号", "A02", "土地编号", storePlantings,
                     [](QWidget* w) {
                         // Entering the number list chooses "新的入库单".
                         ScreenRun::focus(findControl<ui::PickList>(w, "入库单号："));
                         ScreenRun::type(findControl<QLineEdit>(w, "入库日期："), "2026-06-15");
                         press(w, "入库");
                     },
                     [](db::Connection& c) -> QString {
                         // Receiving A02 writes one cprk row with 土地 A02 and 名称 桂花, and removes
                         // A02 from cpzz, leaving B07.
                         return rowsOf(c, "SELECT 土地, 名称 FROM cprk ORDER BY rowid") + "\n" +
                                rowsOf(c, "SELECT 土地编号 FROM cpzz ORDER BY rowid");
                     },
                     "A02|桂花\nB07",
                     [](db::Connection& c) {
                         // The change removes A02 itself and adds C09, so the chosen planting row
                         // no longer exists and the window's own refusal is expected.
                         db::execute(c, "DELETE FROM cpzz WHERE 土地编号 = 'A02'");
                         db::execute(c, "INSERT INTO cpzz (土地编号, 所属单位, 名称, 数量, 单位, 备注) "
                                        "VALUES ('C09', '一分场', '桂花', 5, '株', '实际信息')");
                     },
                     "此种植信息已经入库或已被删除，请重新选择种植信息！",
                     [](QWidget* w) { bringTab(w, "未入库产品情况"); }};
    // Deleting 番茄 removes both its lot and its total, so 黄瓜|5 stays in each table.
    cases << RowCase{"产品入库: 删除", "Tcprkf", "实际入库明细及库存", "名称", "番茄", "数量", storeProductLots,
                     [](QWidget* w) { press(w, "删除"); }, productLotsAndTotals, "黄瓜|5\n黄瓜|5",
                     [](db::Connection& c) { db::execute(c, "UPDATE cprk SET 数量 = 9 WHERE 名称 = '番茄'"); }, {},
                     [](QWidget* w) { bringTab(w, "实际入库明细及库存"); }};
    return cases;
}

} // namespace cropdesk::testing
