/*
 * Builds the account-set management screen: a label naming the account set the connection has
 * open, a red warning, a grid of the account sets at the configured location, a field for a new
 * name, and create, delete and quit buttons. Every action builds a fresh AccountSetAdmin from the
 * location and the current database name. After a change, reload refills the grid from that
 * admin's list and selects the first row. Before the user is asked to confirm a deletion,
 * checkRemoval judges the chosen name against the names the grid shows.
 */
#include "accountsets/screens/tztglf.h"

#include "accountsets/accountsetadmin.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace cropdesk::accountsets {

Tztglf::Tztglf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("帐套管理"), parent)
{
    setObjectName(QStringLiteral("Tztglf"));

    m_current = new QLabel(this);
    auto* careful = new QLabel(QStringLiteral("请谨慎选择处理！"), this);
    // The warning is shown in red.
    careful->setStyleSheet(QStringLiteral("color: #ff0000"));

    m_model = new QStandardItemModel(0, 1, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("帐套")});
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("帐套"));
    m_grid->setMinimumSize(360, 220);

    m_newName = new QLineEdit(this);
    // The tooltip only advises; nothing here checks the name, and admin().create decides whether
    // it is accepted.
    m_newName->setToolTip(QStringLiteral("您必须输入数字或字母的组合名称,否则将会出错!"));
    auto* entry = new QHBoxLayout;
    entry->addWidget(ui::captionFor(m_newName, QStringLiteral("新帐套"), this));
    entry->addWidget(m_newName, 1);

    m_create = ui::makeButton(QStringLiteral("新建"), this);
    m_remove = ui::makeButton(QStringLiteral("删除"), this);
    m_quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_create, m_remove, m_quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_current);
    layout->addWidget(careful);
    layout->addWidget(m_grid, 1);
    layout->addLayout(entry);
    layout->addLayout(buttons);

    connect(m_create, &QPushButton::clicked, this, &Tztglf::create);
    connect(m_remove, &QPushButton::clicked, this, &Tztglf::remove);
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);
}

QString Tztglf::currentName() const
{
    // The current account set is the database the screen's connection has open, not any row picked
    // in the grid.
    return connection().databaseName();
}

AccountSetAdmin Tztglf::admin() const
{
    return AccountSetAdmin(context().location(), currentName());
}

void Tztglf::refresh()
{
    m_current->setText(QStringLiteral("当前使用的帐套：") + currentName());
    // Only refresh updates the label; create and remove call reload alone, because neither changes
    // which account set is open.
    reload();
}

void Tztglf::reload()
{
    m_model->removeRows(0, m_model->rowCount());
    for (const QString& name : admin().list())
        m_model->appendRow(new QStandardItem(name));
    // Selecting the first row gives remove a target without a click; with an empty list currentRow
    // stays -1.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    m_grid->fitColumns();
}

QStringList Tztglf::listed() const
{
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row)
        names << m_model->item(row)->text();
    return names;
}

void Tztglf::create()
{
    run([this] {
        const schema::CreationOutcome outcome =
            admin().create(m_newName->text(), context().config.initialPassword);
        // The message is shown whether or not the account set was created.
        messages().information(this, outcome.message);
        if (!outcome.created())
            return;
        reload();
        // The field is cleared only after a successful creation, so a refused name stays in place
        // to be corrected.
        m_newName->clear();
    });
}

void Tztglf::remove()
{
    run([this] {
        const int row = m_grid->currentRow();
        // With no current row, or a row outside the model, the name is empty and is left for
        // checkRemoval to judge.
        const QString name = row >= 0 && row < m_model->rowCount() ? m_model->item(row)->text() : QString();
        // One admin serves both the check and the removal, so both see the same location and
        // current name.
        const AccountSetAdmin accountSets = admin();
        if (const db::Outcome refused = accountSets.checkRemoval(listed(), name); !refused.accepted()) {
            messages().information(this, refused.refusal);
            return;
        }
        if (!messages().askYesNo(this, QStringLiteral("你确定删除此帐套吗？"),
                                 QStringLiteral("是否删除此帐套？")))
            return;
        const db::Outcome outcome = accountSets.remove(name);
        messages().information(this, outcome.accepted() ? outcome.done : outcome.refusal);
        // The grid is reloaded even after a refusal, so it shows what is actually left at the
        // location.
        reload();
    });
}

} // namespace cropdesk::accountsets
