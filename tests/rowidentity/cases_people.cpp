// Staff, staff types, temporary workers and their wages, departments, notices, memos, the ledger.
#include "db/query.h"
#include "db/values.h"
#include "rowcase.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/screenrun.h"

#include <QCheckBox>
#include <QLineEdit>

namespace cropdesk::testing {

namespace {

using ui::testing::findControl;

// The date stored on wage lines, notices, memos and bookings. As a fixed string, the rows read the
// same on every run.
const QString kToday = QStringLiteral("2026-06-15");

// Stores 甲 and 乙 with one row each in the staff table zgxx and the wage table gzxx. Both use the
// unit, department and type that the placement lambda picks, so they show in the filtered grid.
void storeStaff(db::Connection& c)
{
    for (const char* name : {"甲", "乙"}) {
        db::execute(c, "INSERT INTO zgxx (姓名, 性别, 出生年月, 所属类型, 所属单位, 所属部门, 职务) "
                       "VALUES (?, '男', '1990-01-01', '在职正式职工', 'Tillora科技', '办公室', '工人')",
                    {QString::fromUtf8(name)});
        db::execute(c, "INSERT INTO gzxx (姓名, 所属类型, 所属单位, 所属部门, 基础工资) VALUES (?, '在职正式职工', 'Tillora科技', '办公室', 100)",
                    {QString::fromUtf8(name)});
    }
}

QString staff(db::Connection& c)
{
    // Reads zgxx by ID and gzxx by rowid, joined by one newline. The account set's own 系统管理员 row
    // leads each part, as the expected strings below show.
    return rowsOf(c, "SELECT 姓名, 职务 FROM zgxx ORDER BY \"ID\"") + "\n" + rowsOf(c, "SELECT 姓名 FROM gzxx ORDER BY rowid");
}

void storeWorkers(db::Connection& c)
{
    // 甲 first: sorted by name, 乙 comes first.
    for (const char* name : {"甲", "乙"})
        db::execute(c, "INSERT INTO lg (姓名, 性别, 年龄) VALUES (?, '男', 30)", {QString::fromUtf8(name)});
    // Each wage line takes its 编号 from the worker just stored, found by name, so it points at that
    // worker's lg row. Ten units at 2 each gives the 20 in 工资.
    for (const char* name : {"甲", "乙"})
        db::execute(c, "INSERT INTO jjgz (编号, 姓名, 时间, 工作, 数量, 单价, 工资, 土地, 已发否) "
                       "SELECT 编号, 姓名, ?, '采收', 10, 2, 20, '（与土地无关）', '未发' FROM lg WHERE 姓名 = ?",
                    {kToday, QString::fromUtf8(name)});
}

void storeDepartments(db::Connection& c)
{
    // Both departments start with 人员管理权限 '否', so the save case can show the box turning one of
    // them to '是'.
    for (const char* name : {"甲部", "乙部"})
        db::execute(c, "INSERT INTO bm (部门名称, 人员管理权限, 单位名称) VALUES (?, '否', 'Tillora科技')", {QString::fromUtf8(name)});
}

void storeNotices(db::Connection& c)
{
    // Two notices that differ only in title, the marker column the cases look at.
    for (const char* title : {"甲", "乙"})
        db::execute(c, "INSERT INTO tz (时间, 标题, 内容) VALUES (?, ?, '内容')", {kToday, QString::fromUtf8(title)});
}

void storeMemos(db::Connection& c)
{
    for (const char* title : {"甲", "乙"})
        db::execute(c, "INSERT INTO bwl (标题, 内容, 日期, 人员) VALUES (?, '内容', ?, '系统管理员')",
                    {QString::fromUtf8(title), kToday});
}

void storeBookings(db::Connection& c)
{
    // Newest first, 乙 comes first; sorted by amount, 甲.
    db::execute(c, "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES ('甲', 100, ?, ''), ('乙', 300, ?, '')", {kToday, kToday});
}

} // namespace

// Each RowCase lists its fields in declaration order: name, window, grid, marker title, chosen
// text, sort title, store, act, state, acted state, change elsewhere, refusal and prepare.
QList<RowCase> peopleRowCases()
{
    QList<RowCase> cases;
    // The second workstation's change for both staff cases. It touches only 职务 of 甲, so the chosen
    // row changes without being removed.
    const auto staffElsewhere = [](db::Connection& c) { db::execute(c, "UPDATE zgxx SET 职务 = '别处' WHERE 姓名 = '甲'"); };
    // Staff are added and deleted within a unit, department and type.
    const auto placement = [](QWidget* w) {
        pickIn(w, "请选择管理类型", "职工基本信息");
        pickIn(w, "请选择单位", "Tillora科技");
        pickIn(w, "请选择部门", "办公室");
        pickIn(w, "请选择人员类型", "在职正式职工");
    };
    // Deleting 甲 removes it from both zgxx and gzxx, so each part of the expected text keeps only
    // 系统管理员 and 乙. An empty refusal means the common changed-row text is expected.
    cases << RowCase{"人事/工资管理: 删除职工", "Trsdaf", {}, "姓名", "甲", {}, storeStaff,
                     [](QWidget* w) { press(w, "删除职工"); }, staff, "系统管理员|主管\n乙|工人\n系统管理员\n乙",
                     staffElsewhere, {}, placement};
    // Editing writes only zgxx: 甲 becomes 技术员 there, while gzxx still lists 甲 and 乙.
    cases << RowCase{"人事/工资管理: 修改职工信息", "Trsdaf", {}, "姓名", "甲", {}, storeStaff,
                     [](QWidget* w) {
                         typeInto(w, "职务", "技术员");
                         press(w, "修改职工信息");
                     },
                     staff, "系统管理员|主管\n甲|技术员\n乙|工人\n系统管理员\n甲\n乙", staffElsewhere, {}, placement};
    // Nothing is stored, because the staff types already sit in rylx. Deleting 返聘职工 leaves the
    // other five in their stored order, and the change elsewhere renames that type.
    cases << RowCase{"职工类型设置: 删除", "Trylxf", {}, "人员类型", "返聘职工", {}, [](db::Connection&) {},
                     [](QWidget* w) { press(w, "删除"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 人员类型 FROM rylx ORDER BY rowid"); },
                     "退休职工\n病休职工\n在职正式职工\n在职临时职工\n外聘职工",
                     [](db::Connection& c) { db::execute(c, "UPDATE rylx SET 人员类型 = '返聘' WHERE 人员类型 = '返聘职工'"); },
                     {}, {}};
    cases << RowCase{"临工信息: 删除", "Tlgxxf", {}, "姓名", "甲", "姓名", storeWorkers,
                     [](QWidget* w) { press(w, "删除"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 姓名 FROM lg ORDER BY 编号"); }, "乙",
                     [](db::Connection& c) { db::execute(c, "UPDATE lg SET 年龄 = 31 WHERE 姓名 = '甲'"); }, {}, {}};
    // Clicks every visible button captioned 删除记录 instead of using press, so a hidden button with
    // the same caption is left alone. 甲's wage line goes and 乙|10 stays.
    cases << RowCase{"临工工资: 删除记录", "Tlggzf", "计件工资", "姓名", "甲", "姓名", storeWorkers,
                     [](QWidget* w) {
                         for (QAbstractButton* button : w->findChildren<QAbstractButton*>())
                             if (button->text() == "删除记录" && button->isVisible())
                                 ScreenRun::click(button);
                     },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 姓名, 数量 FROM jjgz ORDER BY rowid"); }, "乙|10",
                     [](db::Connection& c) { db::execute(c, "UPDATE jjgz SET 数量 = 11 WHERE 姓名 = '甲'"); }, {}, {}};
    const auto departments = [](db::Connection& c) {
        // Compares only department names ending in 部, other than 财务部 and 运营部. As the expected
        // texts show, this leaves just the two stored rows.
        return rowsOf(c, "SELECT 部门名称, 人员管理权限 FROM bm WHERE 部门名称 LIKE '%部' AND 部门名称 <> '财务部' "
                         "AND 部门名称 <> '运营部' ORDER BY rowid");
    };
    // Changes 单位地址 of 甲部, a column that the departments state does not read.
    const auto departmentElsewhere = [](db::Connection& c) { db::execute(c, "UPDATE bm SET 单位地址 = '别处' WHERE 部门名称 = '甲部'"); };
    cases << RowCase{"部门及权限设置: 删除", "Tbmqxf", {}, "部门名称", "甲部", {}, storeDepartments,
                     [](QWidget* w) { press(w, "删除"); }, departments, "乙部|否", departmentElsewhere, {}, {}};
    // Ticking 人员管理 and saving sets 甲部's 人员管理权限 to 是, while 乙部 keeps 否.
    cases << RowCase{"部门及权限设置: 保存", "Tbmqxf", {}, "部门名称", "甲部", {}, storeDepartments,
                     [](QWidget* w) {
                         findControl<QCheckBox>(w, "人员管理")->setChecked(true);
                         press(w, "保存");
                     },
                     departments, "甲部|是\n乙部|否", departmentElsewhere, {}, {}};
    // The notice grid is found by its accessible name 已发布的通知, and cancelling removes the chosen
    // row from tz.
    cases << RowCase{"发布通知: 取消通知", "Ttzf", "已发布的通知", "标题", "甲", {}, storeNotices,
                     [](QWidget* w) { press(w, "取消通知"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 标题, 内容 FROM tz ORDER BY rowid"); }, "乙|内容",
                     [](db::Connection& c) { db::execute(c, "UPDATE tz SET 标题 = '甲改' WHERE 标题 = '甲'"); }, {}, {}};
    const auto memos = [](db::Connection& c) { return rowsOf(c, "SELECT 标题, 内容 FROM bwl ORDER BY rowid"); };
    const auto memoElsewhere = [](db::Connection& c) { db::execute(c, "UPDATE bwl SET 标题 = '甲改' WHERE 标题 = '甲'"); };
    // The marker title keeps the grid's spaced caption, while the edit field is found by a caption
    // with fewer spaces. Each caption is matched exactly as written.
    cases << RowCase{"个人备忘录: 修改", "Tmmxxf", {}, "标      题", "甲", {}, storeMemos,
                     [](QWidget* w) {
                         typeInto(w, "标  题", "新题");
                         press(w, "修改");
                     },
                     memos, "新题|内容\n乙|内容", memoElsewhere, {}, {}};
    cases << RowCase{"个人备忘录: 删除", "Tmmxxf", {}, "标      题", "甲", {}, storeMemos, [](QWidget* w) { press(w, "删除"); },
                     memos, "乙|内容", memoElsewhere, {}, {}};
    // Deleting 甲's booking of 100 leaves only 乙|300 in zj, read in ID order.
    cases << RowCase{"资金分析: 删除记录", "Tcwf", {}, "资金来源/用途", "甲", "金额", storeBookings,
                     [](QWidget* w) { press(w, "删除记录"); },
                     [](db::Connection& c) { return rowsOf(c, "SELECT 类型, 金额 FROM zj ORDER BY \"ID\""); }, "乙|300",
                     [](db::Connection& c) { db::execute(c, "UPDATE zj SET 备注 = '别处' WHERE 类型 = '甲'"); }, {}, {}};
    return cases;
}

} // namespace cropdesk::testing
