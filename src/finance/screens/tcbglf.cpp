/*
 * Builds the planting-cost window: a pick list of planted plots, twelve read-only plot and product
 * fields, a labour grid and a material grid, three lines of cost against budget, and a
 * product-cost line. Picking a plot, or pressing the all-land button, asks Costs for a CostView.
 * showView spreads that view over the fields, points both grid models at its labour and material
 * selections, and keeps it in m_view. Printing hands the kept view, the connection and the current
 * user to the report made in the constructor, so the report prints what the window last showed.
 * The widget builders must run before the models' error signals are connected.
 */
#include "finance/screens/tcbglf.h"

#include "finance/screens/tcbglbbf.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::finance {

namespace {

// The twelve fields: caption as shown, and the name a screen reader says (the rent's caption is
// spread out with blanks).
const QList<std::pair<QString, QString>> kFields = {
    {QStringLiteral("土地面积"), QStringLiteral("土地面积")},
    {QStringLiteral("土地类型"), QStringLiteral("土地类型")},
    {QStringLiteral("租             金"), QStringLiteral("租金")},
    {QStringLiteral("土地说明"), QStringLiteral("土地说明")},
    {QStringLiteral("产品类型"), QStringLiteral("产品类型")},
    {QStringLiteral("产品名称"), QStringLiteral("产品名称")},
    {QStringLiteral("种植时规格"), QStringLiteral("种植时规格")},
    {QStringLiteral("种植数量"), QStringLiteral("种植数量")},
    {QStringLiteral("种植日期"), QStringLiteral("种植日期")},
    {QStringLiteral("采收日期"), QStringLiteral("采收日期")},
    {QStringLiteral("预计生长期"), QStringLiteral("预计生长期")},
    {QStringLiteral("目前产量"), QStringLiteral("目前产量")},
};

// Every value on this window is shown, never entered, so each field made here is read-only.
QLineEdit* readOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

// A status label says which budget it belongs to; its text (the remainder) is what it reads out.
QLabel* statusLabel(const QString& objectName, const QString& belongsTo, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAccessibleDescription(belongsTo);
    label->setMinimumWidth(120);
    return label;
}

// With no status (nullopt) the label is emptied and set back to black. A status paints its text
// red when `red` is set and black otherwise, so a label never keeps the colour of the plot shown
// before.
void showStatus(QLabel* label, const std::optional<BudgetStatus>& status)
{
    label->setText(status ? status->text : QString());
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, status && status->red ? QColor(Qt::red) : QColor(Qt::black));
    label->setPalette(colors);
}

} // namespace

Tcbglf::Tcbglf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("实时种植成本"), parent),
      m_costs(context.session.MainConnection), m_report(std::make_unique<Tcbglbbf>())
{
    m_plot = new ui::PickList(ui::PickList::Keys::None, this);
    m_plot->setMinimumContentsLength(12);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    auto* allLand = ui::makeButton(QStringLiteral("汇总全部已种植土地数据"), this);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(ui::captionFor(m_plot, QStringLiteral("请选择土地/单株编号："), this));
    m_plot->setAccessibleName(QStringLiteral("请选择土地/单株编号"));
    chooseRow->addWidget(m_plot);
    // The status label takes the row's spare width (stretch 1), which pushes the all-land button
    // to the right.
    chooseRow->addWidget(m_status, 1);
    chooseRow->addWidget(allLand);

    auto* print = ui::makeButton(QStringLiteral("打印报表"), this);
    auto* quit = ui::makeButton(QStringLiteral("退     出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(chooseRow);
    layout->addWidget(buildFields());
    layout->addWidget(buildGrids(), 1);
    layout->addWidget(buildTotals());
    layout->addLayout(buttons);

    // On entered, the list is refilled whole from plantedPlots(), so plots planted since the
    // window opened show up without reopening it.
    connect(m_plot, &ui::PickList::entered, this,
            [this] { run([this] { m_plot->refill(m_costs.plantedPlots()); }); });
    // Picked by the user, by mouse or keys, even when it is the entry already shown.
    connect(m_plot, &QComboBox::activated, this, [this](int index) { showPlot(m_plot->itemText(index)); });
    connect(allLand, &QPushButton::clicked, this, &Tcbglf::showAllLand);
    connect(print, &QPushButton::clicked, this, &Tcbglf::printReport);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Both models exist only once buildGrids has run in the layout above; before that these
    // pointers are null. A failed page read in either grid is reported as an error.
    for (ui::SqlPageModel* model : {m_labourModel, m_materialModel})
        connect(model, &ui::SqlPageModel::readFailed, this,
                [this](const QString& message) { messages().error(this, message); });
}

Tcbglf::~Tcbglf() = default;

QWidget* Tcbglf::buildFields()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // The twelve fields fill three rows of four: i / 4 gives the row and i % 4 the place in it. So
    // i = 6 (种植时规格) is passed as row 1, place 2. m_fields keeps this order, and showView relies on
    // it.
    for (qsizetype i = 0; i < kFields.size(); ++i) {
        QLineEdit* field = readOnlyField(box);
        ui::placeCaptioned(grid, field, kFields.at(i).first, int(i / 4), int(i % 4));
        field->setAccessibleName(kFields.at(i).second);
        m_fields << field;
    }
    return box;
}

QWidget* Tcbglf::buildGrids()
{
    auto* grids = new QWidget(this);
    auto* labour = new QGroupBox(QStringLiteral("投入人工情况"), grids);
    m_labourModel = new ui::SqlPageModel(this);
    m_labourGrid = ui::makeSortingGrid(m_labourModel, QStringLiteral("投入人工情况"), labour);
    m_labourGrid->setMinimumSize(320, 180);
    (new QVBoxLayout(labour))->addWidget(m_labourGrid);

    auto* materials = new QGroupBox(QStringLiteral("投入生产物资情况"), grids);
    m_materialModel = new ui::SqlPageModel(this);
    m_materialGrid = ui::makeSortingGrid(m_materialModel, QStringLiteral("投入生产物资情况"), materials);
    m_materialGrid->setMinimumSize(320, 180);
    (new QVBoxLayout(materials))->addWidget(m_materialGrid);

    auto* layout = new QHBoxLayout(grids);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labour);
    layout->addWidget(materials);
    return grids;
}

QWidget* Tcbglf::buildTotals()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // A unit label is made fresh for each use, because a Qt widget can sit in only one layout
    // cell.
    const auto unit = [box](const QString& text) { return new QLabel(text, box); };
    // caption, value, "元", caption, value, "元", status on each of three lines.
    const auto line = [&](int row, const QString& costCaption, QLineEdit*& cost, const QString& budgetCaption,
                          QLineEdit*& budget, QLabel*& status, const QString& statusName,
                          const QString& belongsTo) {
        cost = readOnlyField(box);
        budget = readOnlyField(box);
        status = statusLabel(statusName, belongsTo, box);
        grid->addWidget(ui::captionFor(cost, costCaption, box), row, 0);
        grid->addWidget(cost, row, 1);
        grid->addWidget(unit(QStringLiteral("元")), row, 2);
        grid->addWidget(ui::captionFor(budget, budgetCaption, box), row, 3);
        grid->addWidget(budget, row, 4);
        grid->addWidget(unit(QStringLiteral("元")), row, 5);
        grid->addWidget(status, row, 6);
    };
    line(0, QStringLiteral("合计人工成本："), m_labourTotal, QStringLiteral("预算人工成本"), m_labourBudget,
         m_labourStatus, QStringLiteral("labourStatus"), QStringLiteral("人工成本预算情况"));
    line(1, QStringLiteral("合计物资成本："), m_materialTotal, QStringLiteral("预算物资成本"),
         m_materialBudget, m_materialStatus, QStringLiteral("materialStatus"),
         QStringLiteral("物资成本预算情况"));
    line(2, QStringLiteral("平均每亩成本："), m_costPerMu, QStringLiteral("元         预算平均每亩成本"),
         m_budgetPerMu, m_perMuStatus, QStringLiteral("perMuStatus"), QStringLiteral("每亩成本预算情况"));
    // The "元" after the per-mu cost is part of the next caption.
    grid->itemAtPosition(2, 2)->widget()->hide();
    // The accessible names are the captions without the colon, and for the per-mu budget also
    // without the leading 元 and blanks.
    for (auto [field, name] : {std::pair{m_labourTotal, QStringLiteral("合计人工成本")},
                               std::pair{m_materialTotal, QStringLiteral("合计物资成本")},
                               std::pair{m_costPerMu, QStringLiteral("平均每亩成本")},
                               std::pair{m_budgetPerMu, QStringLiteral("预算平均每亩成本")}})
        field->setAccessibleName(name);

    m_productCost = readOnlyField(box);
    m_productUnit = new QLabel(box);
    m_productUnit->setObjectName(QStringLiteral("productUnit"));
    m_productUnit->setMinimumWidth(60);
    grid->addWidget(ui::captionFor(m_productCost, QStringLiteral("产品平均成本："), box), 3, 0);
    m_productCost->setAccessibleName(QStringLiteral("产品平均成本"));
    grid->addWidget(m_productCost, 3, 1);
    // The product unit spans columns 2 and 3, the places of the unit and budget caption on the
    // lines above.
    grid->addWidget(m_productUnit, 3, 2, 1, 2);
    // Column 6, the status column, takes all spare width, so the figures stay packed to the left.
    grid->setColumnStretch(6, 1);
    return box;
}

void Tcbglf::refresh()
{
    // The first identifier is shown, not computed until picked; the list is read whole on entry.
    m_plot->showOnly(m_costs.firstPlantedPlot());
}

// The identifier is used as the list shows it. Picking the same plot again reads it again from
// Costs.
void Tcbglf::showPlot(const QString& identifier)
{
    run([this, identifier] { showView(m_costs.plot(identifier)); });
}

// All planted land goes through the same showView as a single plot, so a print after this prints
// the summed figures.
void Tcbglf::showAllLand()
{
    run([this] { showView(m_costs.allLand()); });
}

// values must stay in kFields order, because values[i] goes to m_fields[i]. For example, values[2]
// (rent) lands in the field captioned 租金.
void Tcbglf::showView(const CostView& view)
{
    const QStringList values = {
        view.area,         view.landType,    view.rent,         view.landNote,
        view.productType,  view.productName, view.plantingSpec, view.plantingQuantity,
        view.plantingDate, view.harvestDate, view.growthPeriod, view.currentYield,
    };
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(values.at(i));
    // The grids are not filled from the view itself. Each model gets the view's selection and
    // reads its pages from the connection.
    m_labourModel->setSelection(connection(), view.labour);
    m_materialModel->setSelection(connection(), view.materials);
    m_labourTotal->setText(view.labourTotal);
    m_labourBudget->setText(view.labourBudget);
    showStatus(m_labourStatus, view.labourStatus);
    m_materialTotal->setText(view.materialTotal);
    m_materialBudget->setText(view.materialBudget);
    showStatus(m_materialStatus, view.materialStatus);
    m_costPerMu->setText(view.costPerMu);
    m_budgetPerMu->setText(view.budgetPerMu);
    showStatus(m_perMuStatus, view.perMuStatus);
    m_productCost->setText(view.productCost);
    m_productUnit->setText(view.productCostUnit);
    m_status->setText(view.statusText);
    // m_view is set last, after every widget, so it always matches what the window shows and what
    // printReport hands on.
    m_view = view;
}

// If no plot or all-land view has been shown yet, m_view is a default CostView, and that is what
// the report gets. The pointer that preview returns is not used here.
void Tcbglf::printReport()
{
    run([this] {
        m_report->setView(m_view, connection(), context().session.CurrentUser);
        m_report->preview(this);
    });
}

} // namespace cropdesk::finance
