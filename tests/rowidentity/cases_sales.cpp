// Customers, customer and company types, sales lines and product lots.
#include "db/query.h"
#include "db/values.h"
#include "rowcase.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/screenrun.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace cropdesk::testing {

namespace {

using ui::testing::findControl;

// Each customer's unit is its name plus 单位 (甲单位, 乙单位), and both are of type 种植户. The modify case
// replaces 甲单位.
void storeCustomers(db::Connection& c)
{
    for (const char* name : {"甲", "乙"})
        db::execute(c, "INSERT INTO kh (姓名, 单位, 客户类型) VALUES (?, ?, ?)",
                    {QString::fromUtf8(name), QString(QString::fromUtf8(name) + "单位"), "种植户"});
}

QString customers(db::Connection& c)
{
    return rowsOf(c, "SELECT 姓名, 单位 FROM kh ORDER BY rowid");
}

void customerChangedElsewhere(db::Connection& c)
{
    // Changes 甲's 单位, the same column that customers reads.
    db::execute(c, "UPDATE kh SET 单位 = ? WHERE 姓名 = ?", {"别处改", "甲"});
}

// Two sales lines: 甲花 dearer than 乙花, so sorting by 金额 shows 乙花 first.
void storeSalesLines(db::Connection& c)
{
    // Both lines share one date, converted by db::dateValue and passed as text.
    const QString day = db::dateValue(QDate(2026, 6, 14)).toString();
    // 未结金额 is the amount still owed: 100 of 甲花's 300 and 50 of 乙花's 100.
    db::execute(c, "INSERT INTO xs (出库单号, 商品名称, 数量, 单价, 金额, 日期, 结款情况, 未结金额) VALUES "
                   "('CPXS202606141', '甲花', 10, 30, 300, ?, '部分结算，部分入账', 100), "
                   "('CPXS202606142', '乙花', 10, 10, 100, ?, '部分结算，部分入账', 50)",
                {day, day});
}

QString salesLines(db::Connection& c)
{
    // Appends the ledger's row count and total. COALESCE turns the sum over an empty zj into 0, so
    // an untouched ledger reads 0|0.
    return rowsOf(c, "SELECT 商品名称, 未结金额 FROM xs ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT count(*), COALESCE(sum(金额), 0) FROM zj");
}

void saleChangedElsewhere(db::Connection& c)
{
    // Lowers 甲花's owed amount from 100 to 90 on the second workstation.
    db::execute(c, "UPDATE xs SET 未结金额 = 90 WHERE 商品名称 = '甲花'");
}

// Two product lots: 甲苗 holds more than 乙苗, so sorting by 数量 shows 乙苗 first.
void storeProductLots(db::Connection& c)
{
    db::execute(c, "INSERT INTO cprk (入库单号, 产品类型, 名称, 数量, 单位, 成本价, 入库时间) VALUES "
                   "('CPRK202606011', '初级产品', '甲苗', 100, '株', 2, ?), "
                   "('CPRK202606012', '初级产品', '乙苗', 20, '株', 2, ?)",
                {db::dateValue(QDate(2026, 6, 1)), db::dateValue(QDate(2026, 6, 1))});
}

QString productLots(db::Connection& c)
{
    // Reads lots, sales lines and damage records in turn. An empty table gives an empty part,
    // which is why the expected texts hold a blank line or a trailing newline.
    return rowsOf(c, "SELECT 名称, 数量 FROM cprk ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 商品名称, 数量 FROM xs ORDER BY rowid") + "\n" +
           rowsOf(c, "SELECT 名称, 数量 FROM psdj ORDER BY rowid");
}

void lotChangedElsewhere(db::Connection& c)
{
    db::execute(c, "UPDATE cprk SET 数量 = 95 WHERE 名称 = '甲苗'");
}

} // namespace

QList<RowCase> salesRowCases()
{
    QList<RowCase> cases;
    // Types straight into the 单位名称 field without bringing any tab forward, then presses 修改. 甲's
    // unit becomes 新单位.
    cases << RowCase{"客户管理: 修改", "Tkhglf", "客户", "姓名", "甲", {}, storeCustomers,
                     [](QWidget* w) {
                         ScreenRun::type(findControl<QLineEdit>(w, "单位名称"), "新单位");
                         press(w, "修改");
                     },
                     customers, "甲|新单位\n乙|乙单位", customerChangedElsewhere, {}, {}};
    cases << RowCase{"客户管理: 删除", "Tkhglf", "客户", "姓名", "甲", {}, storeCustomers,
                     [](QWidget* w) { press(w, "删除"); }, customers, "乙|乙单位", customerChangedElsewhere, {}, {}};
    cases << RowCase{"客户类型: 删除", "Tdwkhlxgl", "编辑客户类型", "客户类型", "甲", {},
                     [](db::Connection& c) {
                         // Stores 乙 before 甲. The act clicks only the 删除 buttons inside the 编辑客户类型
                         // group box, and 乙 is all that remains in khlx.
                         for (const char* type : {"乙", "甲"})
                             db::execute(c, "INSERT INTO khlx (客户类型) VALUES (?)", {QString::fromUtf8(type)});
                     },
                     [](QWidget* w) {
                         auto* group = findControl<QGroupBox>(w, "编辑客户类型");
                         for (QPushButton* button : group->findChildren<QPushButton*>())
                             if (button->text() == "删除")
                                 ScreenRun::click(button);
                     },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 客户类型 FROM khlx ORDER BY rowid"); }, "乙",
                     [](db::Connection& c) { db::execute(c, "UPDATE khlx SET 客户类型 = ? WHERE 客户类型 = ?", {"甲改", "甲"}); },
                     {}, {}};
    // Deleting 甲花's line leaves 乙花 owing 50 and writes nothing to zj, hence 0|0.
    cases << RowCase{"产品出库（销售）: 删除销售记录", "Tcpkcf", "销售记录", "商品名称", "甲花", "金额", storeSalesLines,
                     [](QWidget* w) { press(w, "删除销售记录"); }, salesLines, "乙花|50\n0|0", saleChangedElsewhere, {}, {}};
    cases << RowCase{"产品出库（销售）: 确认结款", "Tcpkcf", "销售记录", "商品名称", "甲花", "金额", storeSalesLines,
                     [](QWidget* w) {
                         // Brings the page of 确认结款 forward and types 30 into the sibling field
                         // whose accessible name is 结款金额, then clicks. 甲花 then owes 100 − 30 = 70,
                         // and zj gains one row of 30.
                         auto* pay = findControl<QPushButton>(w, "确认结款");
                         showPageOf(pay);
                         for (QLineEdit* field : pay->parentWidget()->findChildren<QLineEdit*>())
                             if (field->accessibleName() == "结款金额")
                                 ScreenRun::type(field, "30");
                         ScreenRun::click(pay);
                     },
                     salesLines, "甲花|70\n乙花|50\n1|30", saleChangedElsewhere, {}, {}};
    // Selling 10 of 甲苗 at 5 leaves 100 − 10 = 90 in the lot and adds the sales line 甲苗|10. It
    // writes no damage record, so the last part is empty.
    cases << RowCase{"产品出库（销售）: 销售", "Tcpkcf", "产品库存", "名称", "甲苗", "数量", storeProductLots,
                     [](QWidget* w) {
                         typeInto(w, "产品单价", "5");
                         typeInto(w, "产品数量", "10");
                         press(w, "销售");
                     },
                     productLots, "甲苗|90\n乙苗|20\n甲苗|10\n", lotChangedElsewhere, {}, {}};
    // Registering 5 damaged 甲苗 leaves 95 in the lot and writes no sales line, which gives the
    // blank middle part. It writes one damage record, 甲苗|5.
    cases << RowCase{"产品出库（销售）: 破损登记", "Tcpkcf", "产品库存", "名称", "甲苗", "数量", storeProductLots,
                     [](QWidget* w) {
                         typeInto(w, "破损数量", "5");
                         typeInto(w, "情况说明", "冻伤");
                         press(w, "登  记");
                     },
                     productLots, "甲苗|95\n乙苗|20\n\n甲苗|5", lotChangedElsewhere, {}, {}};
    return cases;
}

} // namespace cropdesk::testing
