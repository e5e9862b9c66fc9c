/*
 * Drives a customer screen where two type pick lists filter a paged customer grid. Clicking a
 * customer fills the entry fields and loads that customer's sales into a second grid, and the
 * buttons add, change, remove or print customers. Each entry control is tied to one Customer
 * member through m_entries, so typed() and fill() move a whole record between form and Customer in
 * one loop. m_filter keeps the last query so edits can re-run it, and m_filling marks list changes
 * made by code so the index handlers do not start a query. Save and Cancel are enabled only after
 * addNew, the other edit buttons only outside it.
 */
#include "sales/screens/tkhglf.h"

#include "db/query.h"
#include "report/preview/reportpreview.h"
#include "sales/screens/tkhxxlbf.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

namespace cropdesk::sales {

namespace {

QLineEdit* filteredField(QWidget* parent, const QString& pattern)
{
    auto* field = new QLineEdit(parent);
    // The validator is parented to the field and goes with it; input that cannot match is refused
    // while typing, so with "[0-9]{0,3}" a fourth digit or a letter never appears.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}

// A type pick list: chosen from, never typed into (Backspace clears it).
ui::PickList* typeList(QWidget* parent)
{
    auto* list = new ui::PickList(ui::PickList::Keys::BackspaceOnly, parent);
    // Keeps the list about ten characters wide even while it holds no choices yet.
    list->setMinimumContentsLength(10);
    return list;
}

} // namespace

// m_customers works on the screen's connection, the same one later passed to both models with each
// query.
Tkhglf::Tkhglf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("客户管理"), parent), m_customers(connection())
{
    setObjectName(QStringLiteral("Tkhglf"));

    // Made in the order the keyboard walks them: filters, grids, fields, buttons.
    QWidget* filters = makeFilters();
    m_model = new ui::SqlPageModel(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("客户"));
    m_grid->setMinimumSize(820, 200);
    // The filter lets a focus change on either grid refit the columns of both (see eventFilter).
    m_grid->installEventFilter(this);
    m_sales = new ui::SqlPageModel(this);
    m_salesGrid = new ui::DataGrid(this);
    m_salesGrid->setModel(m_sales);
    m_salesGrid->setAccessibleName(QStringLiteral("您与此客户的买卖记录"));
    m_salesGrid->setMinimumHeight(120);
    m_salesGrid->installEventFilter(this);
    auto* salesCaption = ui::captionFor(m_salesGrid, QStringLiteral("您与此客户的买卖记录"), this);
    QWidget* entry = makeEntry();

    m_add = ui::makeButton(QStringLiteral("新增"), this);
    m_save = ui::makeButton(QStringLiteral("保存"), this);
    m_change = ui::makeButton(QStringLiteral("修改"), this);
    m_remove = ui::makeButton(QStringLiteral("删除"), this);
    m_cancel = ui::makeButton(QStringLiteral("取消"), this);
    auto* print = ui::makeButton(QStringLiteral("打印客户信息列表"), this);
    auto* quit = ui::makeButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_add, m_save, m_change, m_remove, m_cancel, print, quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(m_grid, 2);
    layout->addWidget(salesCaption);
    layout->addWidget(m_salesGrid, 1);
    layout->addWidget(entry);
    layout->addLayout(buttons);
    // Starts in browse state: Save and Cancel stay disabled until addNew.
    setEditing(false);

    connect(m_grid, &ui::DataGrid::rowChosen, this, &Tkhglf::rowClicked);
    connect(m_add, &QPushButton::clicked, this, &Tkhglf::addNew);
    connect(m_save, &QPushButton::clicked, this, &Tkhglf::save);
    connect(m_change, &QPushButton::clicked, this, &Tkhglf::change);
    connect(m_remove, &QPushButton::clicked, this, &Tkhglf::remove);
    connect(m_cancel, &QPushButton::clicked, this, &Tkhglf::cancel);
    connect(print, &QPushButton::clicked, this, &Tkhglf::print);
    // Closing hides the screen, which runs hideEvent and empties both models.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* Tkhglf::makeFilters()
{
    auto* group = new QGroupBox(QStringLiteral("查询"), this);
    m_customerTypeFilter = typeList(group);
    m_companyTypeFilter = typeList(group);
    auto* joint = ui::makeButton(QStringLiteral("联合查询"), group);
    auto* all = ui::makeButton(QStringLiteral("显示所有类型客户"), group);
    auto* row = new QHBoxLayout(group);
    row->addWidget(ui::captionFor(m_customerTypeFilter, QStringLiteral("按客户类型查询"), group));
    row->addWidget(m_customerTypeFilter);
    row->addWidget(ui::captionFor(m_companyTypeFilter, QStringLiteral("按单位类型查询"), group));
    row->addWidget(m_companyTypeFilter);
    row->addStretch();
    row->addWidget(joint);
    row->addWidget(all);

    // Entering a filter list reloads its choices from the type table; refillTypes raises m_filling
    // so the reload is not taken as a pick.
    connect(m_customerTypeFilter, &ui::PickList::entered, this,
            [this] { run([this] { refillTypes(m_customerTypeFilter, m_customers.customerTypes()); }); });
    connect(m_companyTypeFilter, &ui::PickList::entered, this,
            [this] { run([this] { refillTypes(m_companyTypeFilter, m_customers.companyTypes()); }); });
    // A pick by the user filters by that one type alone; jointQuery is the way to combine both
    // lists.
    connect(m_customerTypeFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            filterByCustomerType();
    });
    connect(m_companyTypeFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            filterByCompanyType();
    });
    connect(joint, &QPushButton::clicked, this, &Tkhglf::jointQuery);
    connect(all, &QPushButton::clicked, this, &Tkhglf::showAll);
    return group;
}

QWidget* Tkhglf::makeEntry()
{
    auto* group = new QGroupBox(this);
    m_name = new QLineEdit(group);
    auto* sex = new QLineEdit(group);
    sex->setMaxLength(2);
    // Age takes at most three digits, e.g. "120" but not "1200".
    auto* age = filteredField(group, QStringLiteral("[0-9]{0,3}"));
    auto* post = new QLineEdit(group);
    auto* company = new QLineEdit(group);
    // Phone accepts digits and hyphens of any length; postcode and mobile below accept digits
    // only.
    auto* phone = filteredField(group, QStringLiteral("[0-9-]*"));
    m_companyType = typeList(group);
    auto* qq = new QLineEdit(group);
    auto* email = new QLineEdit(group);
    auto* postcode = filteredField(group, QStringLiteral("[0-9]*"));
    auto* address = new QLineEdit(group);
    auto* mobile = filteredField(group, QStringLiteral("[0-9]*"));
    auto* hobby = new QLineEdit(group);
    m_customerType = typeList(group);
    auto* wanted = new QLineEdit(group);

    // Ties each control to its caption and the Customer member it edits; the array order is both
    // the grid order and the order typed() and fill() walk.
    struct Placed
    {
        QWidget* control;
        const char* caption;
        QString Customer::*member;
    };
    const Placed placed[] = {
        {m_name, "姓         名", &Customer::name},
        {sex, "性         别", &Customer::sex},
        {age, "年龄", &Customer::age},
        {post, "职         务", &Customer::post},
        {company, "单位名称", &Customer::company},
        {phone, "固定电话", &Customer::phone},
        {m_companyType, "单位类型", &Customer::companyType},
        {qq, " QQ", &Customer::qq},
        {email, "电子邮件", &Customer::email},
        {postcode, "邮        编", &Customer::postcode},
        {address, "联系地址", &Customer::address},
        {mobile, "手机", &Customer::mobile},
        {hobby, "爱         好", &Customer::hobby},
        {m_customerType, "客户类型", &Customer::customerType},
        {wanted, "求购信息", &Customer::wanted},
    };
    auto* grid = new QGridLayout(group);
    int i = 0;
    for (const Placed& p : placed) {
        // Four to a row; the wishes take the rest of the last row.
        const bool last = p.member == &Customer::wanted;
        // Position i gives row i / 4 and column i % 4; the fifteenth entry, wanted, has i = 14 and
        // lands at row 3, column 2 with span 5 instead of 1.
        ui::placeCaptioned(grid, p.control, QString::fromUtf8(p.caption), i / 4, i % 4, last ? 5 : 1);
        ++i;
        Entry entry{p.member};
        // Each entry keeps either its PickList or, when the cast fails, its QLineEdit; every
        // non-PickList control in placed is a QLineEdit, so the static_cast holds.
        entry.list = qobject_cast<ui::PickList*>(p.control);
        if (!entry.list)
            entry.field = static_cast<QLineEdit*>(p.control);
        m_entries << entry;
    }

    // The entry lists reload their choices the same way, but have no index handler, so a pick
    // there only sets the form's text.
    connect(m_customerType, &ui::PickList::entered, this,
            [this] { run([this] { refillTypes(m_customerType, m_customers.customerTypes()); }); });
    connect(m_companyType, &ui::PickList::entered, this,
            [this] { run([this] { refillTypes(m_companyType, m_customers.companyTypes()); }); });
    return group;
}

void Tkhglf::refillTypes(ui::PickList* list, const TypeList& types)
{
    // The flag brackets the refill, since a refill may move the current index and fire the filter
    // handlers connected in makeFilters.
    m_filling = true;
    list->refill(types.names());
    m_filling = false;
}

void Tkhglf::refresh()
{
    // Refreshing clears both filter texts and re-reads the whole list.
    showAll();
}

void Tkhglf::hideEvent(QHideEvent* event)
{
    // Closing lets go of both tables; the next show reads them again.
    m_model->clear();
    // Clearing here means a hidden screen holds no rows of either result.
    m_sales->clear();
    ui::DataScreen::hideEvent(event);
}

bool Tkhglf::eventFilter(QObject* watched, QEvent* event)
{
    // Refits only on focus-in of one of the two grids; every event still goes on to the base
    // filter.
    if (event->type() == QEvent::FocusIn && (watched == m_grid || watched == m_salesGrid)) {
        m_grid->fitColumns();
        m_salesGrid->fitColumns();
    }
    return ui::DataScreen::eventFilter(watched, event);
}

Customer Tkhglf::typed() const
{
    Customer customer;
    for (const Entry& entry : m_entries)
        customer.*entry.member = entry.list ? entry.list->text() : entry.field->text();
    return customer;
}

void Tkhglf::fill(const Customer& customer)
{
    // PickList and QLineEdit have separate setText calls, so the entry's kind picks which one
    // receives the member.
    for (const Entry& entry : m_entries) {
        if (entry.list)
            entry.list->setText(customer.*entry.member);
        else
            entry.field->setText(customer.*entry.member);
    }
}

void Tkhglf::clearFields()
{
    // Blanks the form by filling it from a default Customer, not by clearing each control.
    fill({});
}

void Tkhglf::copyFiltersToEntry()
{
    // A customer started while filtering gets the filter's types as its own.
    m_companyType->setText(m_companyTypeFilter->text());
    m_customerType->setText(m_customerTypeFilter->text());
}

void Tkhglf::showCustomers(const CustomerFilter& filter, int row)
{
    // Stored before querying, so save, change and remove re-run this same filter.
    m_filter = filter;
    m_model->setSelection(connection(), m_customers.list(filter));
    m_grid->standOnRow(row);
}

void Tkhglf::setEditing(bool editing)
{
    m_save->setEnabled(editing);
    m_cancel->setEnabled(editing);
    m_add->setEnabled(!editing);
    m_remove->setEnabled(!editing);
    m_change->setEnabled(!editing);
}

void Tkhglf::filterByCustomerType()
{
    run([this] {
        clearFields();
        copyFiltersToEntry();
        // Only the customer-type slot is set; the company-type slot stays empty.
        showCustomers({CustomerFilter::By::CustomerType, m_customerTypeFilter->text(), {}});
    });
}

void Tkhglf::filterByCompanyType()
{
    run([this] {
        clearFields();
        copyFiltersToEntry();
        showCustomers({CustomerFilter::By::CompanyType, {}, m_companyTypeFilter->text()});
    });
}

void Tkhglf::jointQuery()
{
    run([this] {
        // Unlike the single-type filters, the form is neither cleared nor given the filter types.
        showCustomers({CustomerFilter::By::Both, m_customerTypeFilter->text(), m_companyTypeFilter->text()});
    });
}

void Tkhglf::showAll()
{
    run([this] {
        // Without the flag, clearing the filter texts could fire the index handlers and run a
        // single-type query before the full one.
        m_filling = true;
        m_customerTypeFilter->setText({});
        m_companyTypeFilter->setText({});
        m_filling = false;
        showCustomers({});
        // No customer is chosen after this, so the sales grid is emptied.
        m_sales->clear();
    });
}

void Tkhglf::rowClicked()
{
    run([this] {
        const int row = m_grid->currentRow();
        // With no current row nothing happens.
        if (row < 0)
            return;
        // A missing customer or one with an empty name leaves the form as it was; the sales query
        // below still runs with whatever name the form holds.
        if (const std::optional<Customer> customer = m_customers.at(m_model->rowKey(row).toLongLong());
            customer && !customer->name.isEmpty())
            fill(*customer);
        const QString filterType = m_customerTypeFilter->text().trimmed();
        // The filter's type wins over the form's: with filter text blank or only spaces, the
        // form's customer type is used.
        const QString type = filterType.isEmpty() ? m_customerType->text() : filterType;
        m_sales->setSelection(connection(), m_customers.sales(type, m_name->text()));
    });
}

void Tkhglf::addNew()
{
    // Clear comes before the copy; in the other order the copied types would be wiped.
    clearFields();
    copyFiltersToEntry();
    setEditing(true);
    m_name->setFocus();
}

void Tkhglf::save()
{
    run([this] {
        // Save always adds a new customer from the form; on refusal the message shows and the form
        // stays in editing state for correction.
        const db::Outcome outcome = m_customers.add(typed());
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        showCustomers(m_filter);
        clearFields();
        setEditing(false);
    });
}

void Tkhglf::change()
{
    run([this] {
        // The row is read before showCustomers reloads the model; success passes row + 1 to
        // standOnRow, e.g. row 3 gives 4.
        const int row = m_grid->currentRow();
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        const db::Outcome outcome =
            picked ? m_customers.change(*picked, typed()) : db::Outcome::refused(Customers::kNotSelected);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        showCustomers(m_filter, row + 1);
        clearFields();
    });
}

void Tkhglf::remove()
{
    run([this] {
        const int row = m_grid->currentRow();
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        // Without a picked row the removal is refused with kNoRecord.
        const db::Outcome outcome = picked ? m_customers.remove(*picked) : db::Outcome::refused(Customers::kNoRecord);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        clearFields();
        // Passes the old row index, unlike change's row + 1.
        showCustomers(m_filter, row);
    });
}

void Tkhglf::cancel()
{
    clearFields();
    // Leaves the grid and its selection as they are.
    setEditing(false);
}

void Tkhglf::print()
{
    run([this] {
        auto list = std::make_unique<Tkhxxlbf>();
        // The range text is built from both filter texts, company type first.
        list->setRange(Customers::rangeText(m_companyTypeFilter->text(), m_customerTypeFilter->text()));
        // The report gets the grid's current query wrapped by db::numbered for the running number.
        list->bind(connection(), db::numbered(m_model->currentSelection()));
        report::ReportPreview* preview = report::openPreview(*list, this);
        // With no preview the list is freed when the unique_ptr leaves this lambda.
        if (!preview)
            return;
        // The list lives as long as its preview.
        std::shared_ptr<Tkhxxlbf> owned(std::move(list));
        // After this lambda ends, the connected lambda holds the only copy, so the report lives
        // until the preview is destroyed and is freed then.
        connect(preview, &QObject::destroyed, preview, [owned]() mutable { owned.reset(); });
    });
}

} // namespace cropdesk::sales
