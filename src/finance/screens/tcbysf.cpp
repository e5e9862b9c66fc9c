/*
 * Builds the budget window: a grid of plot identifiers read from Costs::budgetPlots, and two
 * number fields for the labour and material budget of the plot the grid stands on. Moving the
 * current row reads that plot's stored budget into the fields. The button, or Enter in either
 * field, writes the fields back through Costs::setBudget and clears them once the write is
 * accepted.
 */
#include "finance/screens/tcbysf.h"

#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::finance {

Tcbysf::Tcbysf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("种植成本预算设置"), parent),
      m_costs(context.session.MainConnection)
{
    m_model = new ui::SqlPageModel(this);
    m_model->setTitles({QStringLiteral("编    号")});
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->setMinimumSize(220, 260);
    auto* gridCaption = ui::captionFor(m_grid, QStringLiteral("从已种植的土地/单株选择编号："), this);
    m_grid->setAccessibleName(QStringLiteral("从已种植的土地/单株选择编号"));

    auto* budgets = new QGroupBox(QStringLiteral("成本预算设置："), this);
    m_labour = new ui::NumberField(budgets);
    m_material = new ui::NumberField(budgets);
    auto* fields = new QGridLayout(budgets);
    ui::placeCaptioned(fields, m_labour, QStringLiteral("人工成本预算"), 0, 0);
    fields->addWidget(new QLabel(QStringLiteral("元"), budgets), 0, 2);
    ui::placeCaptioned(fields, m_material, QStringLiteral("物资成本预算"), 1, 0);
    fields->addWidget(new QLabel(QStringLiteral("元"), budgets), 1, 2);

    auto* set = ui::makeButton(QStringLiteral("确定设置"), this);
    auto* quit = ui::makeButton(QStringLiteral("退    出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(set);
    buttons->addWidget(quit);

    auto* right = new QVBoxLayout;
    right->addWidget(budgets);
    right->addStretch(1);
    right->addLayout(buttons);
    auto* left = new QVBoxLayout;
    left->addWidget(gridCaption);
    left->addWidget(m_grid, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // A row chosen by mouse or keys shows its budget.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { run([this] { showBudget(); }); });
    connect(set, &QPushButton::clicked, this, &Tcbysf::setBudget);
    // Enter in either field sets the budgets, as "确定设置" does.
    for (ui::NumberField* field : {m_labour, m_material})
        connect(field, &QLineEdit::returnPressed, this, &Tcbysf::setBudget);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_model, &ui::SqlPageModel::readFailed, this,
            [this](const QString& message) { messages().error(this, message); });
}

// Each refresh reloads the identifiers, so a plot planted since the last showing appears.
void Tcbysf::refresh()
{
    m_model->setSelection(connection(), m_costs.budgetPlots());
}

// The identifier is the first column of the current row, trimmed of blanks. With no current row
// (-1) it is an empty string.
QString Tcbysf::currentPlot() const
{
    const int row = m_grid->currentRow();
    return row < 0 ? QString() : m_model->value(row, 0).toString().trimmed();
}

void Tcbysf::showBudget()
{
    const Costs::Budget budget = m_costs.budget(currentPlot());
    m_labour->setText(budget.labour);
    m_material->setText(budget.material);
}

void Tcbysf::setBudget()
{
    run([this] {
        // Without a chosen row the grid's first plot is meant, as the grid stands on it.
        if (m_model->rowCount() == 0)
            return;
        // Both texts are read before standOnRow. Moving to row 0 fires currentRowChanged, and
        // showBudget would then overwrite the fields with the stored budget.
        const QString labour = m_labour->text();
        const QString material = m_material->text();
        if (m_grid->currentRow() < 0)
            m_grid->standOnRow(0);
        // A refusal leaves both fields as typed so the user can correct them; only an accepted
        // budget clears them.
        const db::Outcome outcome = m_costs.setBudget(currentPlot(), labour, material);
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        m_labour->clear();
        m_material->clear();
    });
}

} // namespace cropdesk::finance
