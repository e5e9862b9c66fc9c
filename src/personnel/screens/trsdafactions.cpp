/*
 * Carries out the staff screen's buttons. Each action hands the typed or picked values to
 * m_personnel and reports the returned db::Outcome through tell. When the outcome is accepted, it
 * re-runs the grid's current selection so the list shows the change. The wage action also moves
 * the grid on to the following row. The two print actions build a printout whose range line and
 * rows follow what the grid lists, then hand it to a preview that keeps it alive.
 */
#include "personnel/screens/tprintf.h"
#include "personnel/screens/tprintg.h"
#include "personnel/screens/trsdaf.h"
#include "report/preview/reportpreview.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QLineEdit>
#include <memory>

namespace cropdesk::personnel {

namespace {

// Lays out a printout and opens its preview; the printout lives as long as its preview.
void preview(std::unique_ptr<StaffPrintout> printout, QWidget* parent)
{
    // When no preview window comes back, the unique_ptr still owns the printout and frees it on
    // return.
    report::ReportPreview* window = report::openPreview(*printout, parent);
    if (!window)
        return;
    // The printout moves into a shared pointer held by the slot, so it is released once the
    // preview window is destroyed.
    std::shared_ptr<StaffPrintout> owned(std::move(printout));
    QObject::connect(window, &QObject::destroyed, window, [owned]() mutable { owned.reset(); });
}

// Names in the printout's range line what the grid lists: after "显示全部所选信息" that is the
// whole table, even where the wage view keeps the type and department lists' texts.
void setRange(StaffPrintout& printout, const db::Selection& shown, const db::Selection& whole,
              const QString& type, const QString& department)
{
    // The selections match only when both the SQL text and the bound parameters are equal; the
    // same SQL with other parameters is a filtered list and keeps the names.
    const bool all = shown.sql == whole.sql && shown.params == whole.params;
    printout.setRange(all ? QString() : type, all ? QString() : department);
}

} // namespace

db::PickedRow Trsdaf::currentPick() const
{
    // Without a picked row, an empty PickedRow is passed on and the Personnel call decides the
    // refusal.
    return m_grid->pickedRow().value_or(db::PickedRow());
}

void Trsdaf::tell(const db::Outcome& outcome)
{
    // Refusals go to showRefusal with the grid; an accepted outcome shows a message only when it
    // carries a done text.
    if (!outcome.accepted())
        showRefusal(outcome.refusal, m_grid);
    else if (!outcome.done.isEmpty())
        messages().information(this, outcome.done);
}

void Trsdaf::addStaff()
{
    const db::Outcome outcome = m_personnel.add(filter(), enteredDetails());
    tell(outcome);
    if (!outcome.accepted())
        return;
    // Entry fields are emptied only after an accepted add, so a refused entry can be corrected in
    // place.
    m_name->clear();
    for (QLineEdit* field : std::as_const(m_basicFields))
        field->clear();
    showRows(m_model->selection());
}

void Trsdaf::removeStaff()
{
    const db::Outcome outcome = m_personnel.remove(currentPick());
    tell(outcome);
    if (outcome.accepted())
        showRows(m_model->selection());
}

void Trsdaf::changeStaff()
{
    const db::Outcome outcome = m_personnel.change(currentPick(), enteredDetails());
    tell(outcome);
    if (outcome.accepted())
        showRows(m_model->selection());
}

void Trsdaf::transfer()
{
    if (!messages().askOkCancel(this, QStringLiteral("你确定更改此职工的人事信息吗！")))
        return;
    const db::Outcome outcome =
        m_personnel.transfer(currentPick(), m_newUnit->text(), m_newDepartment->text(), m_newType->text());
    tell(outcome);
    if (outcome.accepted())
        showRows(m_model->selection());
}

void Trsdaf::changeWage()
{
    // The row is read before the save, because the reload below rebuilds the model.
    const int row = m_grid->currentRow();
    QStringList typed;
    for (const ui::NumberField* amount : std::as_const(m_amounts))
        typed << amount->text();
    const db::Outcome outcome = m_personnel.changeWage(currentPick(), m_name->text(), typed);
    tell(outcome);
    if (!outcome.accepted())
        return;
    showTotals(m_totalsScope);
    // On to the next person, so wages can be entered one after another.
    m_model->setSelection(connection(), m_model->selection());
    // Pages are fetched until a row after the saved one exists or no more pages are left.
    while (row + 1 >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    // Example: saving row 4 of five rows gives min(5, 4) = 4, so the grid stays on the last row;
    // an empty list gives -1 and the method stops.
    const int next = std::min(row + 1, m_model->rowCount() - 1);
    if (next < 0)
        return;
    m_grid->setCurrentIndex(m_model->index(next, 0));
    loadWageRow(next);
}

void Trsdaf::pay()
{
    // The pay precheck's refusal is shown as a plain message before any question is asked.
    if (const db::Outcome refusal = m_personnel.checkPay(); !refusal.accepted()) {
        messages().information(this, refusal.refusal);
        return;
    }
    if (!messages().askOkCancel(this, QStringLiteral("确定发工资吗？")))
        return;
    tell(m_personnel.pay());
}

void Trsdaf::printStaff()
{
    auto printout = std::make_unique<TprintF>();
    // The staff printout is compared with the full staff selection; the wage printout below is
    // compared with the full wage selection.
    setRange(*printout, m_model->selection(), m_personnel.staff(), m_type->text(), m_department->text());
    printout->bind(connection(), Personnel::numbered(m_model->selection()));
    preview(std::move(printout), this);
}

void Trsdaf::printWages()
{
    auto printout = std::make_unique<Tprintg>();
    setRange(*printout, m_model->selection(), m_personnel.wages(), m_type->text(), m_department->text());
    printout->bind(connection(), Personnel::numbered(m_model->selection()));
    preview(std::move(printout), this);
}

} // namespace cropdesk::personnel
