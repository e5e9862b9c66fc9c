/*
 * List window: a tool bar of five buttons, a paged grid of every asset read through
 * FixedAssets::all, and a navigation bar. The record form and the query window are not owned here;
 * setWindows links them after construction, and until then their buttons do nothing. reload reads
 * the whole list again and is what the record form calls after each change; refresh reloads and
 * stands on the first row.
 */
#include "assets/screens/tgdzc_m.h"

#include "assets/screens/navigationbar.h"
#include "assets/screens/tgdzc_c.h"
#include "assets/screens/tgdzc_r.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::assets {

namespace {

// A tool-bar button with its Alt shortcut; heard without the "&".
QPushButton* toolButton(const QString& text, QWidget* parent)
{
    // The "&" in the text makes Alt plus the letter the shortcut. The accessible name drops it, so
    // "资产管理(&A)" is found and heard as "资产管理(A)".
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return button;
}

} // namespace

Tgdzc_m::Tgdzc_m(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("固定资产"), parent), m_assets(context.session.MainConnection)
{
    auto* manage = toolButton(QStringLiteral("资产管理(&A)"), this);
    auto* enrol = toolButton(QStringLiteral("登记(&B)"), this);
    auto* browse = toolButton(QStringLiteral("浏览(&C)"), this);
    auto* query = toolButton(QStringLiteral("查询(&D)"), this);
    auto* quit = toolButton(QStringLiteral("退出(&X)"), this);
    auto* tools = new QHBoxLayout;
    for (QPushButton* button : {manage, enrol, browse, query, quit})
        tools->addWidget(button);
    tools->addStretch(1);

    m_model = new ui::SqlPageModel(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("固定资产"));
    m_grid->setMinimumSize(760, 320);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(m_grid, 1);
    layout->addWidget(makeNavigationBar(m_grid, this));

    // m_recordForm is checked at click time rather than at connect time, so linking the windows
    // later still works.
    const auto openForm = [this](Tgdzc_r::Mode mode) {
        if (m_recordForm)
            run([this, mode] { m_recordForm->openIn(mode); });
    };
    connect(manage, &QPushButton::clicked, this, [openForm] { openForm(Tgdzc_r::Mode::Manage); });
    connect(enrol, &QPushButton::clicked, this, [openForm] { openForm(Tgdzc_r::Mode::Register); });
    connect(browse, &QPushButton::clicked, this, [openForm] { openForm(Tgdzc_r::Mode::Browse); });
    connect(query, &QPushButton::clicked, this, [this] {
        if (m_query)
            m_query->open();
    });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_model, &ui::SqlPageModel::readFailed, this,
            [this](const QString& message) { messages().error(this, message); });
}

void Tgdzc_m::setWindows(Tgdzc_r* recordForm, Tgdzc_c* query)
{
    m_recordForm = recordForm;
    m_query = query;
}

void Tgdzc_m::refresh()
{
    // Reloads and stands on the first row.
    reload(0);
}

void Tgdzc_m::reload(std::optional<int> row)
{
    // Replaces the whole selection. The row is kept as an index, not a key, so after a delete it
    // points at whichever asset now has that index.
    m_model->setSelection(connection(), m_assets.all());
    if (row)
        m_grid->standOnRow(*row);
}

} // namespace cropdesk::assets
