#include "db/query.h"
#include "db/transaction.h"
#include "testbackend.h"
#include "ui/actionrunner.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"
#include "ui/testing/recordingmessages.h"

#include <QScrollBar>
#include <QtTest>

using namespace cropdesk;

class TestGridModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;
    db::Connection& c() { return m_set->connection(); }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }
    void cleanupTestCase() { m_set.reset(); }

    void aMillionRowLedgerOpensWithoutReadingItAll()
    {
        {
            db::Transaction tx(c());
            db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) "
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                             "SELECT 'x', i, ? FROM n",
                        {"2026-06-15"});
            tx.commit();
        }
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM zj").toInt(), 1000000);

        ui::SqlPageModel model;
        ui::DataGrid grid;
        grid.setModel(&model);
        grid.resize(600, 400);
        model.setSelection(c(), {"SELECT rowid AS rowkey, 类型, 金额, 时间, 备注 FROM zj", {}, "\"ID\" DESC"});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QCOMPARE(model.rowsRead(), ui::SqlPageModel::kPageSize);
        QCOMPARE(model.columnCount(), 4); // the row key is not shown
        QCOMPARE(model.value(0, "金额").toDouble(), 1000000.0);
        QVERIFY(model.rowKey(0).isValid());

        // Scrolling to the end of what is loaded reads one more page, not the rest.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QTRY_COMPARE(model.rowsRead(), 2 * ui::SqlPageModel::kPageSize);
        QCOMPARE(model.value(ui::SqlPageModel::kPageSize, "金额").toDouble(), 1000000.0 - ui::SqlPageModel::kPageSize);

        // Sorting by a title reads the first page again in the new order.
        grid.sortByTitle(model.columnIndex("金额"));
        QCOMPARE(model.rowsRead(), ui::SqlPageModel::kPageSize);
        QCOMPARE(model.value(0, "金额").toDouble(), 1.0);

        db::execute(c(), "DELETE FROM zj");
    }

    void bindsParametersAndShowsDates()
    {
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)", {"种子", -12.5, "2026-06-01"});
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)", {"化肥", 3.0, "2026-06-02"});
        ui::SqlPageModel model;
        model.setSelection(c(), {"SELECT rowid AS rowkey, 类型, 金额, 时间 FROM zj WHERE 金额 < ?", {0}, "时间"});
        model.setTitles({"资金来源/用途", "金额", "时间"});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("资金来源/用途"));
        QCOMPARE(model.index(0, 1).data().toString(), QString("-12.5"));
        QCOMPARE(model.index(0, 2).data().toString(), QString("2026/6/1"));
        db::execute(c(), "DELETE FROM zj");
    }

    void aNumberThatIsNotOneWritesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("lone point") << ".";
        QTest::newRow("two points") << "1.2.3";
    }
    void aNumberThatIsNotOneWritesNothing()
    {
        QFETCH(QString, typed);
        ui::testing::RecordingMessages messages;
        ui::NumberField amount;
        amount.setAccessibleName("金额");
        amount.setText(typed);
        const bool done = ui::runAction(messages, nullptr, [&] {
            db::Transaction tx(c());
            db::execute(c(), "INSERT INTO zj (类型) VALUES (?)", {"入账"});
            db::execute(c(), "UPDATE zj SET 金额 = ?", {amount.requireNumber()});
            tx.commit();
        });
        QVERIFY(!done);
        QCOMPARE(messages.texts(), QStringList({"“金额”中的“" + typed + "”不是有效的数字，请重新输入！"}));
        QCOMPARE(db::scalar(c(), "SELECT count(*) FROM zj").toInt(), 0);
    }
};

QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
