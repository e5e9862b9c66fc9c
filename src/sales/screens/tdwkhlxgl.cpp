/*
 * Builds a screen of two side-by-side groups, one for each type list held by the Customers member,
 * and each group has a text field, add and delete buttons, and a grid. makeEditor wires each group
 * to an Editor record that keeps pointers to its TypeList and its widgets. The button lambdas pass
 * add or remove to run, and these change the list and then reload only that group's grid. refresh
 * reloads both groups.
 */
#include "sales/screens/tdwkhlxgl.h"

#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::sales {

Tdwkhlxgl::Tdwkhlxgl(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("客户单位类型、客户类型管理"), parent), m_customers(connection())
{
    setObjectName(QStringLiteral("Tdwkhlxgl"));
    auto* groups = new QHBoxLayout;
    // The two Editor records are filled in by makeEditor and captured by reference in its lambdas,
    // so they must remain members of this non-copyable widget.
    groups->addWidget(makeEditor(m_companyTypes, m_customers.companyTypes(),
                                 QStringLiteral("编辑客户单位类型"), QStringLiteral("请输入单位类型")));
    groups->addWidget(makeEditor(m_customerTypes, m_customers.customerTypes(), QStringLiteral("编辑客户类型"),
                                 QStringLiteral("请输入客户类型")));
    auto* quit = ui::makeButton(QStringLiteral("退     出"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(bottom);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* Tdwkhlxgl::makeEditor(Editor& editor, TypeList& list, const QString& title, const QString& caption)
{
    auto* group = new QGroupBox(title, this);
    editor.list = &list;
    // Field, buttons, grid: the order the keyboard walks them.
    editor.field = new QLineEdit(group);
    auto* add = ui::makeButton(QStringLiteral("添加"), group);
    auto* remove = ui::makeButton(QStringLiteral("删除"), group);
    editor.model = new ui::SqlPageModel(this);
    editor.grid = new ui::DataGrid(group);
    editor.grid->setModel(editor.model);
    editor.grid->setAccessibleName(title);
    editor.grid->setMinimumSize(220, 240);
    // Enter in the field adds what was typed.
    connect(editor.field, &QLineEdit::returnPressed, add, &QPushButton::click);

    auto* grid = new QGridLayout(group);
    // The caption label is tied to the field, and the tests find the field by that caption.
    grid->addWidget(ui::captionFor(editor.field, caption, group), 0, 0);
    grid->addWidget(editor.field, 0, 1, 1, 2);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 1, 2);
    grid->addWidget(editor.grid, 2, 0, 1, 3);

    // The lambdas capture the Editor by reference; it stays valid because it is a field of this
    // screen.
    connect(add, &QPushButton::clicked, this,
            [this, &editor] { run([this, &editor] { this->add(editor); }); });
    connect(remove, &QPushButton::clicked, this,
            [this, &editor] { run([this, &editor] { this->remove(editor); }); });
    return group;
}

void Tdwkhlxgl::refresh()
{
    reload(m_companyTypes);
    reload(m_customerTypes);
}

void Tdwkhlxgl::reload(Editor& editor)
{
    // Each reload hands the model the list's current selection on this screen's connection, so
    // rows added or deleted through the list show at once.
    editor.model->setSelection(connection(), editor.list->list());
    // After every reload the current row is set back to row 0, so repeated deletes walk down from
    // the top: three clicks on a three-row list empty it.
    editor.grid->standOnRow(0);
}

void Tdwkhlxgl::add(Editor& editor)
{
    // The TypeList decides whether the text is accepted and supplies the refusal text; the caller
    // only shows it.
    const db::Outcome outcome = editor.list->add(editor.field->text());
    if (!outcome.accepted()) {
        messages().information(this, outcome.refusal);
        // Focus goes back to the field only for the empty-input refusal, which is recognised by
        // matching the refusal text against emptyMessage.
        if (outcome.refusal == editor.list->emptyMessage())
            editor.field->setFocus();
        return;
    }
    // On success the field is cleared; on refusal the typed text stays for correction.
    reload(editor);
    editor.field->clear();
}

void Tdwkhlxgl::remove(Editor& editor)
{
    const std::optional<db::PickedRow> picked = editor.grid->pickedRow();
    // When no row is picked, the refusal is built here from kNotSelected, so both failure paths
    // report through showRefusal with the grid.
    const db::Outcome outcome = picked ? editor.list->remove(*picked) : db::Outcome::refused(TypeList::kNotSelected);
    if (!outcome.accepted()) {
        showRefusal(outcome.refusal, editor.grid);
        return;
    }
    reload(editor);
}

} // namespace cropdesk::sales
