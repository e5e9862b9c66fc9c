/*
 * Lists units and departments in a paged grid and lets the user add or remove one, and edit each
 * department's six permission flags. The department fields with 新增 and 删除 call core::Departments,
 * and the six check boxes with 保存 write the flags of the current row. The check boxes always
 * follow the current row through currentRowChanged. 保存 is enabled only once the user picks a row,
 * and m_placingRow keeps that apart from refresh() placing the first row. Each of add, remove and
 * save runs its database work inside run(), shows a non-empty refusal text, and reloads the grid
 * afterwards.
 */
#include "shell/tbmqxf.h"

#include "core/departments.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::shell {

namespace {
// kFlagCaptions and kFlagColumns are in the same order, and m_flags is built in that order. So box
// i shows the column kFlagColumns[i], and save() maps boxes 0 to 5 onto core::Permissions in that
// order. A new flag needs an entry in both arrays and in save().
const char* const kFlagCaptions[] = {"人员管理", "资金管理", "基础生产数据", "生产管理", "进销存管理", "客户关系管理"};
const char* const kFlagColumns[] = {"人员管理权限", "资金管理权限", "生产数据权限",
                                    "生产管理权限", "进销存管理权限", "客户关系管理权限"};
} // namespace

Tbmqxf::Tbmqxf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("单位(子公司)、部门及权限设置"), parent)
{
    setObjectName(QStringLiteral("Tbmqxf"));

    auto* departments = new QGroupBox(QStringLiteral("部门"), this);
    m_grid = new ui::DataGrid(departments);
    m_model = new ui::SqlPageModel(m_grid);
    m_grid->setModel(m_model);
    m_grid->setMinimumSize(640, 220);
    m_department = new QLineEdit(departments);
    m_unit = new QLineEdit(departments);
    m_address = new QLineEdit(departments);
    auto* fields = new QGridLayout;
    fields->addWidget(ui::captionFor(m_department, QStringLiteral("请输入部门名称："), departments), 0, 0);
    fields->addWidget(m_department, 0, 1);
    fields->addWidget(ui::captionFor(m_unit, QStringLiteral("请输入单位名称："), departments), 1, 0);
    fields->addWidget(m_unit, 1, 1);
    fields->addWidget(ui::captionFor(m_address, QStringLiteral("请输入单位地址："), departments), 2, 0);
    fields->addWidget(m_address, 2, 1);
    auto* addButton = ui::makeButton(QStringLiteral("新增"), departments);
    auto* removeButton = ui::makeButton(QStringLiteral("删除"), departments);
    fields->addWidget(addButton, 0, 2);
    fields->addWidget(removeButton, 1, 2);
    auto* left = new QVBoxLayout(departments);
    left->addWidget(m_grid);
    left->addLayout(fields);

    auto* rights = new QGroupBox(QStringLiteral("权限设置"), this);
    auto* right = new QVBoxLayout(rights);
    for (const char* caption : kFlagCaptions) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), rights);
        box->setAccessibleName(box->text());
        m_flags << box;
        right->addWidget(box);
    }
    m_save = ui::makeButton(QStringLiteral("保存"), rights);
    m_save->setEnabled(false);
    auto* quit = ui::makeButton(QStringLiteral("退出"), rights);
    right->addStretch();
    right->addWidget(m_save);
    right->addWidget(quit);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(departments, 1);
    layout->addWidget(rights);

    connect(addButton, &QPushButton::clicked, this, &Tbmqxf::add);
    connect(removeButton, &QPushButton::clicked, this, &Tbmqxf::remove);
    connect(m_save, &QPushButton::clicked, this, &Tbmqxf::save);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Clicks also go through rowClicked. Clicking the row that is already current sends no
    // currentRowChanged, and 保存 would otherwise stay disabled.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { rowClicked(index.row()); });
    // Mouse, arrow keys and Page Down all move the current row; the flags shown are always its own.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        showFlags(current.row());
        if (!m_placingRow)
            m_save->setEnabled(current.isValid());
    });
}

void Tbmqxf::reload()
{
    m_model->setSelection(connection(), core::Departments::list());
    m_model->setTitles({QStringLiteral("单位名称"), QStringLiteral("部门名称"), QStringLiteral("人员管理权限"),
                        QStringLiteral("资金管理权限"), QStringLiteral("基础生产数据权限"), QStringLiteral("生产管理权限"),
                        QStringLiteral("进销存管理权限"), QStringLiteral("客户关系管理权限"), QStringLiteral("单位地址")});
    m_grid->fitColumns();
}

void Tbmqxf::refresh()
{
    reload();
    m_save->setEnabled(false);
    // The table opens on its first row; "保存" waits until the user chooses one.
    m_placingRow = true;
    m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    m_placingRow = false;
    // This is called directly because the signal may not come. If row 0 was already current, or
    // the table is empty, setting the index changes nothing. With an empty table currentRow() is
    // -1 and every box is cleared.
    showFlags(m_grid->currentRow());
}

void Tbmqxf::showFlags(int row)
{
    // A box is checked only when its column holds exactly "是". Any other value, or a row of -1,
    // clears it.
    for (int i = 0; i < m_flags.size(); ++i)
        m_flags.at(i)->setChecked(row >= 0 &&
                                  m_model->value(row, QString::fromUtf8(kFlagColumns[i])).toString() == QStringLiteral("是"));
}

void Tbmqxf::rowClicked(int row)
{
    const QModelIndex index = m_grid->model()->index(row, 0);
    m_grid->setCurrentIndex(index);
    m_save->setEnabled(index.isValid());
}

void Tbmqxf::add()
{
    run([this] {
        const QString refusal = core::Departments::add(connection(), m_department->text(), m_unit->text(), m_address->text());
        // An empty string from Departments::add means success; anything else is the reason to
        // show. The typed fields are kept on a refusal so the user can correct them.
        if (!refusal.isEmpty()) {
            messages().information(this, refusal);
            return;
        }
        m_department->clear();
        m_unit->clear();
        m_address->clear();
        // Reloads so the new department appears, and puts 保存 back to disabled until a row is
        // chosen.
        refresh();
    });
}

void Tbmqxf::remove()
{
    // Without a chosen row nothing happens and no message is shown.
    const std::optional<db::PickedRow> picked = m_grid->pickedRow();
    if (!picked)
        return;
    run([&] {
        const QString refusal = core::Departments::remove(connection(), *picked);
        if (!refusal.isEmpty()) {
            showRefusal(refusal, m_grid);
            return;
        }
        refresh();
    });
}

void Tbmqxf::save()
{
    const std::optional<db::PickedRow> picked = m_grid->pickedRow();
    if (!picked)
        return;
    // The key is copied because reload() below replaces the model's rows. The saved row is found
    // again by this key, not by its old row number, which may have moved.
    const QVariant key = picked->key;
    run([&] {
        // The flags are read from the boxes as they stand, which may differ from the stored row
        // once the user has toggled them.
        core::Permissions flags;
        flags.personnel = m_flags.at(0)->isChecked();
        flags.funds = m_flags.at(1)->isChecked();
        flags.productionData = m_flags.at(2)->isChecked();
        flags.productionManagement = m_flags.at(3)->isChecked();
        flags.stockAndSales = m_flags.at(4)->isChecked();
        flags.customerRelations = m_flags.at(5)->isChecked();
        if (const QString refusal = core::Departments::saveFlags(connection(), *picked, flags); !refusal.isEmpty()) {
            showRefusal(refusal, m_grid);
            return;
        }
        // The grid shows what was stored and stays on the saved row.
        reload();
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->rowKey(row) == key) {
                m_grid->setCurrentIndex(m_grid->model()->index(row, 0));
                break;
            }
        }
        // Deleted meanwhile at another workstation: start again from the first row.
        if (m_grid->currentRow() < 0)
            refresh();
    });
}

} // namespace cropdesk::shell
