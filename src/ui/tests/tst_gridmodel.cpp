/*
 * Tests ui::SqlPageModel and ui::DataGrid over the zj table of a scratch account set. It covers
 * paging through a million rows, keeping the chosen row by its key across sorting and rereading,
 * and exporting from the grid's context menu or directly with exportGrid. It also covers bound
 * query parameters with date display, and a NumberField whose text is no number stopping a
 * ui::runAction before anything is written. Every test that fills zj empties it at its end, so the
 * next one starts from an empty table.
 */
#include "db/query.h"
#include "db/transaction.h"
#include "testbackend.h"
#include "ui/actionrunner.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/gridexport.h"
#include "ui/sqlpagemodel.h"
#include "ui/testing/recordingmessages.h"

#include <QAction>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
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
            // A recursive query produces 1 to 1000000 inside the database in one statement, so
            // each row's 金额 equals its insertion number. The single bound parameter gives every
            // row the same date. One transaction keeps the million inserts to a single commit.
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
        // The selection holds the query, its parameters and a sort. rowid is read as rowkey so
        // rows can be identified without being shown. The test expects "ID" DESC to put the last
        // inserted row (金额 1000000) first.
        model.setSelection(c(), {"SELECT rowid AS rowkey, 类型, 金额, 时间, 备注 FROM zj", {}, "\"ID\" DESC"});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        // Opening reads exactly one page of the million rows.
        QCOMPARE(model.rowsRead(), ui::SqlPageModel::kPageSize);
        QCOMPARE(model.columnCount(), 4); // the row key is not shown
        QCOMPARE(model.value(0, "金额").toDouble(), 1000000.0);
        QVERIFY(model.rowKey(0).isValid());

        // Scrolling to the end of what is loaded reads one more page, not the rest.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        // QTRY_ because the extra page may be read after setValue returns.
        QTRY_COMPARE(model.rowsRead(), 2 * ui::SqlPageModel::kPageSize);
        // Row kPageSize is the first row of the second page. Counting down from 1000000, it holds
        // 1000000 - kPageSize.
        QCOMPARE(model.value(ui::SqlPageModel::kPageSize, "金额").toDouble(), 1000000.0 - ui::SqlPageModel::kPageSize);

        // Sorting by a title reads the first page again in the new order.
        grid.sortByTitle(model.columnIndex("金额"));
        // Sorting starts over with one page. The first click sorts 金额 ascending, so row 0 holds 1.
        QCOMPARE(model.rowsRead(), ui::SqlPageModel::kPageSize);
        QCOMPARE(model.value(0, "金额").toDouble(), 1.0);

        db::execute(c(), "DELETE FROM zj");
    }

    // The row the user chose stays chosen, found by its key, when the grid is sorted by a title or
    // read again; a row that is gone leaves the grid on no row. Only the user's own choice (click
    // or keys) tells the window a row was chosen.
    void theChosenRowStaysChosen()
    {
        {
            db::Transaction tx(c());
            // 500 rows with 金额 1 to 500 and no date.
            db::execute(c(), "INSERT INTO zj (类型, 金额) "
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                             "SELECT 'x', i FROM n");
            tx.commit();
        }
        ui::SqlPageModel model;
        ui::DataGrid grid;
        grid.setModel(&model);
        grid.setTitleSorting(true);
        grid.resize(600, 400);
        // Sorted by "ID" ascending, row n holds 金额 n + 1, so row 10 below holds 11.
        model.setSelection(c(), {"SELECT rowid AS rowkey, 类型, 金额 FROM zj", {}, "\"ID\""});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QList<int> chosen;
        connect(&grid, &ui::DataGrid::rowChosen, this, [&](int row) { chosen << row; });
        const auto current = [&] { return model.value(grid.currentRow(), "金额").toInt(); };

        // standOnRow moves the current row without counting as the user's choice, so rowChosen
        // stays silent.
        grid.standOnRow(10);
        QCOMPARE(current(), 11);
        QVERIFY(chosen.isEmpty());
        // Ascending keeps it on the first page, descending puts it past it: read as far as that row.
        grid.sortByTitle(model.columnIndex("金额"));
        QCOMPARE(current(), 11);
        // A second click on the same title sorts descending. There 金额 v sits at row 500 - v, so
        // the row holding 11 is found at 489 and the model reads on until that row is loaded.
        grid.sortByTitle(model.columnIndex("金额"));
        QCOMPARE(grid.currentRow(), 489);
        QCOMPARE(current(), 11);
        QCOMPARE(grid.pickedRow()->key, model.rowKey(489).toLongLong());
        QCOMPARE(grid.pickedRow()->shown.size(), 3);

        // Deleting 401 to 500 leaves 400 rows. Descending, 11 now sits at 400 - 11 = 389, and
        // reread finds it again by its key.
        db::execute(c(), "DELETE FROM zj WHERE 金额 > 400");
        grid.reread();
        QCOMPARE(current(), 11);
        QCOMPARE(grid.currentRow(), 389);
        // A key press is the user's own choice, so rowChosen fires once with the new row 390,
        // which holds 10.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(chosen, QList<int>{390});
        QCOMPARE(current(), 10);

        db::execute(c(), "DELETE FROM zj WHERE 金额 = 10");
        grid.reread();
        QCOMPARE(grid.currentRow(), -1);
        QVERIFY(!grid.pickedRow());
        db::execute(c(), "DELETE FROM zj");
    }

    // The context menu exports every row of the grid's query in the order shown, not only the
    // page read so far, with the visible columns under their titles.
    void exportsFromTheContextMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // %1 is filled with the native path. In the last row the folder 没有 does not exist inside
        // the temporary folder, so writing fails and only the start of the message, up to the
        // reason, is compared.
        QTest::newRow("csv") << "导出到CSV…" << "资金.csv" << "已导出 250 行到 %1。";
        QTest::newRow("excel") << "导出到Excel…" << "资金.xlsx" << "已导出 250 行到 %1。";
        QTest::newRow("missing folder") << "导出到CSV…" << "没有/资金.csv" << "导出失败：无法写入文件 %1：";
    }
    void exportsFromTheContextMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        QFETCH(QString, message);
        {
            db::Transaction tx(c());
            // Row i gets 类i, 金额 i, a June date of i % 28 + 1 padded to two digits (i = 1 gives
            // 06-02), and a 备注 that ends up hidden.
            for (int i = 1; i <= 250; ++i)
                db::execute(c(), "INSERT INTO zj (类型, 金额, 时间, 备注) VALUES (?, ?, ?, ?)",
                            {QString("类%1").arg(i), i, QString("2026-06-%1").arg(i % 28 + 1, 2, 10, QChar('0')), "隐藏"});
            tx.commit();
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(file);
        ui::testing::RecordingMessages messages;
        ui::setExportMessages(&messages);
        QString suggested;
        ui::setExportPathPicker([&](QWidget*, exporting::Format, const QString& name) {
            suggested = name;
            return path;
        });

        ui::SqlPageModel model;
        ui::DataGrid grid;
        grid.setAccessibleName("资金明细");
        grid.setModel(&model);
        model.setSelection(c(), {"SELECT rowid AS rowkey, 类型, 金额, 时间, 备注 FROM zj", {}, "\"ID\""});
        model.setTitles({"资金来源/用途", "金额", "时间", "备注"});
        // Column 3 is 备注, so the export must leave it out.
        grid.setColumnHidden(3, true);
        grid.sortByTitle(1);
        grid.sortByTitle(1); // descending
        // Only one page is loaded, so the 250 rows in the file must come from the query rather
        // than from the rows already read.
        QCOMPARE(model.rowsRead(), ui::SqlPageModel::kPageSize);

        QAction* command = nullptr;
        // If several actions had the same text, the last one would be taken; the test then
        // requires that one to exist.
        for (QAction* candidate : grid.actions())
            if (candidate->text() == action)
                command = candidate;
        QVERIFY(command);
        QCOMPARE(command->shortcut(), QKeySequence(action.contains("CSV") ? "Ctrl+Shift+C" : "Ctrl+Shift+E"));
        command->trigger();

        // The picker is offered the grid's accessible name plus the file's extension: both data
        // rows with a .csv file expect 资金明细.csv.
        QCOMPARE(suggested, "资金明细" + file.mid(file.lastIndexOf('.')));
        QCOMPARE(messages.shown().size(), 1);
        // The message shows the path with the platform's separators, so the expected text converts
        // the path the same way.
        QVERIFY2(messages.lastText().startsWith(message.arg(QDir::toNativeSeparators(path))),
                 qPrintable(messages.lastText()));
        QFile written(path);
        if (message.startsWith("导出失败")) {
            // A write that fails is reported as a warning, and no file is left behind.
            QCOMPARE(messages.shown().constFirst().kind, ui::testing::RecordingMessages::Kind::Warning);
            QVERIFY(!written.exists());
        } else if (file.endsWith(".xlsx")) {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(written.read(2) == "PK");
        } else {
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = written.readAll().split('\n');
            QCOMPARE(lines.size(), 252); // titles, 250 rows, and the empty end after the last line
            // The file starts with the UTF-8 byte order mark, then the three visible titles. Lines
            // end in CRLF, so splitting at \n leaves a \r at the end of each line.
            QCOMPARE(lines.at(0), QByteArray("\xEF\xBB\xBF资金来源/用途,金额,时间\r"));
            // Descending by 金额, the first data line is row 250, dated 250 % 28 + 1 = 27.
            QCOMPARE(lines.at(1), QByteArray("类250,250,2026-06-27\r"));
            QCOMPARE(lines.at(250), QByteArray("类1,1,2026-06-02\r"));
        }
        // Clears the hooks set above, whose lambda and messages refer to locals of this test that
        // end when it returns.
        ui::setExportPathPicker({});
        ui::setExportMessages(nullptr);
        db::execute(c(), "DELETE FROM zj");
    }

    // A grid over a plain model exports the rows it holds.
    void exportsAPlainModel()
    {
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({"名称", "数量"});
        model.setData(model.index(0, 0), "甲");
        model.setData(model.index(0, 1), 1.5);
        model.setData(model.index(1, 0), "乙,丙");
        ui::DataGrid grid;
        grid.setModel(&model);
        QTemporaryDir folder;
        const QString path = folder.filePath("plain.csv");
        // exportGrid reads the rows and titles the model holds, and ok() on its result reports
        // success.
        QVERIFY(ui::exportGrid(grid, exporting::Format::Csv, path).ok());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // 乙,丙 holds a comma, so it is quoted. The unset second cell of row two leaves nothing
        // after the last comma, and 1.5 is written as it is.
        QCOMPARE(written.readAll(), QByteArray("\xEF\xBB\xBF名称,数量\r\n甲,1.5\r\n\"乙,丙\",\r\n"));
    }

    void bindsParametersAndShowsDates()
    {
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)", {"种子", -12.5, "2026-06-01"});
        db::execute(c(), "INSERT INTO zj (类型, 金额, 时间) VALUES (?, ?, ?)", {"化肥", 3.0, "2026-06-02"});
        ui::SqlPageModel model;
        // The ? is bound to 0, so only the -12.5 row passes; 时间 is the sort.
        model.setSelection(c(), {"SELECT rowid AS rowkey, 类型, 金额, 时间 FROM zj WHERE 金额 < ?", {0}, "时间"});
        model.setTitles({"资金来源/用途", "金额", "时间"});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("资金来源/用途"));
        // Column indexes count only the shown columns: rowkey is hidden, so 0 is 类型 and 1 is 金额.
        QCOMPARE(model.index(0, 1).data().toString(), QString("-12.5"));
        // Dates show as year/month/day without leading zeros.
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
        // requireNumber throws db::InputError inside the action. runAction shows its text and
        // returns false, and the test expects the uncommitted transaction to leave no inserted row
        // behind.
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
