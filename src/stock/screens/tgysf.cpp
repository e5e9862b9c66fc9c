/*
 * Runs the supplier register: a grid of what Suppliers::list() selects, nine entry fields below
 * it, and change, add, remove and quit buttons. Clicking a row whose supplier has a non-blank name
 * copies that supplier into the fields and enables 修改. Adding, changing and removing each pass the
 * typed supplier or the grid's picked row to Suppliers and get back an Outcome. A refusal shows
 * its text and stops there. An accepted store rereads the grid, stands it on a row, clears the
 * fields and disables 修改 again, so each change needs a fresh row click.
 */
#include "stock/screens/tgysf.h"

#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace cropdesk::stock {

namespace {

// Phone, fax and account numbers take digits and "-", the postcode digits only; the validator
// swallows every other key and every pasted text that does not fit.
QLineEdit* filteredField(QWidget* parent, const QString& pattern)
{
    auto* field = new QLineEdit(parent);
    // The validator is parented to the field and deleted with it; QRegularExpressionValidator
    // matches the whole text, so "[0-9-]*" rejects "12a".
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}

} // namespace

Tgysf::Tgysf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("供应商信息"), parent), m_suppliers(connection())
{
    setObjectName(QStringLiteral("Tgysf"));
    setWindowFlag(Qt::WindowMinimizeButtonHint);

    m_model = new ui::SqlPageModel(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("供应商"));
    m_grid->setMinimumSize(760, 240);

    auto* entry = new QGroupBox(this);
    m_name = new QLineEdit(entry);
    m_contact = new QLineEdit(entry);
    m_phone = filteredField(entry, QStringLiteral("[0-9-]*"));
    m_fax = filteredField(entry, QStringLiteral("[0-9-]*"));
    m_postcode = filteredField(entry, QStringLiteral("[0-9]*"));
    m_bank = new QLineEdit(entry);
    m_account = filteredField(entry, QStringLiteral("[0-9-]*"));
    m_address = new QLineEdit(entry);
    m_note = new QLineEdit(entry);

    auto* fields = new QGridLayout(entry);
    ui::placeCaptioned(fields, m_name, QStringLiteral("供应商名称："), 0, 0);
    ui::placeCaptioned(fields, m_contact, QStringLiteral("  联 系 人："), 0, 1);
    ui::placeCaptioned(fields, m_phone, QStringLiteral("联系电话："), 0, 2);
    ui::placeCaptioned(fields, m_fax, QStringLiteral("  传    真："), 0, 3);
    ui::placeCaptioned(fields, m_postcode, QStringLiteral("邮政编码："), 1, 0);
    ui::placeCaptioned(fields, m_bank, QStringLiteral("  开户银行："), 1, 1);
    ui::placeCaptioned(fields, m_account, QStringLiteral("银行账号："), 1, 2);
    ui::placeCaptioned(fields, m_address, QStringLiteral("供应商地址："), 2, 0, 3);
    ui::placeCaptioned(fields, m_note, QStringLiteral("  备    注："), 2, 2, 3);

    m_change = ui::makeButton(QStringLiteral("修改"), this);
    m_add = ui::makeButton(QStringLiteral("添加"), this);
    m_remove = ui::makeButton(QStringLiteral("删除"), this);
    m_quit = ui::makeButton(QStringLiteral("退出"), this);
    // Stays off until a row click has filled the fields.
    m_change->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_change, m_add, m_remove, m_quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(entry);
    layout->addLayout(buttons);

    connect(m_grid, &ui::DataGrid::rowChosen, this, &Tgysf::rowClicked);
    connect(m_add, &QPushButton::clicked, this, &Tgysf::add);
    connect(m_change, &QPushButton::clicked, this, &Tgysf::change);
    connect(m_remove, &QPushButton::clicked, this, &Tgysf::remove);
    connect(m_quit, &QPushButton::clicked, this, &QWidget::close);
}

void Tgysf::refresh()
{
    clearFields();
    reload(0);
}

std::optional<qint64> Tgysf::currentKey() const
{
    const int row = m_grid->currentRow();
    // No current row, or one past the model's rows, gives no key.
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    return m_model->rowKey(row).toLongLong();
}

Supplier Tgysf::typed() const
{
    // Braced initialisation fills Supplier in member order (name, address, contact, phone, ...),
    // not in on-screen order; fill() sets the same fields by name.
    return {m_name->text(),     m_address->text(), m_contact->text(), m_phone->text(), m_fax->text(),
            m_postcode->text(), m_bank->text(),    m_account->text(), m_note->text()};
}

void Tgysf::fill(const Supplier& supplier)
{
    m_name->setText(supplier.name);
    m_address->setText(supplier.address);
    m_contact->setText(supplier.contact);
    m_phone->setText(supplier.phone);
    m_fax->setText(supplier.fax);
    m_postcode->setText(supplier.postcode);
    m_bank->setText(supplier.bank);
    m_account->setText(supplier.account);
    m_note->setText(supplier.note);
}

void Tgysf::clearFields()
{
    // A default-constructed Supplier overwrites every field.
    fill({});
}

void Tgysf::reload(int row)
{
    m_model->setSelection(connection(), m_suppliers.list());
    m_grid->standOnRow(row);
}

void Tgysf::rowClicked()
{
    run([this] {
        const std::optional<qint64> key = currentKey();
        if (!key)
            return;
        const std::optional<Supplier> supplier = m_suppliers.at(*key);
        // A row without a name is not a supplier to edit.
        if (!supplier || supplier->name.trimmed().isEmpty())
            return;
        m_change->setEnabled(true);
        fill(*supplier);
    });
}

void Tgysf::add()
{
    run([this] {
        // The current row's key, if there is one, is passed along with the new supplier.
        const db::Outcome outcome = m_suppliers.add(typed(), currentKey());
        if (!outcome.accepted()) {
            // Add shows a refusal as plain information, while change and remove pass it to
            // showRefusal together with the grid.
            messages().information(this, outcome.refusal);
            return;
        }
        reload(0);
        clearFields();
        m_change->setEnabled(false);
    });
}

void Tgysf::change()
{
    run([this] {
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        const db::Outcome outcome =
            picked ? m_suppliers.change(*picked, typed()) : db::Outcome::refused(Suppliers::kNotSelected);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        // Stands on the row after the changed one, e.g. a change on row 2 reloads standing on row
        // 3, with reload clamping past the end.
        reload(m_grid->currentRow() + 1);
        clearFields();
        m_change->setEnabled(false);
    });
}

void Tgysf::remove()
{
    run([this] {
        // The fields are cleared and 修改 disabled before any check, so even a refused remove
        // empties the entry.
        clearFields();
        m_change->setEnabled(false);
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        // Kept before the reload so the grid stands on the same index, which then holds the
        // following supplier or is clamped to the last one.
        const int row = m_grid->currentRow();
        const db::Outcome outcome =
            picked ? m_suppliers.remove(*picked) : db::Outcome::refused(Suppliers::kEmptyRow);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        reload(row);
    });
}

} // namespace cropdesk::stock
