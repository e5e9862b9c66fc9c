/*
 * Builds the staff and wage window, where one grid and one entry area serve two views. The entry
 * area has fourteen caption slots: slot 0 is the name, slots 1 to 6 each stack a basic field over
 * a wage amount, and slots 7 to 13 hold wage amounts only; setCaptions turns the stacks and
 * labels, and applyView sets the buttons for the view and reloads. Unit, department and type lists
 * refill when entered and filter the grid when chosen, while showAll ignores them. Wage totals are
 * summed in a background read and reach the red label later, and a 100 ms timer rechecks the add
 * and remove buttons while the window is shown.
 */
#include "personnel/screens/trsdaf.h"

#include "db/connection.h"
#include "db/values.h"
#include "ui/backgroundread.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace cropdesk::personnel {

namespace {

const QStringList& basicCaptions()
{
    static const QStringList captions = {
        QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("出生年月"), QStringLiteral("职务"),
        QStringLiteral("职称"), QStringLiteral("学历"), QStringLiteral("身份证")};
    return captions;
}

// Column names equal the captions, so rowClicked reads each basic field by its caption.
const QStringList& basicColumns()
{
    return basicCaptions();
}

// Shown as the tooltip of the first five wage amounts only.
const QString kNumbersOnly = QStringLiteral("您只能输入数字和小数点！");

} // namespace

QString Trsdaf::viewName(View view)
{
    // Every view other than Wages is named as the basic one.
    return view == View::Wages ? QStringLiteral("职工工资信息") : QStringLiteral("职工基本信息");
}

Trsdaf::Trsdaf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("人事/工资管理"), parent),
      m_personnel(context.session.MainConnection, context.config.initialPassword)
{
    auto* layout = new QVBoxLayout(this);

    auto* search = new QGroupBox(QStringLiteral("查询职工信息"), this);
    buildSearch(search);
    layout->addWidget(search);

    m_grid = new ui::DataGrid(this);
    m_model = new ui::SqlPageModel(this);
    m_grid->setModel(m_model);
    m_grid->setMinimumSize(900, 260);
    layout->addWidget(m_grid);

    auto* entries = new QWidget(this);
    buildEntries(entries);
    layout->addWidget(entries);

    buildTransfer();
    layout->addWidget(m_transferGroup);

    auto* buttons = new QWidget(this);
    buildButtons(buttons);
    layout->addWidget(buttons);

    connectLists();
    connect(m_grid, &ui::DataGrid::rowChosen, this, [this](int row) { run([this, row] { rowClicked(row); }); });

    // The timer is started only by refresh() and stopped by hideEvent().
    m_buttonTimer = new QTimer(this);
    m_buttonTimer->setInterval(100);
    connect(m_buttonTimer, &QTimer::timeout, this, &Trsdaf::updateButtonStates);

    // The totals read must exist before applyView; with load false applyView only sets captions
    // and buttons and reads no rows.
    m_totalsRead = makeBackgroundRead();
    applyView(View::Basic, false);
}

void Trsdaf::buildSearch(QWidget* box)
{
    m_unit = new ui::PickList(ui::PickList::Keys::BackspaceOnly, box);
    // The window opens with its units listed and the first chosen: the departments follow it.
    m_unit->setEnteredAsWindowOpens(true);
    m_department = new ui::PickList(ui::PickList::Keys::BackspaceOnly, box);
    m_type = new ui::PickList(ui::PickList::Keys::BackspaceOnly, box);
    m_view = new ui::PickList(ui::PickList::Keys::BackspaceOnly, box);
    // Index 0 is the basic view and 1 the wages view; connectLists and setPermissions rely on this
    // order.
    m_view->addItems({viewName(View::Basic), viewName(View::Wages)});
    m_view->setCurrentIndex(0);
    m_showAll = new QPushButton(QStringLiteral("<----显示全部所选信息"), box);
    m_showAll->setAccessibleName(QStringLiteral("显示全部所选信息"));

    auto* layout = new QHBoxLayout(box);
    const QList<std::pair<ui::PickList*, QString>> lists = {{m_unit, QStringLiteral("请选择单位")},
                                                            {m_department, QStringLiteral("请选择部门")},
                                                            {m_type, QStringLiteral("请选择人员类型")},
                                                            {m_view, QStringLiteral("请选择管理类型")}};
    for (const auto& [list, caption] : lists) {
        layout->addWidget(ui::captionFor(list, caption, box));
        layout->addWidget(list);
    }
    layout->addWidget(m_showAll);
    connect(m_showAll, &QPushButton::clicked, this, [this] { run([this] { showAll(); }); });
}

void Trsdaf::buildEntries(QWidget* box)
{
    auto* layout = new QGridLayout(box);
    m_name = new QLineEdit(box);
    m_name->setAccessibleName(basicCaptions().first());

    for (int i = 0; i < kWageComponents; ++i) {
        auto* amount = new ui::NumberField(box);
        amount->setAccessibleName(wageCaptions().at(i));
        if (i < 5)
            amount->setToolTip(kNumbersOnly);
        m_amounts << amount;
    }
    m_amounts.at(1)->setMaxLength(10);

    m_birth = new ui::DateTextField(box);
    m_birth->setMaxLength(10);
    m_birth->setText(QStringLiteral("2014-08-08"));
    auto* idNumber = new ui::NumberField(box);
    // Six fields in caption order after the name: 性别, 出生年月, 职务, 职称, 学历, 身份证; basicCaptions().at(i
    // + 1) names each.
    m_basicFields = {new QLineEdit(box), m_birth, new QLineEdit(box), new QLineEdit(box),
                     new QLineEdit(box), idNumber};
    // The sex field takes at most two characters.
    m_basicFields.first()->setMaxLength(2);
    for (int i = 0; i < m_basicFields.size(); ++i)
        m_basicFields.at(i)->setAccessibleName(basicCaptions().at(i + 1));

    // Seven slots a row, each a caption over its field.
    for (int slot = 0; slot < 14; ++slot) {
        auto* label = new QLabel(box);
        m_slotLabels << label;
        QWidget* field = nullptr;
        // Slots 1 to 6 stack m_basicFields[slot - 1] as page 0 and m_amounts[slot - 1] as page 1;
        // slots 7 to 13 take m_amounts[6] to [12], so at least thirteen amounts must exist.
        if (slot == 0) {
            field = m_name;
        } else if (slot <= 6) {
            auto* stack = new QStackedWidget(box);
            stack->addWidget(m_basicFields.at(slot - 1));
            stack->addWidget(m_amounts.at(slot - 1));
            // The stack's height is pinned to a line edit's hint, so both pages take one line.
            stack->setFixedHeight(m_name->sizeHint().height());
            m_sharedSlots << stack;
            field = stack;
        } else {
            field = m_amounts.at(slot - 1);
            // Label and field are both kept so setCaptions can hide the pair in the basic view.
            m_wageOnlySlots << label << field;
        }
        // Rows come in caption/field pairs: e.g. slot 9 puts its label at row 2, column 2 and its
        // field at row 3, column 2.
        layout->addWidget(label, (slot / 7) * 2, slot % 7);
        layout->addWidget(field, (slot / 7) * 2 + 1, slot % 7);
    }

    auto* results = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(box);
        label->setStyleSheet(QStringLiteral("color: blue"));
        results->addWidget(label);
        m_results << label;
    }
    // The result and totals labels say what they show; a screen reader reads them as they stand.
    m_totals = new QLabel(box);
    m_totals->setObjectName(QStringLiteral("totals"));
    m_totals->setStyleSheet(QStringLiteral("color: red"));
    results->addWidget(m_totals, 1);
    // The results row sits at grid row 4, below both slot rows, spanning all seven columns.
    layout->addLayout(results, 4, 0, 1, 7);
}

void Trsdaf::buildTransfer()
{
    m_transferGroup = new QGroupBox(QStringLiteral("人事变动   ------>(在选择一条职工基本信息时有效)"), this);
    m_transferGroup->setToolTip(QStringLiteral("请在上面的表格中选择一个职工后操作！"));
    m_newUnit = new ui::PickList(ui::PickList::Keys::BackspaceOnly, m_transferGroup);
    m_newDepartment = new ui::PickList(ui::PickList::Keys::BackspaceOnly, m_transferGroup);
    m_newType = new ui::PickList(ui::PickList::Keys::BackspaceOnly, m_transferGroup);
    m_transfer = ui::makeButton(QStringLiteral("确定人事变动"), m_transferGroup);
    auto* layout = new QHBoxLayout(m_transferGroup);
    const QList<std::pair<ui::PickList*, QString>> lists = {{m_newUnit, QStringLiteral("请选择新单位")},
                                                            {m_newDepartment, QStringLiteral("请选择新部门")},
                                                            {m_newType, QStringLiteral("请选择新人员类型")}};
    for (const auto& [list, caption] : lists) {
        layout->addWidget(ui::captionFor(list, caption, m_transferGroup));
        layout->addWidget(list);
    }
    layout->addWidget(m_transfer);
    // The group stays disabled until a basic-view row with an ID is clicked.
    m_transferGroup->setEnabled(false);
    connect(m_transfer, &QPushButton::clicked, this, [this] { run([this] { transfer(); }); });
}

void Trsdaf::buildButtons(QWidget* box)
{
    box->setToolTip(QStringLiteral("请选择人员类型和部门后增加职工！"));
    auto* layout = new QHBoxLayout(box);
    const auto button = [&](const QString& text, void (Trsdaf::*handler)()) {
        QPushButton* made = ui::makeButton(text, box);
        layout->addWidget(made);
        connect(made, &QPushButton::clicked, this,
                [this, handler] { run([this, handler] { (this->*handler)(); }); });
        return made;
    };
    m_add = button(QStringLiteral("新增职工"), &Trsdaf::addStaff);
    m_remove = button(QStringLiteral("删除职工"), &Trsdaf::removeStaff);
    m_change = button(QStringLiteral("修改职工信息"), &Trsdaf::changeStaff);
    m_printStaff = button(QStringLiteral("打印基本信息列表"), &Trsdaf::printStaff);
    m_changeWage = button(QStringLiteral("修改工资"), &Trsdaf::changeWage);
    m_pay = button(QStringLiteral("发工资"), &Trsdaf::pay);
    m_printWages = button(QStringLiteral("打印工资信息列表"), &Trsdaf::printWages);
    m_close = ui::makeButton(QStringLiteral("关闭"), box);
    layout->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Changing needs a chosen row first; rowClicked enables it.
    m_change->setEnabled(false);
}

void Trsdaf::connectLists()
{
    // Entering a list refills it (keeping a choice that is still offered, the first entry
    // otherwise) without filtering the grid; only a choice filters.
    const auto refillOnEntry = [this](ui::PickList* list, std::function<QStringList()> values) {
        connect(list, &ui::PickList::entered, this, [this, list, values] {
            run([this, list, values] {
                list->refill(values());
                // A refill that leaves no choice gets the first entry; the blocker keeps that pick
                // from reaching showFiltered.
                if (list->currentIndex() < 0 && list->count() > 0) {
                    const QSignalBlocker quiet(list);
                    list->setCurrentIndex(0);
                }
                // Entering any of the three lists also empties the entry fields.
                clearEntries();
            });
        });
        // A choice made by the user refilters with all three lists' current text.
        connect(list, &QComboBox::currentIndexChanged, this, [this] { run([this] { showFiltered(); }); });
    };
    refillOnEntry(m_unit, [this] { return m_personnel.units(); });
    // Departments are listed for the unit text at the moment the department list is entered.
    refillOnEntry(m_department, [this] { return m_personnel.departments(m_unit->text()); });
    refillOnEntry(m_type, [this] { return m_personnel.staffTypes(); });
    connect(m_view, &ui::PickList::entered, this, [this] { clearEntries(); });
    // Index -1 (no choice) is ignored; index 1 means Wages, anything else Basic.
    connect(m_view, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            run([this, index] { applyView(index == 1 ? View::Wages : View::Basic); });
    });
}

void Trsdaf::applyPermissions(const core::Permissions& permissions)
{
    // A hidden window reads its rows when it is shown.
    setPermissions(permissions, isVisible());
}

void Trsdaf::setPermissions(const core::Permissions& permissions, bool load)
{
    m_permissionsApplied = true;
    // The funds permission picks the wage view; e.g. personnel without funds opens the basic view
    // with the view list disabled.
    const View view = permissions.funds ? View::Wages : View::Basic;
    {
        // The blocker stops the index change from calling applyView through connectLists; it is
        // called once, below.
        const QSignalBlocker quiet(m_view);
        m_view->setCurrentIndex(view == View::Wages ? 1 : 0);
    }
    m_view->setEnabled(permissions.personnel && permissions.funds);
    // Rows load only when asked and the connection is open.
    run([this, view, load] { applyView(view, load && connection().isOpen()); });
}

void Trsdaf::refresh()
{
    // applyPermissions may never have run; then the session's permissions are applied once,
    // without loading, since showAll below reads the rows anyway.
    if (!m_permissionsApplied && context().session.isLoggedIn())
        setPermissions(context().session.permissions, false);
    m_printStaff->setEnabled(m_currentView == View::Basic);
    m_printWages->setEnabled(m_currentView == View::Wages);
    showAll();
    m_buttonTimer->start();
}

void Trsdaf::hideEvent(QHideEvent* event)
{
    // The button states only matter while the window is open.
    m_buttonTimer->stop();
    ui::DataScreen::hideEvent(event);
}

void Trsdaf::setCaptions(View view)
{
    const bool wages = view == View::Wages;
    // The grid sits in no group: a screen reader names it after the view whose table it shows.
    m_grid->setAccessibleName(viewName(view));
    // E.g. slot 3 shows wageCaptions()[2] in the wages view and "职务" in the basic view; slots 7 to
    // 13 get no caption in the basic view, where they are hidden.
    for (int slot = 0; slot < 14; ++slot)
        m_slotLabels.at(slot)->setText(slot == 0  ? basicCaptions().first()
                                       : wages    ? wageCaptions().at(slot - 1)
                                       : slot < 7 ? basicCaptions().at(slot)
                                                  : QString());
    for (int i = 0; i < m_sharedSlots.size(); ++i) {
        m_sharedSlots.at(i)->setCurrentIndex(wages ? 1 : 0);
        // The buddy follows the page now shown, so the label points at the visible field.
        m_slotLabels.at(i + 1)->setBuddy(m_sharedSlots.at(i)->currentWidget());
    }
    for (QWidget* widget : std::as_const(m_wageOnlySlots))
        widget->setVisible(wages);
    // The three result labels show only in the wages view and are emptied on every switch.
    for (QLabel* result : std::as_const(m_results)) {
        result->setVisible(wages);
        result->clear();
    }
}

void Trsdaf::applyView(View view, bool load)
{
    m_currentView = view;
    const bool wages = view == View::Wages;
    m_transferGroup->setVisible(!wages);
    // Transfer and change stay off until rowClicked turns them on for a chosen basic row.
    m_transferGroup->setEnabled(false);
    m_pay->setEnabled(wages);
    m_changeWage->setEnabled(wages);
    m_printWages->setEnabled(wages);
    m_add->setEnabled(!wages);
    m_remove->setEnabled(!wages);
    m_printStaff->setEnabled(!wages);
    m_change->setEnabled(false);
    m_name->setEnabled(!wages);
    setCaptions(view);
    updateButtonStates();
    // With load false nothing is read and the totals label keeps what it had.
    if (!load)
        return;
    const StaffFilter chosen = filter();
    showRows(wages ? m_personnel.wages(chosen) : m_personnel.staff(chosen));
    // The wages view sums only the chosen type and department; the basic view clears the totals
    // and drops any pending read.
    showTotals(wages ? std::optional(TotalsScope{false, chosen.type, chosen.department}) : std::nullopt);
}

void Trsdaf::showRows(const db::Selection& selection)
{
    m_model->setSelection(connection(), selection);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void Trsdaf::showFiltered()
{
    const bool wages = m_currentView == View::Wages;
    // Unlike applyView, the totals are not recounted here.
    showRows(wages ? m_personnel.wages(filter()) : m_personnel.staff(filter()));
    m_add->setEnabled(!wages);
    m_remove->setEnabled(!wages);
    m_changeWage->setEnabled(wages);
    updateButtonStates();
}

void Trsdaf::showAll()
{
    if (m_currentView == View::Basic) {
        showRows(m_personnel.staff());
        // The type and department choices are cleared with signals blocked, so no filtered reload
        // follows; the unit list keeps its choice.
        for (ui::PickList* list : {m_type, m_department}) {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(-1);
        }
        m_add->setEnabled(false);
        m_remove->setEnabled(false);
        m_changeWage->setEnabled(false);
        showTotals(std::nullopt);
        m_birth->setToolTip(QStringLiteral("请输入1990-01-01的格式！"));
        return;
    }
    showRows(m_personnel.wages());
    // setCaptions also empties the three result labels.
    setCaptions(View::Wages);
    m_name->setEnabled(false);
    m_changeWage->setEnabled(true);
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    // A default scope has all set, so the totals cover every wage record.
    showTotals(TotalsScope{});
}

void Trsdaf::showTotals(const std::optional<TotalsScope>& scope)
{
    // The scope is kept even when empty, recording what the label last summed.
    m_totalsScope = scope;
    if (!scope) {
        m_totalsRead->drop();
        m_totals->clear();
        return;
    }
    // The sums read the whole wage table: the rows show first, the sums follow.
    m_totals->setText(ui::countingPlaceholder());
    m_totalsRead->request<WageTotals>(
        connection(),
        [chosen = *scope, password = context().config.initialPassword](db::Connection& own) {
            const Personnel personnel(own, password);
            return chosen.all ? personnel.totals() : personnel.totals(chosen.type, chosen.department);
        },
        [this](const WageTotals& totals) { m_totals->setText(totalsLabel(totals)); });
}

void Trsdaf::clearEntries()
{
    m_name->clear();
    for (QLineEdit* field : std::as_const(m_basicFields))
        field->clear();
    for (ui::NumberField* amount : std::as_const(m_amounts))
        amount->clear();
}

void Trsdaf::updateButtonStates()
{
    // This only turns the buttons off; turning them on is left to rowClicked, showFiltered and
    // applyView.
    if (m_type->text().isEmpty() || m_department->text().isEmpty()) {
        m_add->setEnabled(false);
        m_remove->setEnabled(false);
    }
}

StaffFilter Trsdaf::filter() const
{
    return {m_type->text(), m_department->text(), m_unit->text()};
}

StaffDetails Trsdaf::enteredDetails() const
{
    // Name first, then the six basic fields in caption order; the stacked wage amounts are not
    // read.
    return {m_name->text(),
            m_basicFields.at(0)->text(),
            m_basicFields.at(1)->text(),
            m_basicFields.at(2)->text(),
            m_basicFields.at(3)->text(),
            m_basicFields.at(4)->text(),
            m_basicFields.at(5)->text()};
}

void Trsdaf::rowClicked(int row)
{
    // A negative row (no row) is ignored.
    if (row < 0)
        return;
    if (m_currentView == View::Wages) {
        loadWageRow(row);
        // In the wages view a row only fills the amounts and results; the transfer lists are
        // cleared and add, remove, change and transfer go off.
        for (ui::PickList* list : {m_newUnit, m_newDepartment, m_newType})
            list->setCurrentIndex(-1);
        m_add->setEnabled(false);
        m_remove->setEnabled(false);
        m_change->setEnabled(false);
        m_transferGroup->setEnabled(false);
        return;
    }
    // A row with an empty ID counts as unchosen, keeping change and transfer off.
    const bool chosen = !db::readText(m_model->value(row, QStringLiteral("ID"))).isEmpty();
    m_change->setEnabled(chosen);
    m_transferGroup->setEnabled(chosen);
    // Adding and removing need a type and a department chosen in the search lists.
    const bool placed = !m_type->text().isEmpty() && !m_department->text().isEmpty();
    m_add->setEnabled(placed);
    m_remove->setEnabled(placed);
    m_name->setText(db::readText(m_model->value(row, QStringLiteral("姓名"))));
    for (int i = 0; i < m_basicFields.size(); ++i)
        m_basicFields.at(i)->setText(db::readText(m_model->value(row, basicColumns().at(i + 1))));
    const auto refillFirst = [](ui::PickList* list, const QStringList& values) {
        list->refill(values);
        // Each new list is refilled and put on its first entry, or on none when empty.
        list->setCurrentIndex(values.isEmpty() ? -1 : 0);
    };
    refillFirst(m_newUnit, m_personnel.units());
    // The new-department list offers every department, not only those of the new unit.
    refillFirst(m_newDepartment, m_personnel.allDepartments());
    refillFirst(m_newType, m_personnel.staffTypes());
}

void Trsdaf::loadWageRow(int row)
{
    m_name->setText(db::readText(m_model->value(row, QStringLiteral("姓名"))));
    for (int i = 0; i < kWageComponents; ++i)
        m_amounts.at(i)->setText(db::formatNumber(m_model->value(row, wageColumns().at(i)).toDouble()));
    const QStringList figures = {QStringLiteral("应发工资"), QStringLiteral("应扣工资"),
                                 QStringLiteral("实发工资")};
    const QStringList prefixes = {QStringLiteral("应发："), QStringLiteral("扣款："),
                                  QStringLiteral("实发：")};
    // Each label reads prefix, formatted figure and "元", e.g. "实发：" then the net figure then "元".
    for (int i = 0; i < 3; ++i)
        m_results.at(i)->setText(prefixes.at(i) +
                                 db::formatNumber(m_model->value(row, figures.at(i)).toDouble()) +
                                 QStringLiteral("元"));
}

} // namespace cropdesk::personnel
