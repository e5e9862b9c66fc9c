/*
 * Drives the supplier window stock::Tgysf through ScreenRun and checks both its widgets and the
 * gys table behind it. Each test slot starts from an emptied gys table and a freshly opened
 * window, types into line edits found by their exact captions, clicks buttons, then compares the
 * recorded messages, the stored rows and the grid. Rows inserted straight into the database show
 * in the grid only after the window is hidden and opened again, so those tests reopen before
 * clicking. The recorded message list keeps building within a test unless cleared, so a comparison
 * against one message also proves that no later step added another.
 */
#include "db/dialect.h"
#include "db/query.h"
#include "ui/testing/screenrun.h"
#include "stock/screens/tgysf.h"

#include <QPushButton>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// The nine captions keep their spaces and full-width colons because findControl matches them
// exactly; the add test pairs them by index with its values and with its SELECT's column order, so
// all three orders must agree.
const QStringList kFields = {"供应商名称：", "  联 系 人：", "联系电话：",   "  传    真：", "邮政编码：",
                             "  开户银行：", "银行账号：",   "供应商地址：", "  备    注："};

} // namespace

class TestTgysf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<stock::Tgysf> m_window;

    db::Connection& c() { return m_set->connection(); }
    QLineEdit* field(const QString& caption) { return findControl<QLineEdit>(m_window.get(), caption); }
    QPushButton* button(const QString& text) { return findControl<QPushButton>(m_window.get(), text); }
    // The grid is found by its caption 供应商.
    ui::DataGrid* grid() { return findControl<ui::DataGrid>(m_window.get(), "供应商"); }

    // 名称, 联系人 and 电话 of every row, in the order stored.
    QStringList rows()
    {
        // Each row is joined as "name|contact|phone", with empty columns left empty, e.g.
        // "绿源种苗|王五|".
        db::Query query(c(), "SELECT 名称, 联系人, 电话 FROM gys ORDER BY " + db::Dialect::rowKey());
        query.exec();
        QStringList result;
        while (query.next())
            result << query.value(0).toString() + "|" + query.value(1).toString() + "|" +
                          query.value(2).toString();
        return result;
    }
    // Only the first three fields are filled; the other six keep whatever they already hold.
    void typeSupplier(const QString& name, const QString& contact = {}, const QString& phone = {})
    {
        ScreenRun::type(field("供应商名称："), name);
        ScreenRun::type(field("  联 系 人："), contact);
        ScreenRun::type(field("联系电话："), phone);
    }
    // Used after add, change and delete to check that the window emptied all nine inputs.
    bool fieldsEmpty()
    {
        for (const QString& caption : kFields)
            if (!field(caption)->text().isEmpty())
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }
    // The open must succeed before any control is looked up.
    void init()
    {
        db::execute(c(), "DELETE FROM gys");
        m_run = std::make_unique<ScreenRun>(*m_set);
        m_window = std::make_unique<stock::Tgysf>(m_run->context);
        QVERIFY(ScreenRun::open(m_window.get()));
    }
    // The window is destroyed before the ScreenRun whose context it was built from.
    void cleanup()
    {
        m_window.reset();
        m_run.reset();
    }

    // Each row types one string and expects only what the field's filter lets through: phone, fax
    // and account drop letters and spaces, the postcode drops the dash too, and the name keeps
    // everything, e.g. "0871-65a12345" loses only the "a".
    void layoutAndKeyFilters_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("phone takes dashes") << "联系电话："
                                            << "0871-65a12345"
                                            << "0871-6512345";
        QTest::newRow("fax takes dashes") << "  传    真："
                                          << "0871-x1"
                                          << "0871-1";
        QTest::newRow("account takes dashes") << "银行账号："
                                              << "6222-0200 11"
                                              << "6222-020011";
        QTest::newRow("postcode digits only") << "邮政编码："
                                              << "650-000"
                                              << "650000";
        QTest::newRow("name takes anything") << "供应商名称："
                                             << "滇中-农资 A"
                                             << "滇中-农资 A";
    }
    // Every data row also checks the title, the stay-on-top flag, the initial button states and
    // the nine grid headers, whose order differs from the caption order (地址 comes second).
    void layoutAndKeyFilters()
    {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(m_window->windowTitle(), QString("供应商信息"));
        QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!button("修改")->isEnabled());
        QVERIFY(button("添加")->isEnabled());
        QStringList titles;
        for (int column = 0; column < grid()->model()->columnCount(); ++column)
            titles << grid()->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"名称", "地址", "联系人", "电话", "传真", "邮编", "开户银行",
                                      "银行账号", "备注"}));
        ScreenRun::type(field(caption), typed);
        QCOMPARE(field(caption)->text(), kept);
    }

    void addStoresAllNineFieldsAndRefusesAnEmptyOrRepeatedName()
    {
        // An add with every field empty is refused with a message and stores nothing.
        button("添加")->click();
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入新供应商信息！"});
        QCOMPARE(rows(), QStringList{});

        const QStringList values = {"滇中农资", "李四",    "0871-1234",    "0871-5678", "650000",
                                    "农业银行", "6222-01", "昆明市北京路", "长期合作"};
        for (int i = 0; i < kFields.size(); ++i)
            ScreenRun::type(field(kFields[i]), values[i]);
        // Cleared so that the empty comparison below proves this add raised no message at all.
        m_run->messages.clear();
        ScreenRun::click(button("添加"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        {
            db::Query stored(
                c(), "SELECT 名称, 联系人, 电话, 传真, 邮编, 开户银行, 银行账号, 地址, 备注 FROM gys");
            stored.exec();
            QVERIFY(stored.next());
            for (int i = 0; i < values.size(); ++i)
                QCOMPARE(stored.value(i).toString(), values[i]);
            QVERIFY(!stored.next());
        }
        // A stored add empties all nine fields and leaves the grid on its single new row.
        QVERIFY(fieldsEmpty());
        QCOMPARE(grid()->model()->rowCount(), 1);
        QCOMPARE(grid()->currentRow(), 0);

        // The grid stands on 滇中农资: the same name again is refused, a second one is stored.
        typeSupplier("滇中农资");
        // Refused because the name equals that of the row the grid currently stands on.
        ScreenRun::click(button("添加"));
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入新供应商信息！"});
        typeSupplier("绿源种苗", "王五");
        ScreenRun::click(button("添加"));
        // Still only the earlier message: this add raised none and was stored.
        QCOMPARE(m_run->messages.texts(), QStringList{"请输入新供应商信息！"});
        QCOMPARE(rows(), (QStringList{"滇中农资|李四|0871-1234", "绿源种苗|王五|"}));
        QCOMPARE(grid()->currentRow(), 0);

        // A name held by a row other than the current one is stored again.
        ScreenRun::clickRow(grid(), 1);
        // The duplicate check looks only at the current row, so this name, held by row 0 while row
        // 1 is current, is stored as a third row.
        typeSupplier("滇中农资", "赵六");
        m_run->messages.clear();
        ScreenRun::click(button("添加"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(rows().size(), 3);
        QCOMPARE(rows().last(), QString("滇中农资|赵六|"));
        QCOMPARE(grid()->currentRow(), 0);
    }

    void changeRewritesTheClickedRowAndMovesOn()
    {
        // Inserted directly; hiding and reopening makes the grid load these rows.
        for (const char* name : {"甲公司", "乙公司", "丙公司"})
            db::execute(c(), "INSERT INTO gys (名称, 联系人) VALUES (?, ?)", {name, "原联系人"});
        m_window->hide();
        QVERIFY(ScreenRun::open(m_window.get()));

        // 修改 starts disabled, so this click does nothing and records no message.
        ScreenRun::click(button("修改"));
        QCOMPARE(m_run->messages.texts(), QStringList{}); // still disabled

        ScreenRun::clickRow(grid(), 1);
        QVERIFY(button("修改")->isEnabled());
        QCOMPARE(field("供应商名称：")->text(), QString("乙公司"));
        QCOMPARE(field("  联 系 人：")->text(), QString("原联系人"));
        ScreenRun::type(field("  联 系 人："), "新联系人");
        ScreenRun::type(field("联系电话："), "139-1");
        // Only the clicked row is rewritten; afterwards the grid moves on to the next row, the
        // fields are emptied and 修改 is disabled until another row is clicked.
        ScreenRun::click(button("修改"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(rows(), (QStringList{"甲公司|原联系人|", "乙公司|新联系人|139-1", "丙公司|原联系人|"}));
        QCOMPARE(grid()->currentRow(), 2);
        QVERIFY(fieldsEmpty());
        QVERIFY(!button("修改")->isEnabled());

        // An emptied name is refused.
        ScreenRun::clickRow(grid(), 0);
        // With the name emptied, the change is refused and row 0 keeps its stored values.
        field("供应商名称：")->clear();
        ScreenRun::click(button("修改"));
        QCOMPARE(m_run->messages.texts(), QStringList{"请选择供应商信息！"});
        QCOMPARE(rows().first(), QString("甲公司|原联系人|"));
    }

    void clickingANamelessRowChangesNothing()
    {
        // Clicking a row with an empty name loads nothing, so the text typed beforehand stays and
        // 修改 remains disabled.
        db::execute(c(), "INSERT INTO gys (名称, 联系人) VALUES (?, ?)", {"", "无名"});
        m_window->hide();
        QVERIFY(ScreenRun::open(m_window.get()));
        ScreenRun::type(field("  联 系 人："), "已输入");
        ScreenRun::clickRow(grid(), 0);
        QCOMPARE(field("  联 系 人：")->text(), QString("已输入"));
        QVERIFY(!button("修改")->isEnabled());

        // Nor can it be deleted.
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"数据为空！"});
        QCOMPARE(rows(), QStringList{"|无名|"});
    }

    void deleteRemovesTheCurrentRowWithoutAQuestion()
    {
        for (const char* name : {"甲公司", "乙公司"})
            db::execute(c(), "INSERT INTO gys (名称) VALUES (?)", {name});
        m_window->hide();
        QVERIFY(ScreenRun::open(m_window.get()));
        ScreenRun::clickRow(grid(), 1);
        QVERIFY(button("修改")->isEnabled());
        // The row is removed at once, with no confirmation recorded.
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{});
        QCOMPARE(rows(), QStringList{"甲公司||"});
        QVERIFY(fieldsEmpty());
        QVERIFY(!button("修改")->isEnabled());

        // The fields are empty and 修改 is disabled, yet delete still removes the grid's remaining
        // row; a third delete on the empty grid reports 数据为空！ as the only message.
        ScreenRun::click(button("删除"));
        QCOMPARE(rows(), QStringList{});
        ScreenRun::click(button("删除"));
        QCOMPARE(m_run->messages.texts(), QStringList{"数据为空！"});
    }

    void tooLongTextIsRefusedAndNothingStored()
    {
        // A 200-character name is refused with exactly one information message that names the
        // field, and gys stays empty.
        ScreenRun::type(field("供应商名称："), QString(200, QChar(u'长')));
        ScreenRun::click(button("添加"));
        QCOMPARE(m_run->messages.shown().size(), 1);
        QCOMPARE(m_run->messages.shown().first().kind, ui::testing::RecordingMessages::Kind::Information);
        QVERIFY2(m_run->messages.lastText().contains("供应商名称"), qPrintable(m_run->messages.lastText()));
        QCOMPARE(rows(), QStringList{});
    }
};

QTEST_MAIN(TestTgysf)
#include "tst_tgysf.moc"
