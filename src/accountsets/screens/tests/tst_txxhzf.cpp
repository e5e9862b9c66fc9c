/*
 * Tests the branch summary window. It adds up the data of the account sets picked in its 帐套 grid
 * and shows the result across eleven tabs, with a totals line under some of the grids. Two scratch
 * account sets are created once for the whole run, and each gets the same leased plot and ledger,
 * so every expected sum is twice one branch's figure. Each test gets a fresh window logged into
 * the first set. A test that adds rows to the shared sets deletes them again, because later tests
 * read the same data.
 */
#include "accountsets/screens/txxhzf.h"
#include "db/query.h"
#include "db/values.h"
#include "ui/gridexport.h"
#include "ui/testing/screenrun.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace cropdesk;
using testing::ScreenRun;
using ui::testing::findControl;

namespace {

// One branch's leased plot and its ledger: rent paid, rent refunded, another income.
void addLeasedPlotAndLedger(const db::Connection& c)
{
    db::execute(c,
                "INSERT INTO td (土地编号, 面积, 土地类型, 每生产周期租金) VALUES ('A1', 10, '租入地', 500)");
    // Per branch, the rent entries net to 300 + -500 = -200, and the positive entries, 300 and
    // 100, make 400 of income.
    for (const auto& [type, amount] :
         {std::pair{"租金", 300}, std::pair{"租金", -500}, std::pair{"其它", 100}})
        db::execute(c, "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)",
                    {QString(type), amount, db::dateValue(QDate(2026, 6, 1))});
}

} // namespace

class TestTxxhzf : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_a;
    std::unique_ptr<testing::ScratchAccountSet> m_b;
    std::unique_ptr<ScreenRun> m_run;
    std::unique_ptr<accountsets::Txxhzf> m_window;

    // Looks a grid up by its name: a tab caption, or 帐套 for the list of account sets.
    ui::DataGrid* grid(const QString& name) { return findControl<ui::DataGrid>(m_window.get(), name); }
    QPushButton* summarise() { return findControl<QPushButton>(m_window.get(), "汇总数据"); }
    // The totals line under a tab's grid.
    QString totals(const QString& tab)
    {
        // Exactly one label is expected. Any other count comes back as text such as "(0 labels)",
        // so a tab without a totals line fails a comparison instead of reading from an empty list.
        const auto labels = grid(tab)->parentWidget()->findChildren<QLabel*>();
        return labels.size() == 1 ? labels.first()->text() : QString("(%1 labels)").arg(labels.size());
    }
    QStringList row(const QString& tab, int at)
    {
        QStringList values;
        QAbstractItemModel* model = grid(tab)->model();
        // Every column of the row as text, in the model's column order.
        for (int column = 0; column < model->columnCount(); ++column)
            values << model->index(at, column).data().toString();
        return values;
    }
    void select(const QString& name)
    {
        QAbstractItemModel* model = grid("帐套")->model();
        for (int at = 0; at < model->rowCount(); ++at) {
            // Matches on the first column, the account set name; a name that is not listed fails
            // the test and reports that name.
            if (model->index(at, 0).data().toString() == name)
                return ScreenRun::clickRow(grid("帐套"), at);
        }
        QFAIL(qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        // Created once for all tests, so any data a test adds must be removed by that same test.
        m_a = std::make_unique<testing::ScratchAccountSet>();
        m_b = std::make_unique<testing::ScratchAccountSet>();
        addLeasedPlotAndLedger(m_a->connection());
        addLeasedPlotAndLedger(m_b->connection());
    }
    void cleanupTestCase()
    {
        m_b.reset();
        m_a.reset();
    }
    void init()
    {
        // Each window is opened as a user of m_a.
        m_run = std::make_unique<ScreenRun>(*m_a);
        m_window = std::make_unique<accountsets::Txxhzf>(m_run->context);
        QVERIFY(ScreenRun::open(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_run.reset();
    }

    void showsTheAccountSetsAndElevenTabs()
    {
        QCOMPARE(m_window->windowTitle(), QString("账套信息汇总（分公司信息汇总）"));
        auto* tabs = m_window->findChild<QTabWidget*>();
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        QCOMPARE(captions, (QStringList{"人员信息", "临工信息", "土地信息", "生产资料库存信息",
                                        "产品库存信息", "资金信息", "原始种植信息", "实际调查信息",
                                        "单株实际信息", "生产资料损耗", "产品损耗"}));
        for (const QString& caption : captions)
            QCOMPARE(grid(caption)->toolTip(), QString("点击标题排序！"));
        QStringList listed;
        for (int at = 0; at < grid("帐套")->model()->rowCount(); ++at)
            listed << grid("帐套")->model()->index(at, 0).data().toString();
        QVERIFY(listed.contains(m_a->name()));
        QVERIFY(listed.contains(m_b->name()));
        QVERIFY(findControl<QPlainTextEdit>(m_window.get(), "您已选择的帐套：")->isReadOnly());
        QVERIFY(grid("帐套")->hasFocus());
    }

    void refusesAnEmptySelection()
    {
        ScreenRun::click(summarise());
        // Summing with no set picked is refused with a message.
        QCOMPARE(m_run->messages.texts(), QStringList{"请选择要汇总的帐套！"});
    }

    // Two branches with the same plot and ledger: both count, and the rent type booked both
    // ways counts on both sides.
    void sumsTheSelectedBranches()
    {
        // Picked in the other order; listed in the order of the list.
        const QStringList inListOrder = m_a->name() < m_b->name() ? QStringList{m_a->name(), m_b->name()}
                                                                  : QStringList{m_b->name(), m_a->name()};
        // Assumes the 帐套 grid lists names in ascending string order; the later name is clicked
        // first.
        select(inListOrder.last());
        select(inListOrder.first());
        ScreenRun::click(summarise());
        QVERIFY2(m_run->messages.shown().isEmpty(), qPrintable(m_run->messages.texts().join('\n')));
        // The box of chosen sets shows them one per line, in list order rather than click order.
        QCOMPARE(findControl<QPlainTextEdit>(m_window.get(), "您已选择的帐套：")->toPlainText(),
                 inListOrder.join('\n'));

        QCOMPARE(grid("土地信息")->model()->rowCount(), 1);
        // Both branches' A1 fold into one 租入地 row: 10 + 10 mu of area and 500 + 500 of rent.
        QCOMPARE(row("土地信息", 0), (QStringList{"租入地", "20", "1000"}));
        QCOMPARE(grid("土地信息")->model()->headerData(2, Qt::Horizontal).toString(),
                 QString("每生产周期租金"));
        QCOMPARE(totals("土地信息"),
                 QString("合计土地面积：20亩    合计租金支出：1000元    合计租金收入：元"));
        // 其它 is 100 from each branch; 租金 is (300 - 500) from each, which makes -400.
        QCOMPARE(row("资金信息", 0), (QStringList{"其它", "200"}));
        QCOMPARE(row("资金信息", 1), (QStringList{"租金", "-400"}));
        // Income of 800 is the positive entries, (300 + 100) × 2; spending of -1000 is the refund,
        // -500 × 2; the balance is 800 - 1000 = -200.
        QCOMPARE(totals("资金信息"), QString("合计收入：800元    合计支出：-1000元      资金结余：-200元"));
        QCOMPARE(totals("人员信息"), QString("合计人数：2人"));
        // Each branch has one staff row, and the two rows read the same.
        QCOMPARE(row("人员信息", 0), row("人员信息", 1));
        // With no single-plant rows, the total is left blank after its caption.
        QCOMPARE(totals("单株实际信息"), QString("合计实际产量："));
        // This tab has no totals line at all.
        QCOMPARE(totals("生产资料库存信息"), QString("(0 labels)"));
        // A screen reader hears the totals themselves.
        const auto labels = grid("资金信息")->parentWidget()->findChildren<QLabel*>();
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(labels.first());
        QCOMPARE(heard->text(QAccessible::Name), totals("资金信息"));

        // Selecting again and summing once more shows the same, not twice as much.
        ScreenRun::click(summarise());
        // The second summary replaces the first, so the figures are unchanged rather than doubled.
        QCOMPARE(row("土地信息", 0), (QStringList{"租入地", "20", "1000"}));
    }

    // Many rows are handed to the grid a page at a time; sorting and exporting take them all.
    void largeTabsSortAndExportEveryRow()
    {
        const db::Connection& c = m_b->connection();
        // Emptied first, so the branch holds only the rows added below.
        db::execute(c, "DELETE FROM lg");
        // Inserted from age 250 down to 1, so insertion order is the reverse of ascending age.
        for (int age = 250; age >= 1; --age)
            db::execute(c, "INSERT INTO lg (姓名, 性别, 年龄) VALUES (?, '男', ?)",
                        {QString("工%1").arg(age), age});
        select(m_b->name());
        ScreenRun::click(summarise());
        ui::DataGrid* workers = grid("临工信息");
        QCOMPARE(totals("临工信息"), QString("合计人数：250人"));
        // Only the first 200 of the 250 rows are in the model, while the totals count all 250.
        QCOMPARE(workers->model()->rowCount(), 200);
        QCOMPARE(row("临工信息", 0), (QStringList{"工250", "男", "250"}));
        workers->sortByTitle(2);
        // 工1 was among the 50 rows not yet handed to the grid, so the sort reached every row.
        QCOMPARE(row("临工信息", 0), (QStringList{"工1", "男", "1"}));

        QTemporaryDir folder;
        const QString path = folder.filePath("临工.csv");
        QVERIFY(ui::exportGrid(*workers, exporting::Format::Csv, path).ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One header line plus 250 rows, each ending in a newline.
        QCOMPARE(file.readAll().count('\n'), 251);
        // The sets are shared across tests, so the workers are removed again.
        db::execute(c, "DELETE FROM lg");
    }
};

QTEST_MAIN(TestTxxhzf)
#include "tst_txxhzf.moc"
