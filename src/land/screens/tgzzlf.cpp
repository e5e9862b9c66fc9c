/*
 * Maintains the list of work types in a one-column grid loaded from WorkTypes::list(), with a name
 * field and add and remove buttons. Adding hands the typed name to WorkTypes::add and, when
 * accepted, reloads at row 0 and clears the name. Removing hands the grid's picked row to
 * WorkTypes::remove and reloads at the row that was current. Refusals are shown as messages, and
 * the grid and field are left unchanged.
 */
#include "land/screens/tgzzlf.h"

#include "land/screens/gridpages.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::land {

Tgzzlf::Tgzzlf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("工作种类"), parent), m_workTypes(connection())
{
    setObjectName(QStringLiteral("Tgzzlf"));

    auto* advice = new QLabel(QStringLiteral("与使用生产资料有关的工作请尽量细分!!!"), this);
    advice->setToolTip(QStringLiteral("与使用生产资料有关的工种请尽量细分，如“施钾肥”，而不是“施肥”！"));

    const QString caption = QStringLiteral("工作种类");
    auto* group = new QGroupBox(caption, this);
    m_model = new ui::SqlPageModel(this);
    // The single column title of the grid.
    m_model->setTitles({QStringLiteral("工作")});
    m_grid = new ui::DataGrid(group);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(caption);
    m_grid->setMinimumSize(260, 260);
    m_name = new QLineEdit(group);
    auto* add = ui::makeButton(QStringLiteral("新增"), group);
    auto* remove = ui::makeButton(QStringLiteral("删除"), group);
    auto* quit = ui::makeButton(QStringLiteral("退   出"), group);

    auto* fields = new QGridLayout(group);
    fields->addWidget(m_grid, 0, 0, 1, 4);
    ui::placeCaptioned(fields, m_name, QStringLiteral("名称"), 1, 0, 3);
    fields->addWidget(add, 2, 1);
    fields->addWidget(remove, 2, 2);
    fields->addWidget(quit, 2, 3);

    // The hint hovers over the group and everything in it.
    const QString hint = QStringLiteral("与使用生产资料有关的工作请尽量细分，如“施钾肥”，而不是“施肥”！");
    group->setToolTip(hint);
    // Direct children only: the grid, the name field, its caption and the three buttons. Widgets
    // inside the grid keep their own tooltips.
    for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->setToolTip(hint);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(advice);
    layout->addWidget(group, 1);

    connect(add, &QPushButton::clicked, this, &Tgzzlf::add);
    connect(remove, &QPushButton::clicked, this, &Tgzzlf::remove);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Tgzzlf::refresh()
{
    // Each refresh reloads the list and passes row 0.
    reload(0);
}

void Tgzzlf::reload(int row)
{
    showRows(m_grid, m_model, connection(), m_workTypes.list(), row);
}

void Tgzzlf::add()
{
    run([this] {
        const db::Outcome outcome = m_workTypes.add(m_name->text());
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        reload(0);
        // The name is cleared only after acceptance, so a refused name stays in the field for
        // editing.
        m_name->clear();
    });
}

void Tgzzlf::remove()
{
    run([this] {
        // Taken before the removal, so the reload can pass the position where the removed type
        // stood.
        const int row = m_grid->currentRow();
        const db::Outcome outcome = m_workTypes.remove(m_grid->pickedRow());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        reload(row);
    });
}

} // namespace cropdesk::land
