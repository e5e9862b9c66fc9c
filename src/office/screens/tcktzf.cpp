/*
 * Shows the notices published in a chosen date range and, beside them, the text of the clicked
 * one. Changing either date picker re-runs list, which clears the text box and reloads the grid
 * from Notices::published. Choosing a row reads that notice's text through the row's hidden key.
 * refresh resets the range to the last seven days and lists once.
 */
#include "office/screens/tcktzf.h"

#include "core/clock.h"
#include "office/notices.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace cropdesk::office {

Tcktzf::Tcktzf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("查看通知"), parent)
{
    setObjectName(QStringLiteral("Tcktzf"));

    auto* range = new QGroupBox(QStringLiteral("按时间查询："), this);
    m_from = ui::makeDatePicker(range);
    m_to = ui::makeDatePicker(range);
    auto* rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(ui::captionFor(m_from, QStringLiteral("自"), range));
    rangeLayout->addWidget(m_from);
    rangeLayout->addWidget(ui::captionFor(m_to, QStringLiteral("至"), range));
    rangeLayout->addWidget(m_to);
    rangeLayout->addStretch();

    m_model = new ui::SqlPageModel(this);
    m_model->setTitles({QStringLiteral("时      间"), QStringLiteral("标      题")});
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("通知"));
    m_grid->setMinimumSize(300, 300);

    auto* contentBox = new QGroupBox(QStringLiteral("通知内容"), this);
    m_content = new QPlainTextEdit(contentBox);
    m_content->setReadOnly(true);
    m_content->setAccessibleName(QStringLiteral("通知内容"));
    auto* contentLayout = new QVBoxLayout(contentBox);
    contentLayout->addWidget(m_content);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_grid, 1);
    lists->addWidget(contentBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addLayout(lists, 1);

    connect(m_from, &QDateEdit::dateChanged, this, &Tcktzf::list);
    connect(m_to, &QDateEdit::dateChanged, this, &Tcktzf::list);
    connect(m_grid, &ui::DataGrid::rowChosen, this, &Tcktzf::rowClicked);
}

void Tcktzf::refresh()
{
    {
        // Signals are blocked while both dates are set, so list does not run once per date; it
        // runs once below instead. For example, with today at 2026-05-10 the range becomes
        // 2026-05-03 to 2026-05-10.
        const QSignalBlocker blockFrom(m_from);
        const QSignalBlocker blockTo(m_to);
        m_to->setDate(core::Clock::today());
        m_from->setDate(core::Clock::today().addDays(-7));
    }
    list();
}

void Tcktzf::list()
{
    run([this] {
        // The text shown belongs to a row of the old list, so it is cleared before the reload.
        m_content->clear();
        m_model->setSelection(connection(), Notices(connection()).published(m_from->date(), m_to->date()));
    });
}

void Tcktzf::rowClicked()
{
    run([this] {
        const int row = m_grid->currentRow();
        // A current row of -1, or one past the loaded rows, leaves the text unchanged.
        if (row < 0 || row >= m_model->rowCount())
            return;
        m_content->setPlainText(Notices(connection()).content(m_model->rowKey(row).toLongLong()));
    });
}

} // namespace cropdesk::office
