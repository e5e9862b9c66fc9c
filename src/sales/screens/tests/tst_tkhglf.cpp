/*
 * Qt Test suite that drives the customer window Tkhglf and the type window Tdwkhlxgl the way a
 * user would. Before each test, init empties kh, khlx, dwlx and xs, seeds two customer types (one
 * holding apostrophes) and two company types, and opens a fresh customer window. Tests that seed
 * customers call reopen so the window reads them. Helpers find controls by caption or accessible
 * name, read a grid column by its header title, and count rows with bound parameters. Checks go to
 * the recorded messages, control states and table rows.
 */
#include "db/query.h"
#include "report/preview/reportpreview.h"
#include "report/testing/printedtext.h"
#include "sales/screens/tdwkhlxgl.h"
#include "sales/screens/tkhglf.h"
#include "ui/fields.h"
#include "ui/testing/screenrun.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

// The customer window and the customer-type window, driven as a user does.
class TestCustomerWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<sales::Tkhglf> m_customers;

    db::Connection& c() { return m_set->connection(); }
    sales::Tkhglf* w() { return m_customers.get(); }
    ui::testing::RecordingMessages& messages() { return m_run->messages; }
    QLineEdit* field(const QString& caption) { return findControl<QLineEdit>(w(), caption); }
    ui::PickList* list(const QString& caption) { return findControl<ui::PickList>(w(), caption); }
    QPushButton* button(const QString& text) { return findControl<QPushButton>(w(), text); }
    ui::DataGrid* grid() { return findControl<ui::DataGrid>(w(), "客户"); }
    ui::DataGrid* salesGrid() { return findControl<ui::DataGrid>(w(), "您与此客户的买卖记录"); }
    // where is appended as written, and its ? placeholders are bound from params.
    int count(const QString& table, const QString& where = {}, const QVariantList& params = {})
    {
        return db::scalar(c(), "SELECT count(*) FROM " + table + where, params).toInt();
    }
    // Collects every row's text from the column whose header equals title; with no matching header
    // the list is empty.
    QStringList names(ui::DataGrid* grid, const QString& title = "姓名")
    {
        QStringList values;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (grid->model()->headerData(i, Qt::Horizontal).toString() == title)
                for (int row = 0; row < grid->model()->rowCount(); ++row)
                    values << grid->model()->index(row, i).data().toString();
        return values;
    }
    // The address is fixed, and the 求购信息 text is built from the name, so each customer's text is
    // distinct.
    void customer(const QString& name, const QString& customerType, const QString& companyType)
    {
        db::execute(c(), "INSERT INTO kh (姓名, 客户类型, 单位类型, 地址, 求购信息) VALUES (?, ?, ?, ?, ?)",
                    {name, customerType, companyType, "昆明市北京路1号", QString("求购" + name)});
    }
    // Picks `value` in a type pick list after it refilled on entering.
    void pick(ui::PickList* list, const QString& value)
    {
        // Focusing first lets the list refill before the lookup; a missing value fails with that
        // value as the message.
        ScreenRun::focus(list);
        const int index = list->findText(value);
        QVERIFY2(index >= 0, qPrintable(value));
        list->setCurrentIndex(index);
    }
    void reopen()
    {
        m_customers = std::make_unique<sales::Tkhglf>(m_run->context);
        QVERIFY(ScreenRun::open(w()));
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
        for (const char* table : {"kh", "khlx", "dwlx", "xs"})
            db::execute(c(), QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // The doubled quotes store a type containing apostrophes, so the window's own SQL quoting
        // is exercised.
        db::execute(c(), "INSERT INTO khlx (客户类型) VALUES ('零售'), ('O''Brien''s')");
        db::execute(c(), "INSERT INTO dwlx (单位类型) VALUES ('公司'), ('个人')");
        m_run = std::make_unique<ScreenRun>(*m_set);
        reopen();
    }
    void cleanup()
    {
        // The window goes before the ScreenRun because it was built from m_run->context.
        m_customers.reset();
        m_run.reset();
    }

    void typeWindowAddsOnceAndDeletes_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("empty");
        QTest::newRow("company types") << "编辑客户单位类型"
                                       << "请输入单位类型"
                                       << "dwlx"
                                       << "公司"
                                       << "请输入单位类型！";
        QTest::newRow("customer types") << "编辑客户类型"
                                        << "请输入客户类型"
                                        << "khlx"
                                        << "零售"
                                        << "请输入客户类型！";
    }
    void typeWindowAddsOnceAndDeletes()
    {
        QFETCH(QString, group);
        QFETCH(QString, caption);
        QFETCH(QString, table);
        QFETCH(QString, existing);
        QFETCH(QString, empty);
        // The type window is built on the stack with the same context and closes with the test.
        sales::Tdwkhlxgl types(m_run->context);
        QVERIFY(ScreenRun::open(&types));
        QCOMPARE(types.windowTitle(), QString("客户单位类型、客户类型管理"));
        QWidget* box = findControl<QGroupBox>(&types, group);
        auto* input = findControl<QLineEdit>(box, caption);
        auto* add = findControl<QPushButton>(box, "添加");
        auto* remove = findControl<QPushButton>(box, "删除");
        // The grid carries its group's title as its accessible name.
        auto* rows = findControl<ui::DataGrid>(box, group);

        // The existing value followed by spaces is refused as a duplicate, so trimming happens
        // before the check. The empty input is refused next, with focus back on the field, and
        // both rows remain.
        ScreenRun::type(input, existing + "  ");
        ScreenRun::click(add);
        ScreenRun::type(input, "");
        ScreenRun::click(add);
        QCOMPARE(messages().texts(), (QStringList{"要增加的类型已经存在，请重新输入！", empty}));
        QCOMPARE(QApplication::focusWidget(), input);
        QCOMPARE(count(table), 2);
        messages().clear();

        // Enter adds the trimmed text: exactly one row with the bare value, and the grid shows 3.
        ScreenRun::type(input, "  O'Neil ");
        QTest::keyClick(input, Qt::Key_Return); // Enter adds as the button does
        QCOMPARE(messages().texts(), QStringList{});
        QCOMPARE(input->text(), QString());
        QCOMPARE(
            count(table, " WHERE " + QString(table == "dwlx" ? "单位类型" : "客户类型") + " = ?", {"O'Neil"}),
            1);
        QCOMPARE(rows->model()->rowCount(), 3);

        // Each removal takes the current row, and the reload puts it back on row 0, so three
        // clicks empty the table.
        for (int i = 0; i < 3; ++i)
            ScreenRun::click(remove); // from the first row on
        QCOMPARE(count(table), 0);
        // With no rows left, removal gives the not-selected refusal.
        ScreenRun::click(remove);
        QCOMPARE(messages().texts(), QStringList{"请选择一条记录了！"});
    }

    // The keyboard walks the window as it reads: filters, grids, fields, buttons.
    void tabOrderFollowsTheLayout()
    {
        QStringList order;
        // Walks the focus chain from the window until it comes back round, keeping only
        // tab-focusable widgets that have an accessible name.
        for (QWidget* widget = w()->nextInFocusChain(); widget != w(); widget = widget->nextInFocusChain())
            if ((widget->focusPolicy() & Qt::TabFocus) && !widget->accessibleName().isEmpty())
                order << widget->accessibleName();
        QCOMPARE(order, (QStringList{"按客户类型查询",
                                     "按单位类型查询",
                                     "联合查询",
                                     "显示所有类型客户",
                                     "客户",
                                     "您与此客户的买卖记录",
                                     "姓         名",
                                     "性         别",
                                     "年龄",
                                     "职         务",
                                     "单位名称",
                                     "固定电话",
                                     "单位类型",
                                     " QQ",
                                     "电子邮件",
                                     "邮        编",
                                     "联系地址",
                                     "手机",
                                     "爱         好",
                                     "客户类型",
                                     "求购信息",
                                     "新增",
                                     "保存",
                                     "修改",
                                     "删除",
                                     "取消",
                                     "打印客户信息列表",
                                     "关闭"}));
    }

    // "新增" then "保存": refused without a customer type, then stored trimmed; the buttons follow.
    void addingACustomer()
    {
        QCOMPARE(w()->windowTitle(), QString("客户管理"));
        QVERIFY(!button("保存")->isEnabled());
        QVERIFY(!button("取消")->isEnabled());
        // The company-type filter is set before 新增, and the new record takes its 单位类型 from it.
        pick(list("按单位类型查询"), "公司");
        ScreenRun::click(button("新增"));
        QVERIFY(button("保存")->isEnabled());
        QVERIFY(!button("新增")->isEnabled() && !button("修改")->isEnabled() && !button("删除")->isEnabled());
        QCOMPARE(list("单位类型")->text(), QString("公司")); // from the filter
        ScreenRun::type(field("姓         名"), " O'Brien ");
        // A name alone is refused, and no row is written.
        ScreenRun::click(button("保存"));
        QCOMPARE(messages().texts(), QStringList{"请输入客户信息！"});
        QCOMPARE(count("kh"), 0);
        messages().clear();

        pick(list("客户类型"), "O'Brien's");
        // Age keeps digits only, at most three; the phone field keeps digits and the hyphen and
        // drops letters.
        ScreenRun::type(field("年龄"), "4x25"); // digits only, at most three
        QCOMPARE(field("年龄")->text(), QString("425"));
        ScreenRun::type(field("固定电话"), "0871-abc65");
        QCOMPARE(field("固定电话")->text(), QString("0871-65"));
        ScreenRun::type(field("联系地址"), "北京路 1 号");
        ScreenRun::click(button("保存"));
        QCOMPARE(messages().texts(), QStringList{});
        // The stored name is trimmed, and the other fields are kept as typed.
        QCOMPARE(count("kh",
                       " WHERE 姓名 = ? AND 客户类型 = ? AND 单位类型 = '公司' AND 年龄 = '425' AND 电话 = "
                       "'0871-65' "
                       "AND 地址 = '北京路 1 号'",
                       {"O'Brien", "O'Brien's"}),
                 1);
        // After saving, the grid still applies the company-type filter.
        QCOMPARE(names(grid()), QStringList{"O'Brien"}); // the company-type filter stays
        QCOMPARE(field("姓         名")->text(), QString());
        QVERIFY(!button("保存")->isEnabled() && button("新增")->isEnabled());
    }

    void filtersChooseTheCustomers()
    {
        customer("甲", "零售", "公司");
        customer("乙", "O'Brien's", "公司");
        // 丙 has an empty company type, so the company filter drops it.
        customer("丙", "零售", "");
        reopen();
        QCOMPARE(names(grid()), (QStringList{"甲", "乙", "丙"}));
        // Picking a customer-type filter also presets the entry's 客户类型.
        pick(list("按客户类型查询"), "O'Brien's");
        QCOMPARE(names(grid()), QStringList{"乙"});
        QCOMPARE(list("客户类型")->text(), QString("O'Brien's"));
        // Each filter pick lists by that filter alone; only 联合查询 applies both.
        pick(list("按单位类型查询"), "公司");
        QCOMPARE(names(grid()), (QStringList{"甲", "乙"}));
        ScreenRun::click(button("联合查询"));
        QCOMPARE(names(grid()), QStringList{"乙"});
        // Showing all types also empties both filter lists.
        ScreenRun::click(button("显示所有类型客户"));
        QCOMPARE(names(grid()), (QStringList{"甲", "乙", "丙"}));
        QCOMPARE(list("按客户类型查询")->text(), QString());
        QCOMPARE(list("按单位类型查询")->text(), QString());
    }

    // A click fills the fields and shows the customer's sales; "修改" and "删除" act on that row.
    void clickingChangingAndDeleting()
    {
        // Two customers share a name and differ only by company type; sales are matched by name,
        // so the one sale with 桂花 shows for both.
        customer("O'Brien", "零售", "公司");
        customer("O'Brien", "零售", "个人");
        customer("张三", "零售", "");
        db::execute(
            c(), "INSERT INTO xs (出库单号, 客户名称, 客户类型, 商品名称) VALUES "
                 "('CPXS202606011', 'O''Brien', '零售', '桂花'), ('CPXS202606012', '张三', '零售', '茶花')");
        reopen();
        // Row 1 is the second of the shared-name customers, the one with 个人.
        ScreenRun::clickRow(grid(), 1);
        QCOMPARE(field("姓         名")->text(), QString("O'Brien"));
        QCOMPARE(list("单位类型")->text(), QString("个人"));
        QCOMPARE(field("联系地址")->text(), QString("昆明市北京路1号"));
        QCOMPARE(names(salesGrid(), "商品名称"), QStringList{"桂花"}); // shared by both O'Briens

        // 修改 renames only the clicked row, and the sales keep the old name.
        ScreenRun::type(field("姓         名"), "O'Neil");
        ScreenRun::click(button("修改"));
        QCOMPARE(messages().texts(), QStringList{});
        QCOMPARE(names(grid()), (QStringList{"O'Brien", "O'Neil", "张三"}));
        QCOMPARE(count("xs", " WHERE 客户名称 = ?", {"O'Brien"}), 1); // sales keep the old name
        QCOMPARE(field("姓         名")->text(), QString());

        // Row 0 is now the remaining shared-name customer with 公司; deleting it leaves the renamed
        // 个人 row.
        ScreenRun::clickRow(grid(), 0);
        ScreenRun::click(button("删除"));
        QCOMPARE(names(grid()), (QStringList{"O'Neil", "张三"}));
        QCOMPARE(count("kh", " WHERE 单位类型 = '个人'"), 1);
        // After 取消, clicking a row and emptying its name makes 修改 refuse.
        ScreenRun::click(button("取消"));
        ScreenRun::clickRow(grid(), 0);
        ScreenRun::type(field("姓         名"), "");
        ScreenRun::click(button("修改"));
        QCOMPARE(messages().texts(), QStringList{"请选择客户信息！"});
    }

    // The list prints the filtered customers whole, numbered, with both filters in its range.
    void printingTheFilteredList()
    {
        customer("甲", "零售", "公司");
        customer("乙", "O'Brien's", "公司");
        // A long name and a 50-character 求购信息 check that the list prints both whole.
        customer("丙丙丙丙丙丙丙丙丙丙", "零售", "公司");
        db::execute(c(), "UPDATE kh SET 求购信息 = ? WHERE 姓名 = '丙丙丙丙丙丙丙丙丙丙'",
                    {QString(QString("求购") + QString(48, QChar(u'桂')))});
        reopen();
        // Together the filters leave 甲 and 丙, never 乙.
        pick(list("按单位类型查询"), "公司");
        pick(list("按客户类型查询"), "零售");
        ScreenRun::click(button("联合查询"));
        ScreenRun::click(button("打印客户信息列表"));
        QCOMPARE(messages().texts(), QStringList{});
        const auto previews = w()->findChildren<report::ReportPreview*>();
        QCOMPARE(previews.size(), 1);
        // The preview is taken and owned so that it is deleted at the end of the test.
        std::unique_ptr<report::ReportPreview> preview(previews.first());
        QTemporaryDir folder;
        const QString text = report::testing::printedText(preview->report(), folder.path(), "customers");
        for (const QString& wanted :
             {QString("客户信息列表"), QString("2026/6/15"),
              QString("报表范围：单位类型：公司    客户类型：零售"), QString("编号1[姓名]"), QString("甲"),
              QString("编号2"), QString("丙丙丙丙丙丙丙丙丙丙"),
              QString(QString("求购") + QString(48, QChar(u'桂'))), QString("[联系地址]"),
              QString("昆明市北京路1号")})
            QVERIFY2(text.contains(report::testing::compact(wanted)), qPrintable(wanted + " not in " + text));
        QVERIFY(!text.contains("乙"));
        // The printed list has exactly the two filtered customers.
        QCOMPARE(preview->report().rowCount, 2);
    }
};

QTEST_MAIN(TestCustomerWindows)
#include "tst_tkhglf.moc"
