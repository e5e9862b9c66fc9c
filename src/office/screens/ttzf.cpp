/*
 * A screen to publish and withdraw notices, with a grid of all notices above the title and content
 * fields. Every action runs inside run with a Notices built on the current connection, and each
 * accepted change reloads the grid.
 */
#include "office/screens/ttzf.h"

#include "core/clock.h"
#include "office/notices.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::office {

Ttzf::Ttzf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("发布通知"), parent)
{
    setObjectName(QStringLiteral("Ttzf"));

    auto* published = new QGroupBox(QStringLiteral("已发布的通知"), this);
    m_model = new ui::SqlPageModel(this);
    m_grid = new ui::DataGrid(published);
    m_grid->setModel(m_model);
    m_grid->setMinimumSize(560, 220);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* publishedLayout = new QVBoxLayout(published);
    publishedLayout->addWidget(m_grid);

    m_title = new QLineEdit(this);
    m_content = new QPlainTextEdit(this);
    m_content->setAccessibleName(QStringLiteral("通知内容"));
    m_content->setTabChangesFocus(true);
    m_content->setMinimumHeight(120);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(ui::captionFor(m_title, QStringLiteral("标题："), this));
    titleRow->addWidget(m_title, 1);

    auto* publishButton = ui::makeButton(QStringLiteral("发通知"), this);
    auto* withdrawButton = ui::makeButton(QStringLiteral("取消通知"), this);
    auto* quit = ui::makeButton(QStringLiteral("关闭退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {publishButton, withdrawButton, quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(published, 1);
    layout->addLayout(titleRow);
    layout->addWidget(m_content);
    layout->addLayout(buttons);

    connect(publishButton, &QPushButton::clicked, this, &Ttzf::publish);
    connect(withdrawButton, &QPushButton::clicked, this, &Ttzf::withdraw);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Ttzf::refresh()
{
    run([this] { reload(); });
}

// Lists all notices and makes the first row current when there is one.
void Ttzf::reload()
{
    m_model->setSelection(connection(), Notices(connection()).all());
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
}


void Ttzf::publish()
{
    run([this] {
        // Published with today's date; on refusal the fields keep what was typed.
        const db::Outcome outcome =
            Notices(connection()).publish(m_title->text(), m_content->toPlainText(), core::Clock::today());
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        reload();
        m_title->clear();
        m_content->clear();
    });
}

void Ttzf::withdraw()
{
    run([this] {
        const db::Outcome outcome = Notices(connection()).withdraw(m_grid->pickedRow());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        // The row is remembered before reload, then restored and clamped to the new last row.
        // Withdrawing the last of three rows (row 2) reloads two rows and selects min(2, 1) = 1;
        // when no rows remain, no row is set.
        const int row = m_grid->currentRow();
        reload();
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_grid->model()->index(std::min(row, m_model->rowCount() - 1), 0));
    });
}

} // namespace cropdesk::office
