/*
 * Builds and drives the staff-type screen: a grid over StaffTypes::list, one text field, and add,
 * delete and quit buttons. Add and delete go through run() to m_types, and on acceptance the grid
 * is reloaded from a fresh list.
 */
#include "personnel/screens/trylxf.h"

#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cropdesk::personnel {

Trylxf::Trylxf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("职工类型设置"), parent), m_types(context.session.MainConnection)
{
    m_grid = new ui::DataGrid(this);
    m_model = new ui::SqlPageModel(this);
    m_grid->setModel(m_model);
    m_type = new QLineEdit(this);
    QPushButton* add = ui::makeButton(QStringLiteral("新增"), this);
    QPushButton* remove = ui::makeButton(QStringLiteral("删除"), this);
    QPushButton* quit = ui::makeButton(QStringLiteral("退出"), this);

    auto* layout = new QGridLayout(this);
    // Row 0 holds the grid across all four columns; the caption and field share row 1, and the
    // buttons take row 2.
    layout->addWidget(m_grid, 0, 0, 1, 4);
    layout->addWidget(ui::captionFor(m_type, QStringLiteral("请输入职工类型："), this), 1, 0);
    layout->addWidget(m_type, 1, 1, 1, 3);
    layout->addWidget(add, 2, 1);
    layout->addWidget(remove, 2, 2);
    layout->addWidget(quit, 2, 3);

    connect(add, &QPushButton::clicked, this, [this] { run([this] { this->add(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { run([this] { this->remove(); }); });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Trylxf::refresh()
{
    reload();
}

void Trylxf::reload()
{
    m_model->setSelection(connection(), m_types.list());
    // After each reload the first row is made current when there is one.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void Trylxf::add()
{
    const db::Outcome outcome = m_types.add(m_type->text());
    if (!outcome.accepted()) {
        messages().information(this, outcome.refusal);
        // The refusal is matched by its text, so only the empty-type refusal moves focus back to
        // the field.
        if (outcome.refusal == StaffTypes::kEmpty)
            m_type->setFocus();
        return;
    }
    reload();
    // The field is cleared only after an accepted add, so a refused text stays for correction.
    m_type->clear();
}

void Trylxf::remove()
{
    const std::optional<db::PickedRow> picked = m_grid->pickedRow();
    // With no picked row the database is not touched; the not-selected refusal is built here
    // instead.
    const db::Outcome outcome = picked ? m_types.remove(*picked) : db::Outcome::refused(StaffTypes::kNotSelected);
    if (!outcome.accepted()) {
        showRefusal(outcome.refusal, m_grid);
        return;
    }
    reload();
}

} // namespace cropdesk::personnel
