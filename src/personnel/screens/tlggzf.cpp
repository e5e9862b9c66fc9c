/*
 * Screen for entering and settling temporary workers' wages, with one tab for piece wages and one
 * for time wages. Typing a worker number fills the read-only name, sex and age fields and filters
 * both grids through m_workers. Each tab's buttons and grid are connected by wire to shared
 * handlers that receive that tab, so one handler serves both wage kinds. Settling a tab asks
 * m_workers for the unsettled rows, confirms with the user, settles them, and then previews the
 * resulting wage sheet in that kind's report.
 */
#include "personnel/screens/tlggzf.h"

#include "core/clock.h"
#include "db/values.h"
#include "personnel/screens/wagesheets.h"
#include "personnel/screens/wagetab.h"
#include "report/preview/reportpreview.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cropdesk::personnel {

// m_workers is built from connection(), which the DataScreen base provides, because the base is
// initialised before any member. The two sheet reports are owned here and are reused for every
// settlement.
Tlggzf::Tlggzf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("临工工资"), parent), m_workers(connection()),
      m_pieceSheet(std::make_unique<Tjjgzpf>()), m_timeSheet(std::make_unique<Tjsgzpf>())
{
    setObjectName(QStringLiteral("Tlggzf"));

    m_number = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_sex = new QLineEdit(this);
    m_age = new QLineEdit(this);
    auto* top = new QHBoxLayout;
    top->addWidget(ui::captionFor(m_number, QStringLiteral("输入编号："), this));
    top->addWidget(m_number);
    // Only the number is typed; the other three fields are disabled because numberChanged fills
    // them from the register.
    for (const auto& [shown, caption] :
         {std::pair{m_name, QStringLiteral("姓名")}, std::pair{m_sex, QStringLiteral("性别")},
          std::pair{m_age, QStringLiteral("年龄")}}) {
        shown->setEnabled(false);
        top->addWidget(ui::captionFor(shown, caption, this));
        top->addWidget(shown);
    }
    auto* reminder =
        new QLabel(QStringLiteral("当天的临工工资一定要当天记录！否则，成本核算会不精确！！"), this);
    reminder->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    top->addWidget(reminder, 1);

    m_tabs = new QTabWidget(this);
    m_piece = new WageTab(WageKind::Piece, m_tabs);
    m_time = new WageTab(WageKind::Time, m_tabs);
    m_tabs->addTab(m_piece, QStringLiteral("计件工资"));
    m_tabs->addTab(m_time, QStringLiteral("计时工资"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs, 1);

    // Each edit of the number re-queries the worker and both grids.
    connect(m_number, &QLineEdit::textChanged, this, [this] { run([this] { numberChanged(); }); });
    wire(*m_piece);
    wire(*m_time);
}

Tlggzf::~Tlggzf() = default;

// The lambdas capture tab by reference, so the tab must live as long as these connections; both
// tabs are children of this screen's tab widget.
void Tlggzf::wire(WageTab& tab)
{
    // Takes a member-function pointer so that record, removeRecord and settle share one connection
    // pattern.
    const auto on = [this, &tab](QPushButton* button, void (Tlggzf::*handler)(WageTab&)) {
        connect(button, &QPushButton::clicked, this,
                [this, &tab, handler] { run([&] { (this->*handler)(tab); }); });
    };
    on(tab.record, &Tlggzf::record);
    on(tab.remove, &Tlggzf::removeRecord);
    on(tab.settle, &Tlggzf::settle);
    connect(tab.showPaid, &QPushButton::clicked, this, [this, &tab] { run([&] { showState(tab, true); }); });
    connect(tab.showUnpaid, &QPushButton::clicked, this,
            [this, &tab] { run([&] { showState(tab, false); }); });
    // Quit closes the whole screen, not just the tab.
    connect(tab.quit, &QPushButton::clicked, this, &QWidget::close);
    connect(tab.grid, &ui::DataGrid::rowChosen, this, [this, &tab](int row) { run([&] { rowClicked(tab, row); }); });
    // Lists filled from the database are refilled whenever the user moves into them.
    connect(tab.work, &ui::PickList::entered, this,
            [this, &tab] { run([&] { tab.work->refill(m_workers.workTypes()); }); });
    connect(tab.plot, &ui::PickList::entered, this,
            [this, &tab] { run([&] { tab.plot->refill(m_workers.plots()); }); });
}

// Resets both dates to today, then reruns numberChanged so the grids match whatever number is
// currently typed.
void Tlggzf::refresh()
{
    for (WageTab* tab : {m_piece, m_time})
        tab->date->setDate(core::Clock::today());
    fillLists();
    numberChanged();
}

void Tlggzf::fillLists()
{
    const QStringList work = m_workers.workTypes();
    for (WageTab* tab : {m_piece, m_time}) {
        tab->work->refill(work);
        // The window opens on "no plot"; the register's plots are read when the list is entered.
        tab->plot->showOnly(TempWorkers::kUnrelatedPlot);
        // Picks the first work type when there is one; -1 leaves nothing selected when the list is
        // empty.
        tab->work->setCurrentIndex(work.isEmpty() ? -1 : 0);
    }
}

// The plot is trimmed before the search; findText returns -1 for an unknown plot, which leaves
// both lists with no selection.
void Tlggzf::openForPlot(const QString& plot)
{
    show();
    raise();
    activateWindow();
    run([&] {
        const QStringList plots = m_workers.plots();
        for (WageTab* tab : {m_piece, m_time}) {
            tab->plot->refill(plots);
            tab->plot->setCurrentIndex(tab->plot->findText(plot.trimmed()));
        }
    });
}

void Tlggzf::showRows(WageTab& tab, const db::Selection& selection)
{
    tab.model->setSelection(connection(), selection);
}

// Only the blank check uses the trimmed text. The untrimmed number is what gets passed to the
// lookups. An unknown number blanks the three fields but still filters both grids by that number.
void Tlggzf::numberChanged()
{
    const QString number = m_number->text();
    if (number.trimmed().isEmpty()) {
        for (QLineEdit* shown : {m_name, m_sex, m_age})
            shown->clear();
        showRows(*m_piece, m_workers.wages(WageKind::Piece));
        showRows(*m_time, m_workers.wages(WageKind::Time));
        return;
    }
    const std::optional<Worker> worker = m_workers.worker(number);
    m_name->setText(worker ? worker->name : QString());
    m_sex->setText(worker ? worker->sex : QString());
    m_age->setText(worker ? QString::number(worker->age) : QString());
    showRows(*m_piece, m_workers.wages(WageKind::Piece, number));
    showRows(*m_time, m_workers.wages(WageKind::Time, number));
}

void Tlggzf::record(WageTab& tab)
{
    // On refusal the entry is kept so the user can correct it. On success the tab reloads for the
    // current number text and the entry is cleared.
    const db::Outcome outcome = m_workers.record(tab.kind, tab.entry(m_number->text()));
    if (!outcome.accepted()) {
        messages().information(this, outcome.refusal);
        return;
    }
    showRows(tab, m_workers.wages(tab.kind, m_number->text()));
    tab.clearEntry();
}

void Tlggzf::removeRecord(WageTab& tab)
{
    // Nothing happens without a current row or when the row's 编号 is null.
    const int row = tab.grid->currentRow();
    if (row < 0 || tab.model->value(row, QStringLiteral("编号")).isNull())
        return;
    // Rows marked as paid cannot be removed.
    if (db::readText(tab.model->value(row, QStringLiteral("已发否"))) == TempWorkers::kPaid) {
        messages().information(this, TempWorkers::kOnlyUnpaid);
        return;
    }
    if (!messages().askOkCancel(this, QStringLiteral("确定删除吗？")))
        return;
    const db::Outcome outcome = m_workers.removeWage(tab.kind, tab.model->pickedRow(row));
    if (!outcome.accepted()) {
        showRefusal(outcome.refusal, tab.grid);
        return;
    }
    // Reapplying the model's own selection keeps whatever filter the grid was already showing.
    showRows(tab, tab.model->selection());
}

void Tlggzf::rowClicked(WageTab& tab, int row)
{
    // Negative rows and rows without a number are ignored; otherwise the status line shows that
    // worker's summary for this tab's kind.
    if (row < 0)
        return;
    const QVariant number = tab.model->value(row, QStringLiteral("编号"));
    if (number.isNull())
        return;
    tab.status->setText(m_workers.workerStatus(tab.kind, number.toLongLong(),
                                               db::readText(tab.model->value(row, QStringLiteral("姓名")))));
}

void Tlggzf::showState(WageTab& tab, bool paid)
{
    // Replaces the grid with the paid or unpaid rows and shows the matching summary.
    showRows(tab, m_workers.wagesByState(tab.kind, paid));
    tab.status->setText(m_workers.stateStatus(tab.kind, paid));
}

WageSheetReport& Tlggzf::sheetOf(const WageTab& tab) const
{
    // Piece tabs use the piece report; any other kind uses the time report.
    if (tab.kind == WageKind::Piece)
        return *m_pieceSheet;
    return *m_timeSheet;
}

void Tlggzf::settle(WageTab& tab)
{
    const QDate date = tab.date->date();
    const SettlementSpan span = tab.span();
    // The unsettled rows are shown before confirmation so the user sees exactly what the span and
    // date cover; a count of zero stops here with a message.
    const SettlementView view = m_workers.unsettled(tab.kind, span, date);
    showRows(tab, view.rows);
    tab.status->setText(view.status);
    if (view.count == 0) {
        messages().information(this, view.nothing);
        return;
    }
    if (!messages().askOkCancel(this, view.question, TempWorkers::kSettleQuestionTitle))
        return;
    // settle fills the sheet through this pointer; it is previewed only after the outcome is
    // accepted.
    WageSheet sheet;
    const db::Outcome outcome = m_workers.settle(tab.kind, span, date, &sheet);
    if (!outcome.accepted()) {
        messages().information(this, outcome.refusal);
        return;
    }
    messages().information(this, outcome.done);
    // A fresh query after settling shows what remains unsettled for the same span and date.
    showRows(tab, m_workers.unsettled(tab.kind, span, date).rows);
    WageSheetReport& report = sheetOf(tab);
    report.show(sheet);
    report::openPreview(report, this);
}

} // namespace cropdesk::personnel
