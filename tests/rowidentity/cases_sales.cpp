// Customers, customer and company types, sales lines and product lots.
#include "db/query.h"
#include "rowcase.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/screenrun.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace cropdesk::testing {

namespace {

using ui::testing::findControl;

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
    db::execute(c, "UPDATE kh SET 单位 = ? WHERE 姓名 = ?", {"别处改", "甲"});
}

} // namespace

QList<RowCase> salesRowCases()
{
    QList<RowCase> cases;
    cases << RowCase{"客户管理: 修改", "Tkhglf", "客户", "姓名", "甲", {}, storeCustomers,
                     [](QWidget* w) {
                         ScreenRun::type(findControl<QLineEdit>(w, "单位名称"), "新单位");
                         press(w, "修改");
                     },
                     customers, "甲|新单位\n乙|乙单位", customerChangedElsewhere, {}};
    cases << RowCase{"客户管理: 删除", "Tkhglf", "客户", "姓名", "甲", {}, storeCustomers,
                     [](QWidget* w) { press(w, "删除"); }, customers, "乙|乙单位", customerChangedElsewhere, {}};
    cases << RowCase{"客户类型: 删除", "Tdwkhlxgl", "编辑客户类型", "客户类型", "甲", {},
                     [](db::Connection& c) {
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
                     {}};
    return cases;
}

} // namespace cropdesk::testing
