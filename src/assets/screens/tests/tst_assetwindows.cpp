/*
 * Drives the three asset windows (list, record form and query window) through their buttons
 * against a scratch database, and checks what they show, which messages appear and what the
 * capital table holds afterwards. Every test starts from an empty capital table and builds fresh
 * windows wired the way the program wires them. The tests cover registering with its refusals,
 * browsing and the end-of-list state of the move buttons, changing and deleting among identical
 * rows, and querying with in-place cell edits.
 */
#include "assets/fixedassets.h"
#include "assets/screens/tgdzc_c.h"
#include "assets/screens/tgdzc_m.h"
#include "assets/screens/tgdzc_r.h"
#include "db/query.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/testing/screenrun.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// Fourteen texts in caption order. Only name, maker and price vary, so calling it twice with the
// same arguments gives two identical rows.
QStringList asset(const QString& name, const QString& maker, const QString& price)
{
    return {name,     "X1",   maker,  "中国", "2016-5-1", price,  "1",
            "办公室", "张三", "李四", "仓库", "2",        "购买", "10"};
}

// The three windows as the program makes them.
struct AssetWindows
{
    ScreenRun run;
    assets::Tgdzc_m list;
    assets::Tgdzc_r form;
    assets::Tgdzc_c query;

    // run is declared first, so its context exists before the windows that take it. The form also
    // takes the list, and setWindows then links the list to the form and the query window.
    explicit AssetWindows(testing::ScratchAccountSet& set)
        : run(set), list(run.context), form(run.context, list), query(run.context)
    {
        list.setWindows(&form, &query);
    }

    QPushButton* button(QWidget* window, const QString& name)
    {
        return findControl<QPushButton>(window, name);
    }
    void click(QWidget* window, const QString& name) { ScreenRun::click(button(window, name)); }
    // Reads "无记录" when no asset is shown, or "current/total" otherwise.
    QString position() { return form.findChild<QLabel*>("position")->text(); }
    QString shownName() { return findControl<QLineEdit>(&form, "资产名称")->text(); }
    // Which of the form's buttons show, in their order.
    QStringList shownButtons()
    {
        QStringList shown;
        // The names follow the form's layout order, so the compared list comes out in the order
        // the buttons stand.
        for (const char* name : {"最前", "前一个", "后一个", "最后", "添加", "保存", "修改", "删除", "退出"})
            if (button(&form, name)->isVisibleTo(&form))
                shown << name;
        return shown;
    }
    QStringList names(ui::DataGrid* grid)
    {
        QStringList names;
        // Column 0 of every loaded row, which the tests compare against asset names.
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names << grid->model()->index(row, 0).data().toString();
        return names;
    }
};

} // namespace

class TestAssetWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    // The scratch set's connection, used to read the capital table directly rather than through
    // the windows.
    db::Connection& c() { return m_set->connection(); }
    int assetCount() { return db::scalar(c(), "SELECT count(*) FROM capital").toInt(); }

    // Fills the table through FixedAssets::add rather than through the windows. A refused row
    // makes QVERIFY return from this helper, so the remaining rows are not added.
    void addAssets(const QList<QStringList>& rows)
    {
        assets::FixedAssets register_(c());
        for (const QStringList& row : rows)
            QVERIFY(register_.add(row).accepted());
    }

private slots:
    // Set up once for the whole run: each test gets fresh windows but shares this scratch
    // database.
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // Empties capital after every test, so each one starts with no assets and can compare exact
    // row counts.
    void cleanup() { db::execute(c(), "DELETE FROM capital"); }

    void registerAnAsset()
    {
        AssetWindows w(*m_set);
        QVERIFY(ScreenRun::open(&w.list));
        w.click(&w.list, "登记(B)");
        QVERIFY(w.form.isVisible());
        QCOMPARE(w.form.windowModality(), Qt::ApplicationModal);
        QCOMPARE(w.form.findChild<QLabel*>("heading")->text(), QString("固定资产登记"));
        QCOMPARE(w.shownButtons(), QStringList({"添加", "保存", "退出"}));
        QCOMPARE(w.position(), QString("无记录"));

        // Saving with empty fields is refused with kIncomplete, and the save button stays enabled
        // so the user can try again.
        w.click(&w.form, "保存");
        QCOMPARE(w.run.messages.texts(), QStringList({"请输入完整的信息"}));
        QVERIFY(w.button(&w.form, "保存")->isEnabled());

        const QStringList values = asset("车床", "江苏机械厂", "1500");
        // Every caption except 管理员 is typed. That field may stay empty, and the check below then
        // finds the row by 管理员 = ''.
        for (qsizetype i = 0; i < values.size(); ++i)
            if (assets::FixedAssets::kCaptions.at(i) != "管理员")
                ScreenRun::type(findControl<QLineEdit>(&w.form, assets::FixedAssets::kCaptions.at(i)),
                                values.at(i));
        w.click(&w.form, "保存");
        QCOMPARE(w.run.messages.lastText(), QString("资料添加成功!"));
        QCOMPARE(assetCount(), 1);
        QCOMPARE(db::scalar(c(), "SELECT 单价 FROM capital WHERE 管理员 = ''").toString(), QString("1500"));
        // After a successful save the form locks: save is disabled and the form stands on the new
        // asset, shown as 1/1.
        QVERIFY(!w.button(&w.form, "保存")->isEnabled());
        QCOMPARE(w.position(), QString("1/1"));
        QCOMPARE(w.names(w.list.grid()), QStringList({"车床"}));

        // "添加" opens the fields again; too long a name is refused by its caption.
        w.click(&w.form, "添加");
        QCOMPARE(w.shownName(), QString());
        // The name 数控车床一二三四五六七 is eleven characters, one more than 资产名称 allows, so the refusal
        // names the caption and both counts.
        const QStringList longName = asset("数控车床一二三四五六七", "江苏机械厂", "1500");
        for (qsizetype i = 0; i < longName.size(); ++i)
            ScreenRun::type(findControl<QLineEdit>(&w.form, assets::FixedAssets::kCaptions.at(i)),
                            longName.at(i));
        w.click(&w.form, "保存");
        QCOMPARE(w.run.messages.lastText(),
                 QString("“资产名称”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！"));
        // The refused save stored nothing, so the table still holds only the first asset.
        QCOMPARE(assetCount(), 1);
    }

    void browseMovesOverTheList()
    {
        // Three assets in registration order, which is also the order the list shows them.
        addAssets({asset("甲", "a", "1"), asset("乙", "a", "2"), asset("丙", "a", "3")});
        AssetWindows w(*m_set);
        QVERIFY(ScreenRun::open(&w.list));
        w.click(&w.list, "浏览(C)");
        QCOMPARE(w.form.findChild<QLabel*>("heading")->text(), QString("固定资产浏览"));
        QCOMPARE(w.shownButtons(), QStringList({"最前", "前一个", "后一个", "最后", "退出"}));
        QCOMPARE(w.position(), QString("1/3"));
        QCOMPARE(w.shownName(), QString("甲"));
        QVERIFY(findControl<QLineEdit>(&w.form, "资产名称")->isReadOnly());

        w.click(&w.form, "后一个");
        QCOMPARE(w.position(), QString("2/3"));
        // Moving in the form moves the list's current row too.
        QCOMPARE(w.list.grid()->currentRow(), 1); // the list stands on the asset shown
        w.click(&w.form, "后一个");
        QCOMPARE(w.position(), QString("3/3"));
        QVERIFY(w.button(&w.form, "后一个")->isEnabled());
        // Reaching the last asset with 后一个 leaves that button enabled. Only a further click finds
        // no later asset, stays on 3/3 and disables the forward moves.
        w.click(&w.form, "后一个"); // no later asset: it stays and says so
        QCOMPARE(w.position(), QString("3/3"));
        QCOMPARE(w.shownName(), QString("丙"));
        QVERIFY(!w.button(&w.form, "后一个")->isEnabled());
        QVERIFY(!w.button(&w.form, "最后")->isEnabled());
        QVERIFY(w.button(&w.form, "最前")->isEnabled());

        w.click(&w.form, "前一个");
        QCOMPARE(w.position(), QString("2/3"));
        QVERIFY(w.button(&w.form, "后一个")->isEnabled());
        w.click(&w.form, "最前");
        QCOMPARE(w.shownName(), QString("甲"));
        // 最前 disables the backward moves at once, unlike 后一个 reaching the end.
        QVERIFY(!w.button(&w.form, "前一个")->isEnabled());
        w.click(&w.form, "最后");
        QCOMPARE(w.position(), QString("3/3"));
        QVERIFY(!w.button(&w.form, "最后")->isEnabled());
        // None of these moves shows a message.
        QVERIFY(w.run.messages.shown().isEmpty());
    }

    // Managing changes and deletes exactly the asset shown, also among identical ones.
    void manageChangesAndDeletes()
    {
        // The first two rows are identical, so only the picked row's key can tell which of them is
        // changed and deleted.
        addAssets({asset("车床", "a", "1"), asset("车床", "a", "1"), asset("水泵", "b", "2")});
        AssetWindows w(*m_set);
        QVERIFY(ScreenRun::open(&w.list));
        // Standing on row 1 before opening the form picks the second of the two identical lathes,
        // which the form then shows as 2/3.
        w.list.grid()->standOnRow(1);
        w.click(&w.list, "资产管理(A)");
        QCOMPARE(w.shownButtons(), QStringList({"最前", "前一个", "后一个", "最后", "修改", "删除", "退出"}));
        QCOMPARE(w.position(), QString("2/3"));
        ScreenRun::type(findControl<QLineEdit>(&w.form, "放置地点"), "二号仓库");
        w.click(&w.form, "修改");
        QCOMPARE(w.run.messages.texts(), QStringList({"你已经修改成功!"}));
        // Exactly one row took the new place, so its twin at row 0 was left untouched.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM capital WHERE 放置地点 = '二号仓库'").toInt(), 1);

        // Sets the reply to the confirmation to Cancel, which must leave all three rows in place.
        w.run.messages.answer(false);
        w.click(&w.form, "删除");
        QCOMPARE(w.run.messages.lastText(), QString("确定删除吗？"));
        QCOMPARE(w.run.messages.lastTitle(), QString("你确定？"));
        QCOMPARE(assetCount(), 3);
        w.run.messages.answer(true);
        w.click(&w.form, "删除");
        QCOMPARE(assetCount(), 2);
        // The deleted row is the changed one. The form stays on the same index, which now holds
        // 水泵, shown as 2/2.
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM capital WHERE 放置地点 = '二号仓库'").toInt(), 0);
        QCOMPARE(w.position(), QString("2/2"));
        QCOMPARE(w.shownName(), QString("水泵"));
    }

    void queryWindow()
    {
        // The prices are 999, 1500 and 面议. Only texts that are numbers count in a numeric
        // comparison, so 面议 never matches one.
        addAssets({asset("电脑", "联想", "999"), asset("车床", "江苏机械厂", "1500"),
                   asset("拖拉机", "东方红", "面议")});
        AssetWindows w(*m_set);
        QVERIFY(ScreenRun::open(&w.list));
        w.click(&w.list, "查询(D)");
        QVERIFY(w.query.isVisible());
        QCOMPARE(w.query.windowModality(), Qt::ApplicationModal);
        auto* field = findControl<ui::PickList>(&w.query, "字段");
        auto* comparison = findControl<ui::PickList>(&w.query, "比较");
        auto* value = findControl<QLineEdit>(&w.query, "值");
        auto* grid = findControl<ui::DataGrid>(&w.query, "查询结果");
        QCOMPARE(field->currentText(), QString("固定资产名称"));
        // The first field is a text field, so the comparison is fixed at "=" and disabled.
        QVERIFY(!comparison->isEnabled());

        w.click(&w.query, "查询");
        // An empty value is refused with kNoCondition.
        QCOMPARE(w.run.messages.texts(), QStringList({"请输入条件！"}));

        field->setCurrentText("制造商");
        // A maker containing "机" matches only the second asset. Enter in the value field runs the
        // query just as the button does.
        ScreenRun::type(value, "机");
        QTest::keyClick(value, Qt::Key_Return);
        QCOMPARE(w.names(grid), QStringList({"车床"}));

        field->setCurrentText("单价");
        QVERIFY(comparison->isEnabled());
        comparison->setCurrentText(">");
        ScreenRun::type(value, "1000");
        w.click(&w.query, "查询");
        // "> 1000" keeps 1500 and drops 999, and 面议 is left out because it is not a number.
        QCOMPARE(w.names(grid), QStringList({"车床"}));

        ScreenRun::type(value, "1000 or 1=1");
        w.click(&w.query, "查询");
        // A value that is not a number is refused, and the grid keeps the previous results.
        QCOMPARE(w.run.messages.lastText(), QString("“单价”中的“1000 or 1=1”不是有效的数字，请重新输入！"));
        QCOMPARE(w.names(grid), QStringList({"车床"}));

        field->setCurrentText("购买时间");
        // Choosing the date field resets the comparison to "=" and disables it.
        QCOMPARE(comparison->currentText(), QString("="));
        QVERIFY(!comparison->isEnabled());
        // "2016-05-01" is another form of the stored "2016-5-1", so all three assets match on that
        // same day.
        ScreenRun::type(value, "2016-05-01");
        w.click(&w.query, "查询");
        QCOMPARE(w.names(grid), QStringList({"电脑", "车床", "拖拉机"}));
        // Only two messages have appeared so far: the missing-condition refusal and the bad-number
        // refusal.
        QCOMPARE(w.run.messages.shown().size(), 2);

        // Cells are edited in place: the change goes to that asset; too long a text is refused.
        QAbstractItemModel* shown = grid->model();
        // The column comes from kColumns, whose order the result grid follows.
        const QModelIndex place = shown->index(1, assets::FixedAssets::kColumns.indexOf("放置地点"));
        QVERIFY(shown->flags(place) & Qt::ItemIsEditable);
        QVERIFY(!(shown->flags(shown->index(1, 14)) & Qt::ItemIsEditable)); // 固定资产编号
        // The value is typed with spaces around it. The table then holds exactly "二号仓库", so the
        // spaces are not stored.
        QVERIFY(shown->setData(place, " 二号仓库 "));
        // QTRY_COMPARE waits because the grid is read again by a queued call, after setData has
        // already returned.
        QTRY_COMPARE(shown->index(1, place.column()).data().toString(), QString("二号仓库"));
        QCOMPARE(db::scalar(c(), "SELECT 固定资产名称 FROM capital WHERE 放置地点 = '二号仓库'").toString(),
                 QString("车床"));
        // An eleven-character 放置地点 is refused: setData returns false and the row keeps "二号仓库".
        QVERIFY(!shown->setData(shown->index(1, place.column()), "第二号大型仓库的北面墙"));
        QCOMPARE(w.run.messages.lastText(),
                 QString("“放置地点”最多只能输入10个字符，现在输入了11个字符，请修改后再保存！"));
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM capital WHERE 放置地点 = '二号仓库'").toInt(), 1);
    }
};

QTEST_MAIN(TestAssetWindows)
#include "tst_assetwindows.moc"
