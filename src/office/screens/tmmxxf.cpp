/*
 * A memo screen for the logged-in user, with a date picker, a grid of memo titles, and title and
 * content fields. refresh sets the date to today without triggering a day change and lists all the
 * user's memos. Choosing a day lists that day's memos, and clicking a row loads that memo into the
 * fields. Every action runs inside run and works through a Memos made afresh for the current user;
 * after a write the list is reloaded and the fields are cleared.
 */
#include "office/screens/tmmxxf.h"

#include "core/clock.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace cropdesk::office {

Tmmxxf::Tmmxxf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("个人备忘录"), parent)
{
    setObjectName(QStringLiteral("Tmmxxf"));

    m_day = new QDateEdit(this);
    m_day->setCalendarPopup(true);
    // The quoted 年, 月 and 日 are literal text between the numbers.
    m_day->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));

    m_model = new ui::SqlPageModel(this);
    m_model->setTitles({QStringLiteral("标      题")});
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: yellow; font-weight: bold; }"));
    m_grid->setMinimumSize(200, 260);
    // The memo list's light colour is the pale yellow of tooltips, for the odd rows and for the
    // selected row's text.
    QPalette colors = m_grid->palette();
    const QColor paleYellow = QApplication::palette().color(QPalette::ToolTipBase);
    // Sets both the Active and Inactive groups, so the colours hold when the window loses focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Base, paleYellow);
        colors.setColor(group, QPalette::HighlightedText, paleYellow);
    }
    m_grid->setPalette(colors);

    m_title = new QLineEdit(this);
    m_content = new QPlainTextEdit(this);
    m_content->setAccessibleName(QStringLiteral("内容"));
    m_content->setTabChangesFocus(true);
    m_content->setStyleSheet(QStringLiteral("QPlainTextEdit { color: blue; }"));

    auto* fields = new QGridLayout;
    fields->addWidget(ui::captionFor(m_day, QStringLiteral("日  期"), this), 0, 0);
    fields->addWidget(m_day, 0, 1);
    fields->addWidget(ui::captionFor(m_title, QStringLiteral("标  题"), this), 1, 0);
    fields->addWidget(m_title, 1, 1);
    fields->addWidget(m_content, 2, 0, 1, 2);

    auto* list = new QVBoxLayout;
    list->addWidget(ui::captionFor(m_grid, QStringLiteral("当日已有备忘录："), this));
    list->addWidget(m_grid, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(list);
    top->addLayout(fields, 1);

    auto* recordButton = ui::makeButton(QStringLiteral("记录"), this);
    auto* changeButton = ui::makeButton(QStringLiteral("修改"), this);
    auto* removeButton = ui::makeButton(QStringLiteral("删除"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {recordButton, changeButton, removeButton, quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(m_day, &QDateEdit::dateChanged, this, &Tmmxxf::dayChanged);
    connect(m_grid, &ui::DataGrid::rowChosen, this, &Tmmxxf::rowClicked);
    connect(recordButton, &QPushButton::clicked, this, &Tmmxxf::record);
    connect(changeButton, &QPushButton::clicked, this, &Tmmxxf::change);
    connect(removeButton, &QPushButton::clicked, this, &Tmmxxf::remove);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

Memos Tmmxxf::memos() const
{
    // The user is known only after login, long after the window was made.
    return Memos(connection(), context().session.CurrentUser);
}

void Tmmxxf::refresh()
{
    {
        // Blocked so that setting today does not fire dayChanged, which would list only today's
        // memos instead of all of them.
        const QSignalBlocker block(m_day);
        m_day->setDate(core::Clock::today());
    }
    clearFields();
    run([this] { show(memos().all()); });
}

void Tmmxxf::show(const db::Selection& selection)
{
    // The first row is made current whenever the list has rows, so a row is already chosen after
    // each reload.
    m_model->setSelection(connection(), selection);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
}

void Tmmxxf::clearFields()
{
    m_title->clear();
    m_content->clear();
}


// The fields are cleared after the new day's list is shown, so a memo from another day is not left
// in them.
void Tmmxxf::dayChanged()
{
    run([this] {
        show(memos().onDay(m_day->date()));
        clearFields();
    });
}

void Tmmxxf::rowClicked()
{
    run([this] {
        // Nothing happens when no row is picked, or when no memo is found for the picked key.
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        if (!picked)
            return;
        if (const std::optional<Memo> memo = memos().at(picked->key)) {
            m_title->setText(memo->title);
            m_content->setPlainText(memo->content);
        }
    });
}

void Tmmxxf::record()
{
    run([this] {
        const db::Outcome outcome = memos().record(m_title->text(), m_content->toPlainText(), m_day->date());
        // A missing-field refusal returns early: the fields are kept so they can be completed, and
        // the list is not reloaded.
        if (outcome.refusal == Memos::kMissing) {
            messages().information(this, outcome.refusal);
            return;
        }
        // A repeated memo is refused, and the list and fields reset as after a stored one.
        if (!outcome.accepted())
            messages().information(this, outcome.refusal);
        // After recording, all memos are listed, not just those of the chosen day.
        show(memos().all());
        clearFields();
    });
}

void Tmmxxf::change()
{
    run([this] {
        // The memo changed is the picked row. On refusal the fields are kept and the refusal is
        // shown along with the grid.
        const db::Outcome outcome = memos().change(m_grid->pickedRow(), m_title->text(), m_content->toPlainText());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        show(memos().onDay(m_day->date()));
        clearFields();
    });
}

void Tmmxxf::remove()
{
    run([this] {
        const db::Outcome outcome = memos().remove(m_grid->pickedRow());
        // The list is reloaded and the fields are cleared whether or not the removal was accepted.
        if (!outcome.accepted())
            messages().information(this, outcome.refusal);
        show(memos().onDay(m_day->date()));
        clearFields();
    });
}

} // namespace cropdesk::office
