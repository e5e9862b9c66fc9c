#include "db/pickedrow.h"
#include "rowcase.h"
#include "shell/tmanin.h"
#include "shell/windowregistry.h"
#include "testbackend.h"
#include "ui/datagrid.h"
#include "ui/testing/findcontrol.h"
#include "ui/testing/recordingmessages.h"
#include "ui/testing/screenrun.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

using namespace cropdesk;
using ui::testing::findControl;

namespace {

const QList<testing::RowCase>& cases()
{
    static const QList<testing::RowCase> all = [] {
        QList<testing::RowCase> list;
        list << testing::salesRowCases();
        list << testing::peopleRowCases();
        list << testing::stockRowCases();
        list << testing::landRowCases();
        return list;
    }();
    return all;
}

int columnTitled(const ui::DataGrid* grid, const QString& title)
{
    const QAbstractItemModel* model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == title)
            return column;
    }
    return -1;
}

int rowHolding(const ui::DataGrid* grid, int column, const QString& text)
{
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, column).data().toString().trimmed() == text)
            return row;
    }
    return -1;
}

// The grid of that accessible name, or the one grid inside the control of that name, or (no name)
// the window's one grid.
ui::DataGrid* gridOf(QWidget* window, const QString& name)
{
    QList<ui::DataGrid*> found;
    for (ui::DataGrid* grid : window->findChildren<ui::DataGrid*>()) {
        bool inside = name.isEmpty();
        for (QWidget* w = grid; w && w != window && !inside; w = w->parentWidget())
            inside = w->accessibleName() == name;
        if (inside)
            found << grid;
    }
    return found.size() == 1 ? found.first() : nullptr;
}

void clickTitle(ui::DataGrid* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
}

} // namespace

// Every window that acts on a row the user picks in a grid: after a click on a title the action
// still falls on the chosen row, and a row another workstation changed meanwhile is refused.
class TestRowIdentity : public QObject
{
    Q_OBJECT

    core::Session m_session;
    ui::testing::RecordingMessages m_messages;
    QTemporaryDir m_folder;
    std::unique_ptr<ui::AppContext> m_context;
    std::unique_ptr<shell::WindowRegistry> m_windows;
    std::unique_ptr<testing::ScratchAccountSet> m_set;
    QWidget m_mainWindow; // stands in for the main window between the cases

    // A fresh account set for the case, with its rows, and the case's window open on it.
    QWidget* openOnFreshRows(const testing::RowCase& rowCase)
    {
        m_set = std::make_unique<testing::ScratchAccountSet>();
        m_session.MainConnection = m_set->openAnother();
        m_session.AccountSet = m_set->name();
        rowCase.store(m_set->connection());
        m_messages.clear();
        QWidget* window = m_windows->window(rowCase.window);
        if (!window || !testing::ScreenRun::open(window))
            return nullptr;
        if (rowCase.prepare)
            rowCase.prepare(window);
        return window;
    }

    // Chooses the row as a user may: a click on another row, then the arrow keys onto it. Gives
    // the grid and its marker column.
    std::pair<ui::DataGrid*, int> choose(QWidget* window, const testing::RowCase& rowCase)
    {
        ui::DataGrid* grid = gridOf(window, rowCase.grid);
        if (!grid) {
            qWarning("no single grid named %s", qPrintable(rowCase.grid));
            return {nullptr, -1};
        }
        testing::showPageOf(grid);
        const int marker = columnTitled(grid, rowCase.markerTitle);
        const int row = rowHolding(grid, marker, rowCase.chosen);
        if (marker < 0 || row < 0 || grid->model()->rowCount() < 2) {
            qWarning("marker column %d, chosen row %d of %d", marker, row, grid->model()->rowCount());
            return {nullptr, -1};
        }
        // The pointer comes over the grid to click it.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        testing::ScreenRun::clickRow(grid, row == 0 ? 1 : row - 1);
        QTest::keyClick(grid, row == 0 ? Qt::Key_Up : Qt::Key_Down);
        QCoreApplication::processEvents();
        if (grid->currentRow() != row) {
            qWarning("the arrow keys went to row %d, not %d", grid->currentRow(), row);
            return {nullptr, -1};
        }
        return {grid, marker};
    }

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_context = std::make_unique<ui::AppContext>(ui::AppContext{
            m_session, m_messages, m_folder.path(), testing::configUnderTest(), [](const QString&) { return true; }});
        m_windows = std::make_unique<shell::WindowRegistry>(*m_context);
        m_windows->createAll();
        m_session.CurrentDepartment = QStringLiteral("办公室");
        m_session.CurrentUser = QStringLiteral("系统管理员");
        m_session.permissions = {true, true, true, true, true, true};
        m_mainWindow.show();
    }
    void cleanup()
    {
        for (const QString& name : m_windows->creationOrder()) {
            if (QWidget* window = m_windows->window(name))
                window->hide();
        }
        m_session.MainConnection.close();
        m_set.reset();
        // The main window takes the focus back, as when a window is closed; else a window shown
        // again for the next case would never become active and see no focus.
        m_mainWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_mainWindow));
    }

    void theChosenRowIsActedOnAfterASort_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(qPrintable(cases().at(i).name)) << i;
    }
    void theChosenRowIsActedOnAfterASort()
    {
        QFETCH(int, index);
        const testing::RowCase& rowCase = cases().at(index);
        QWidget* window = openOnFreshRows(rowCase);
        QVERIFY(window);
        const auto [grid, marker] = choose(window, rowCase);
        QVERIFY2(grid, "the chosen row is not shown");
        if (!rowCase.sortTitle.isEmpty()) {
            const int before = grid->currentRow();
            clickTitle(grid, columnTitled(grid, rowCase.sortTitle));
            QVERIFY2(rowHolding(grid, marker, rowCase.chosen) != before, "the sort did not move the chosen row");
            QCOMPARE(grid->model()->index(grid->currentRow(), marker).data().toString().trimmed(), rowCase.chosen);
        }
        for (int i = 0; i < 4; ++i)
            m_messages.answer(true);
        rowCase.act(window);
        QCOMPARE(rowCase.state(m_set->connection()), rowCase.acted);
    }

    void aRowChangedElsewhereIsRefused_data() { theChosenRowIsActedOnAfterASort_data(); }
    void aRowChangedElsewhereIsRefused()
    {
        QFETCH(int, index);
        const testing::RowCase& rowCase = cases().at(index);
        QWidget* window = openOnFreshRows(rowCase);
        QVERIFY(window);
        const auto [grid, marker] = choose(window, rowCase);
        QVERIFY2(grid, "the chosen row is not shown");
        {
            db::Connection elsewhere = m_set->openAnother();
            rowCase.changeElsewhere(elsewhere);
        }
        const QString before = rowCase.state(m_set->connection());
        for (int i = 0; i < 4; ++i)
            m_messages.answer(true);
        rowCase.act(window);
        const QString refusal = rowCase.changedRefusal.isEmpty() ? db::rowChangedText() : rowCase.changedRefusal;
        QCOMPARE(m_messages.lastText(), refusal);
        QCOMPARE(rowCase.state(m_set->connection()), before);
    }
};

QTEST_MAIN(TestRowIdentity)
#include "tst_rowidentity.moc"
