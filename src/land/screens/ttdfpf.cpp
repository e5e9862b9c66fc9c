/*
 * Pairs a plot or single plant with the staff member responsible for it. Three grids show the
 * plots and the staff side by side, with the existing allocations below. makeGrid builds each
 * grid, and showRows fills it from one of LandAllocation's queries; refresh fills all three. 确定分配
 * passes the rows chosen in the two upper grids to LandAllocation::allocate, and 删除 passes the
 * picked allocation row to LandAllocation::remove. Each runs inside run(), and a refusal shows the
 * Outcome's text against a grid instead of re-showing rows.
 */
#include "land/screens/ttdfpf.h"

#include "land/screens/gridpages.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::land {

namespace {
// Each caption titles a group box and is also given to its grid as the accessible name.
const QString kPlots = QStringLiteral("选择土地/单株编号：");
const QString kStaff = QStringLiteral("选择职工：");
const QString kAllocations = QStringLiteral("已指定责任人的土地或单株");
} // namespace

Ttdfpf::Ttdfpf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("指定责任人"), parent), m_allocation(connection())
{
    setObjectName(QStringLiteral("Ttdfpf"));

    // The models are parented to the screen and made before makeGrid, which attaches each one to
    // its grid at once.
    m_plots = new ui::SqlPageModel(this);
    m_staff = new ui::SqlPageModel(this);
    m_allocations = new ui::SqlPageModel(this);
    m_plotGrid = makeGrid(kPlots, m_plots,
                          {QStringLiteral("所属单位"), QStringLiteral("土地/单株编号"),
                           QStringLiteral("面积（亩）"), QStringLiteral("其它说明")});
    m_staffGrid = makeGrid(kStaff, m_staff,
                           {QStringLiteral("职工编号"), QStringLiteral("姓名"), QStringLiteral("所属部门"),
                            QStringLiteral("所属单位")});
    m_allocationGrid =
        makeGrid(kAllocations, m_allocations,
                 {QStringLiteral("土地所属单位"), QStringLiteral("土地/单株编号"),
                  QStringLiteral("土地面积（亩）"), QStringLiteral("职工编号"), QStringLiteral("姓名")});

    auto* allocate = ui::makeButton(QStringLiteral("确定分配"), this);
    auto* remove = ui::makeButton(QStringLiteral("删除"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {allocate, remove, quit})
        buttons->addWidget(button);

    auto* choices = new QHBoxLayout;
    // The layouts reach each grid's group box through parentWidget(). A stretch of 1 on each
    // splits the width between the two choice grids, and the height between them and the
    // allocation grid.
    choices->addWidget(m_plotGrid->parentWidget(), 1);
    choices->addWidget(m_staffGrid->parentWidget(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices, 1);
    layout->addWidget(m_allocationGrid->parentWidget(), 1);
    layout->addLayout(buttons);

    connect(allocate, &QPushButton::clicked, this, &Ttdfpf::allocate);
    connect(remove, &QPushButton::clicked, this, &Ttdfpf::remove);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

// Builds a grid inside a new group box captioned caption, gives the model its column titles, and
// returns the grid rather than the box.
ui::DataGrid* Ttdfpf::makeGrid(const QString& caption, ui::SqlPageModel* model, const QStringList& titles)
{
    auto* group = new QGroupBox(caption, this);
    model->setTitles(titles);
    auto* grid = new ui::DataGrid(group);
    grid->setModel(model);
    grid->setAccessibleName(caption);
    grid->setMinimumSize(400, 200);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(grid);
    return grid;
}

void Ttdfpf::refresh()
{
    // The plot and the person are chosen by a click each, never taken from where a grid opens.
    showRows(m_plotGrid, m_plots, connection(), m_allocation.plots(), std::nullopt);
    showRows(m_staffGrid, m_staff, connection(), m_allocation.staff(), std::nullopt);
    // Only the allocation grid is given a starting row, 0; the two choice grids get none.
    showRows(m_allocationGrid, m_allocations, connection(), m_allocation.allocations(), 0);
}

void Ttdfpf::allocate()
{
    run([this] {
        const db::Outcome outcome = m_allocation.allocate(chosenRow(m_plotGrid), chosenRow(m_staffGrid));
        if (!outcome.accepted()) {
            // Whichever of the two changed, both are shown as they read now.
            if (outcome.refusal == db::rowChangedText())
                m_plotGrid->reread();
            showRefusal(outcome.refusal, m_staffGrid);
            return;
        }
        // On success only the allocation grid is re-shown, at row 0; the plot and staff grids are
        // left as they are.
        showRows(m_allocationGrid, m_allocations, connection(), m_allocation.allocations(), 0);
    });
}

void Ttdfpf::remove()
{
    run([this] {
        // The cursor row is read before removing, so the grid is re-shown at the same position
        // once the row is gone.
        const int row = m_allocationGrid->currentRow();
        const db::Outcome outcome = m_allocation.remove(m_allocationGrid->pickedRow());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_allocationGrid);
            return;
        }
        showRows(m_allocationGrid, m_allocations, connection(), m_allocation.allocations(), row);
    });
}

} // namespace cropdesk::land
