/*
 * Shows requests to buy production materials in a paged grid and lets the user filter them by
 * department or by date range. The user can file new requests and cancel or change the state of
 * the chosen one. Database work goes through m_requests inside run. Every result set is loaded by
 * show, which stands on the first row and enables cancelling only when rows exist. The decision
 * buttons follow the session's production-data permission, which refresh applies.
 */
#include "stock/screens/tcgsqf.h"

#include "core/clock.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace cropdesk::stock {

// m_requests is built on the screen's connection. The widgets are stacked top to bottom: filters,
// the grid (which takes the spare height), the entry group and the decision row.
Tcgsqf::Tcgsqf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("生产资料采购申请"), parent), m_requests(connection())
{
    setObjectName(QStringLiteral("Tcgsqf"));
    m_rows = new ui::SqlPageModel(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_rows);
    m_grid->setAccessibleName(QStringLiteral("采购申请"));
    m_grid->setMinimumSize(760, 260);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeFilters());
    layout->addWidget(m_grid, 1);
    layout->addWidget(makeEntry());
    layout->addWidget(makeDecisions());
}

QWidget* Tcgsqf::makeFilters()
{
    auto* row = new QWidget(this);
    m_filter = new ui::PickList(ui::PickList::Keys::None, row);
    m_filter->setMinimumContentsLength(12);
    m_from = ui::makeDatePicker(row);
    m_to = ui::makeDatePicker(row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui::captionFor(m_filter, QStringLiteral("按部门查询："), row));
    layout->addWidget(m_filter);
    layout->addSpacing(20);
    layout->addWidget(new QLabel(QStringLiteral("按时间查询："), row));
    layout->addWidget(ui::captionFor(m_from, QStringLiteral("自"), row));
    layout->addWidget(m_from);
    layout->addWidget(ui::captionFor(m_to, QStringLiteral("至"), row));
    layout->addWidget(m_to);
    layout->addStretch();

    // The department list is refilled each time the control is entered. The blocker keeps clear
    // and addItems from emitting the combo box's change signals. Index -1 leaves no department
    // chosen until the user picks one.
    connect(m_filter, &ui::PickList::entered, this, [this] {
        run([this] {
            const QSignalBlocker quiet(m_filter);
            m_filter->clear();
            m_filter->addItems(m_requests.filterDepartments());
            m_filter->setCurrentIndex(-1);
        });
    });
    // activated fires on a user's pick, not on the refill above, so the list is filtered only when
    // someone chooses a department.
    connect(m_filter, &QComboBox::activated, this, &Tcgsqf::departmentFilterChanged);
    // A change to either end re-queries with both dates and replaces any department filter.
    connect(m_from, &QDateEdit::dateChanged, this, &Tcgsqf::datesChanged);
    connect(m_to, &QDateEdit::dateChanged, this, &Tcgsqf::datesChanged);
    return row;
}

QWidget* Tcgsqf::makeEntry()
{
    auto* group = new QGroupBox(QStringLiteral("申请采购"), this);
    m_name = new QLineEdit(group);
    m_spec = new QLineEdit(group);
    m_quantity = new ui::NumberField(group);
    m_unit = new QLineEdit(group);
    m_department = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_department->setMinimumContentsLength(10);
    m_applicant = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_applicant->setMinimumContentsLength(8);
    auto* file = ui::makeButton(QStringLiteral("确认申请"), group);
    m_cancel = ui::makeButton(QStringLiteral("取消申请"), group);

    auto* grid = new QGridLayout(group);
    ui::placeCaptioned(grid, m_name, QStringLiteral("商品名称"), 0, 0);
    ui::placeCaptioned(grid, m_spec, QStringLiteral("商品规格"), 0, 1);
    ui::placeCaptioned(grid, m_quantity, QStringLiteral("商品数量"), 1, 0);
    ui::placeCaptioned(grid, m_unit, QStringLiteral("商品单位"), 1, 1);
    ui::placeCaptioned(grid, m_department, QStringLiteral("申请部门"), 2, 0);
    ui::placeCaptioned(grid, m_applicant, QStringLiteral("申请人"), 2, 1);
    grid->addWidget(file, 0, 4);
    grid->addWidget(m_cancel, 1, 4);

    connect(m_department, &ui::PickList::entered, this,
            [this] { run([this] { m_department->refill(m_requests.departments()); }); });
    // The applicant list is read for the department text at the moment the control is entered, so
    // the department is best chosen first.
    connect(m_applicant, &ui::PickList::entered, this,
            [this] { run([this] { m_applicant->refill(m_requests.applicants(m_department->text())); }); });
    connect(file, &QPushButton::clicked, this, &Tcgsqf::file);
    connect(m_cancel, &QPushButton::clicked, this, &Tcgsqf::cancel);
    return group;
}

QWidget* Tcgsqf::makeDecisions()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<QString, QString> decisions[] = {{QStringLiteral("同意采购"), PurchaseRequests::kApproved},
                                                     {QStringLiteral("不予采购"), PurchaseRequests::kRefused},
                                                     {QStringLiteral("已采购"), PurchaseRequests::kBought}};
    for (const auto& [caption, state] : decisions) {
        auto* button = ui::makeButton(caption, row);
        // Each button captures its own state constant and hands it to setState.
        connect(button, &QPushButton::clicked, this, [this, state] { setState(state); });
        layout->addWidget(button);
        m_decisions << button;
    }
    layout->addStretch();
    auto* quit = ui::makeButton(QStringLiteral("退    出"), row);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(quit);
    return row;
}

void Tcgsqf::refresh()
{
    // Deciding on requests is for departments with the production-data permission.
    for (QPushButton* button : std::as_const(m_decisions))
        button->setEnabled(context().session.permissions.productionData);
    show(m_requests.all());
    // Blocked so that setting the default range, today back seven days, does not fire datesChanged
    // and replace the full list just shown.
    const QSignalBlocker quietFrom(m_from);
    const QSignalBlocker quietTo(m_to);
    const QDate today = core::Clock::today();
    m_to->setDate(today);
    m_from->setDate(today.addDays(-7));
}

void Tcgsqf::show(const db::Selection& selection)
{
    m_rows->setSelection(connection(), selection);
    // Stands on the first row, so a request is chosen without a click.
    if (m_rows->rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    updateCancel();
}

void Tcgsqf::updateCancel()
{
    m_cancel->setEnabled(m_rows->rowCount() > 0);
}

void Tcgsqf::departmentFilterChanged()
{
    run([this] { show(m_requests.ofDepartment(m_filter->text())); });
}

void Tcgsqf::datesChanged()
{
    run([this] { show(m_requests.between(m_from->date(), m_to->date())); });
}

void Tcgsqf::file()
{
    run([this] {
        // The fields go into PurchaseRequest as name, spec, quantity, unit, department and
        // applicant. When m_requests does not accept them, its refusal text is shown and nothing
        // is reloaded.
        const PurchaseRequest request{m_name->text(), m_spec->text(), m_quantity->text(),
                                      m_unit->text(), m_department->text(), m_applicant->text()};
        const db::Outcome outcome = m_requests.file(request, core::Clock::today());
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        // After filing, the whole list is shown again and any filter is dropped. Department and
        // applicant stay filled; the item fields are cleared, the NumberField through its
        // QLineEdit base.
        show(m_requests.all());
        for (QLineEdit* field : {m_spec, m_name, static_cast<QLineEdit*>(m_quantity), m_unit})
            field->clear();
    });
}

void Tcgsqf::cancel()
{
    run([this] {
        // An empty grid gives no message, but a grid with rows and none chosen does.
        if (m_rows->rowCount() == 0)
            return;
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        if (!picked) {
            messages().information(this, PurchaseRequests::kNotSelected);
            return;
        }
        if (!messages().askYesNo(this, PurchaseRequests::kCancelQuestion, PurchaseRequests::kCancelTitle))
            return;
        const db::Outcome outcome = m_requests.cancel(*picked);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            // A changed request is shown as it reads now, still chosen; a gone one is read away.
            if (outcome.refusal == db::rowChangedText())
                return;
        }
        // Re-running the grid's own selection keeps whatever filter is in force.
        show(m_rows->selection());
    });
}

void Tcgsqf::setState(const QString& state)
{
    run([this, state] {
        if (m_rows->rowCount() == 0)
            return;
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        if (!picked) {
            messages().information(this, PurchaseRequests::kNotSelected);
            return;
        }
        // A refusal leaves the grid as it was. When change.set is false, nothing was changed and
        // nothing is said.
        const StateChange change = m_requests.setState(*picked, state);
        if (!change.outcome.accepted()) {
            showRefusal(change.outcome.refusal, m_grid);
            return;
        }
        if (!change.set)
            return;
        // The request stays chosen with its new state.
        m_grid->reread();
        // Only the bought state adds a reminder after the grid is re-read.
        if (state == PurchaseRequests::kBought)
            messages().information(this, PurchaseRequests::kReceiveSoon);
    });
}

} // namespace cropdesk::stock
