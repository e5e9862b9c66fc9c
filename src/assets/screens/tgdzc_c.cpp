/*
 * Query window: the user picks a field, a comparison and a value, and runQuery passes them to
 * FixedAssets::find and loads the returned selection into the result grid. An edited cell goes
 * through EditableRows::setData to writeCell, which stores it with FixedAssets::changeField for
 * that row's picked row. When the change is stored, or the row was changed elsewhere, the same
 * selection is read again once the editor has closed. fieldChosen keeps the comparison at "=" and
 * disabled unless the chosen field compares numbers.
 */
#include "assets/screens/tgdzc_c.h"

#include "assets/screens/navigationbar.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::assets {

namespace {

// The result rows, whose text cells are edited in place; `write` stores an edited cell.
class EditableRows final : public ui::SqlPageModel
{
public:
    using ui::SqlPageModel::SqlPageModel;

    // Set by the window that owns the model. While it is empty, setData refuses every edit.
    std::function<bool(int row, const QString& column, const QString& value)> write;

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // A column becomes editable only when its name is in kColumns; any other column keeps the
        // base model's flags.
        Qt::ItemFlags flags = ui::SqlPageModel::flags(index);
        // The asset number is never written by any screen.
        if (index.isValid() && FixedAssets::kColumns.contains(columnName(index.column())))
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only edit-role writes are stored. Returning false tells the view the cell did not
        // change.
        if (role != Qt::EditRole || !index.isValid() || !write)
            return false;
        return write(index.row(), columnName(index.column()), value.toString());
    }
};

} // namespace

Tgdzc_c::Tgdzc_c(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("固定资产查询"), parent),
      m_assets(context.session.MainConnection)
{
    setWindowModality(Qt::ApplicationModal);
    m_field = new ui::PickList(ui::PickList::Keys::None, this);
    m_field->addItems(FixedAssets::kQueryFields);
    m_comparison = new ui::PickList(ui::PickList::Keys::None, this);
    m_comparison->addItems(FixedAssets::kComparisons);
    m_value = new QLineEdit(this);
    auto* query = ui::makeButton(QStringLiteral("查询"), this);
    auto* back = ui::makeButton(QStringLiteral("返回"), this);

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(ui::captionFor(m_field, QStringLiteral("字段"), this));
    conditions->addWidget(m_field);
    conditions->addWidget(ui::captionFor(m_comparison, QStringLiteral("比较"), this));
    conditions->addWidget(m_comparison);
    conditions->addWidget(ui::captionFor(m_value, QStringLiteral("值"), this));
    conditions->addWidget(m_value, 1);
    conditions->addWidget(query);
    conditions->addWidget(back);

    // The model is parented to this window. Its write callback captures this, which lives as long
    // as the model does.
    auto* rows = new EditableRows(this);
    rows->write = [this](int row, const QString& column, const QString& value) {
        return writeCell(row, column, value);
    };
    m_model = rows;
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    // Editing starts only on a double click or the edit key, so merely selecting a cell opens no
    // editor.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_grid->setAccessibleName(QStringLiteral("查询结果"));
    m_grid->setMinimumSize(760, 280);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addWidget(m_grid, 1);
    layout->addWidget(makeNavigationBar(m_grid, this));

    connect(m_field, &QComboBox::currentIndexChanged, this, &Tgdzc_c::fieldChosen);
    connect(query, &QPushButton::clicked, this, &Tgdzc_c::runQuery);
    connect(m_value, &QLineEdit::returnPressed, this, &Tgdzc_c::runQuery);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    connect(m_model, &ui::SqlPageModel::readFailed, this,
            [this](const QString& message) { messages().error(this, message); });
    // Run once here so the comparison's state matches the first field before the user picks one.
    fieldChosen();
}

void Tgdzc_c::open()
{
    show();
    raise();
    activateWindow();
}

void Tgdzc_c::fieldChosen()
{
    // Only price and years compare by size; the other fields match by "=" alone.
    const bool numeric = FixedAssets::comparesNumbers(m_field->text());
    if (!numeric)
        m_comparison->setCurrentIndex(0);
    m_comparison->setEnabled(numeric);
}

bool Tgdzc_c::writeCell(int row, const QString& column, const QString& value)
{
    // Stays false unless changeField accepts; it is what setData returns to the view.
    bool stored = false;
    run([&] {
        const db::Outcome outcome = m_assets.changeField(m_model->pickedRow(row), column, value);
        // Every refusal is shown. Only an accepted change, or the changed-elsewhere refusal, goes
        // on to read the rows again; any other refusal leaves the grid as it is.
        if (!outcome.accepted())
            messages().information(this, outcome.refusal);
        // A row changed elsewhere is shown as it is now.
        if (outcome.accepted() || outcome.refusal == db::rowChangedText())
            stored = outcome.accepted();
        else
            return;
        // Read again once the editor has closed, so the grid shows what is stored.
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                // Reuses the current selection, so the same query result comes back, and then
                // stands on the edited row again.
                run([this, row] {
                    m_model->setSelection(connection(), m_model->currentSelection());
                    m_grid->standOnRow(row);
                });
            },
            Qt::QueuedConnection);
    });
    return stored;
}

void Tgdzc_c::runQuery()
{
    run([this] {
        const FixedAssets::Found found =
            m_assets.find(m_field->text(), m_comparison->text(), m_value->text());
        // A refused value is shown and the grid keeps its previous rows.
        if (!found.outcome.accepted()) {
            messages().information(this, found.outcome.refusal);
            return;
        }
        // No rows (an unknown field or comparison) leaves the grid unchanged and shows no message.
        if (found.rows)
            m_model->setSelection(connection(), *found.rows);
    });
}

} // namespace cropdesk::assets
