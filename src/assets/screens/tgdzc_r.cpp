/*
 * Record form showing one asset's fourteen fields in three modes: Register (add and save), Browse
 * (read-only moves) and Manage (moves plus change and delete). It holds no rows itself: the list
 * window's current row is the asset shown, and showAsset stands on that row and reads the fields
 * from the list's model. m_count caches the asset count and is refreshed on open, save and remove.
 * m_atBegin and m_atEnd record that a move found no further asset, so the matching move buttons
 * stay disabled. Database actions go through run and reload the list before the form reads it
 * again.
 */
#include "assets/screens/tgdzc_r.h"

#include "assets/fixedassets.h"
#include "assets/screens/tgdzc_m.h"
#include "db/values.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

namespace cropdesk::assets {

namespace {
// The position text while no asset is shown.
const QString kNoRecord = QStringLiteral("无记录");
}

Tgdzc_r::Tgdzc_r(ui::AppContext& context, Tgdzc_m& list, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("固定资产登记"), parent), m_list(list)
{
    setWindowModality(Qt::ApplicationModal);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont large = m_heading->font();
    large.setPixelSize(24);
    large.setBold(true);
    m_heading->setFont(large);
    m_heading->setAlignment(Qt::AlignCenter);

    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    for (qsizetype i = 0; i < FixedAssets::kCaptions.size(); ++i) {
        auto* field = new QLineEdit(fields);
        // Two fields per grid row. Caption i goes to row i/2, starting at column 0 for even i and
        // column 2 for odd i; for example caption 4, the purchase date, goes to row 2, column 0.
        ui::placeCaptioned(grid, field, FixedAssets::kCaptions.at(i), int(i / 2), int(i % 2) * 2);
        m_fields << field;
    }
    // The purchase date's hint stands beside its field.
    grid->addWidget(new QLabel(QStringLiteral("(格式如:2000-1-1)"), fields), 2, 2);
    // Field 4 is the purchase date, the fifth text in caption order.
    m_fields.at(4)->setAccessibleDescription(QStringLiteral("(格式如:2000-1-1)"));

    m_position = new QLabel(kNoRecord, this);
    m_position->setObjectName(QStringLiteral("position"));
    // Heard as its text ("3/12"), with what the figures mean.
    m_position->setAccessibleDescription(QStringLiteral("当前资产/资产总数"));
    m_first = ui::makeButton(QStringLiteral("最前"), this);
    m_prior = ui::makeButton(QStringLiteral("前一个"), this);
    m_next = ui::makeButton(QStringLiteral("后一个"), this);
    m_last = ui::makeButton(QStringLiteral("最后"), this);
    m_add = ui::makeButton(QStringLiteral("添加"), this);
    m_save = ui::makeButton(QStringLiteral("保存"), this);
    m_change = ui::makeButton(QStringLiteral("修改"), this);
    m_remove = ui::makeButton(QStringLiteral("删除"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_position);
    buttons->addStretch(1);
    for (QPushButton* button : {m_first, m_prior, m_next, m_last, m_add, m_save, m_change, m_remove, quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(fields);
    layout->addLayout(buttons);

    connect(m_first, &QPushButton::clicked, this, &Tgdzc_r::first);
    connect(m_prior, &QPushButton::clicked, this, &Tgdzc_r::prior);
    connect(m_next, &QPushButton::clicked, this, &Tgdzc_r::next);
    connect(m_last, &QPushButton::clicked, this, &Tgdzc_r::last);
    connect(m_add, &QPushButton::clicked, this, &Tgdzc_r::addNew);
    connect(m_save, &QPushButton::clicked, this, &Tgdzc_r::save);
    connect(m_change, &QPushButton::clicked, this, &Tgdzc_r::change);
    connect(m_remove, &QPushButton::clicked, this, &Tgdzc_r::remove);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Tgdzc_r::openIn(Mode mode)
{
    m_mode = mode;
    // Indexed by int(mode), so Mode's enumerators must stay in the order Register, Browse, Manage.
    static const QStringList headings = {QStringLiteral("固定资产登记"), QStringLiteral("固定资产浏览"),
                                         QStringLiteral("固定资产管理")};
    m_heading->setText(headings.at(int(mode)));
    const bool enrolling = mode == Mode::Register;
    for (QPushButton* move : {m_first, m_prior, m_next, m_last})
        move->setVisible(!enrolling);
    m_add->setVisible(enrolling);
    m_save->setVisible(enrolling);
    m_change->setVisible(mode == Mode::Manage);
    m_remove->setVisible(mode == Mode::Manage);
    // Each open starts with every move enabled and neither end mark set.
    setMoves(true, true);
    m_atBegin = m_atEnd = false;

    // A list with no current row (-1) is treated as standing on row 0.
    const int row = std::max(m_list.grid()->currentRow(), 0);
    // The list is read again before counting, so m_count and the shown fields come from the same
    // state.
    m_list.reload(row);
    m_count = m_list.assets().count();
    if (enrolling) {
        for (QLineEdit* field : std::as_const(m_fields))
            field->clear();
        // Register mode starts with empty, editable fields and save enabled.
        setEditable(true);
        m_save->setEnabled(true);
        m_position->setText(kNoRecord);
    } else {
        // Browse mode is read-only; Manage mode lets the fields be edited for 修改.
        setEditable(mode == Mode::Manage);
        if (m_count > 0)
            showAsset(currentRow());
        else
            showNoAsset();
    }
    show();
    raise();
    activateWindow();
    if (enrolling)
        m_fields.first()->setFocus();
}

int Tgdzc_r::currentRow() const
{
    // Maps -1 to 0, so callers always get a row index even for an empty list; those that then read
    // a row check m_count first.
    return std::max(m_list.grid()->currentRow(), 0);
}

// back covers 最前 and 前一个; forward covers 后一个 and 最后.
void Tgdzc_r::setMoves(bool back, bool forward)
{
    m_first->setEnabled(back);
    m_prior->setEnabled(back);
    m_next->setEnabled(forward);
    m_last->setEnabled(forward);
}

void Tgdzc_r::setEditable(bool editable)
{
    for (QLineEdit* field : std::as_const(m_fields))
        field->setReadOnly(!editable);
}

void Tgdzc_r::showAsset(int row)
{
    // Reads back the row the grid actually stands on, rather than the one asked for, and fills the
    // fields from that row.
    m_list.grid()->standOnRow(row);
    const int shown = currentRow();
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(db::readText(m_list.model()->value(shown, FixedAssets::kColumns.at(i))));
    // The position is 1-based over m_count: row 2 of 3 assets shows "3/3".
    m_position->setText(QString::number(shown + 1) + QLatin1Char('/') + QString::number(m_count));
}

void Tgdzc_r::showNoAsset()
{
    for (QLineEdit* field : std::as_const(m_fields))
        field->clear();
    m_position->setText(kNoRecord);
}

void Tgdzc_r::first()
{
    // With no asset, every move does nothing.
    if (m_count == 0)
        return;
    run([this] { showAsset(0); });
    setMoves(false, true);
    // Unlike prior, first disables the backward moves at once.
    m_atBegin = true;
    m_atEnd = false;
}

void Tgdzc_r::prior()
{
    if (m_count == 0)
        return;
    const int row = currentRow();
    m_atEnd = false;
    // m_atBegin was set by an earlier first, or by a prior that found no earlier asset.
    if (m_atBegin || row == 0) {
        // No earlier asset: the first stays shown.
        run([this] { showAsset(0); });
        setMoves(false, true);
        m_atBegin = true;
        return;
    }
    run([this, row] { showAsset(row - 1); });
    setMoves(true, true);
}

void Tgdzc_r::next()
{
    if (m_count == 0)
        return;
    const int row = currentRow();
    // Any forward move clears the begin mark.
    m_atBegin = false;
    // At the last row the first click shows it again and only then disables the forward moves. For
    // example, with 3 assets, next from row 1 goes to row 2 with the moves still enabled, and a
    // second next finds row 2 >= 2 and disables them.
    if (m_atEnd || row >= m_count - 1) {
        run([this] { showAsset(m_count - 1); });
        setMoves(true, false);
        m_atEnd = true;
        return;
    }
    run([this, row] { showAsset(row + 1); });
    setMoves(true, true);
}

void Tgdzc_r::last()
{
    if (m_count == 0)
        return;
    run([this] { showAsset(m_count - 1); });
    setMoves(true, false);
    m_atEnd = true;
    m_atBegin = false;
}

// The texts in caption order, which is the order add and change expect.
QStringList Tgdzc_r::values() const
{
    QStringList texts;
    for (const QLineEdit* field : m_fields)
        texts << field->text();
    return texts;
}

// Only clears and reopens the fields; nothing is stored until save.
void Tgdzc_r::addNew()
{
    for (QLineEdit* field : std::as_const(m_fields))
        field->clear();
    setEditable(true);
    m_save->setEnabled(true);
    m_fields.first()->setFocus();
}

void Tgdzc_r::save()
{
    run([this] {
        const db::Outcome outcome = m_list.assets().add(values());
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        // After a stored add the form locks until 添加 is pressed again.
        m_save->setEnabled(false);
        setEditable(false);
        messages().information(this, outcome.done);
        // Reloads without standing on a row. last then stands on the new asset, which comes last
        // because the list follows registration order.
        m_list.reload(std::nullopt);
        m_count = m_list.assets().count();
        last();
    });
}

void Tgdzc_r::change()
{
    run([this] {
        // The row index and the picked row are read together before the change, so the reload can
        // return to the same index.
        const int row = m_list.grid()->currentRow();
        const std::optional<db::PickedRow> picked = m_list.grid()->pickedRow();
        // Nothing happens without an asset or without a picked row in the list.
        if (m_count == 0 || !picked)
            return;
        const db::Outcome outcome = m_list.assets().change(*picked, values());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_list.grid());
            return;
        }
        messages().information(this, outcome.done);
        // Reloads and then shows the row, so the form shows the texts as stored.
        m_list.reload(row);
        showAsset(row);
    });
}

void Tgdzc_r::remove()
{
    run([this] {
        const int row = m_list.grid()->currentRow();
        const std::optional<db::PickedRow> picked = m_list.grid()->pickedRow();
        if (m_count == 0 || !picked)
            return;
        // Cancel leaves everything as it was.
        if (!messages().askOkCancel(this, FixedAssets::kRemoveQuestion))
            return;
        if (const db::Outcome outcome = m_list.assets().remove(*picked); !outcome.accepted()) {
            showRefusal(outcome.refusal, m_list.grid());
            return;
        }
        // The count is read again before the index is clamped.
        m_count = m_list.assets().count();
        m_list.reload(row);
        m_atBegin = m_atEnd = false;
        setMoves(true, true);
        if (m_count == 0)
            showNoAsset();
        else
            showAsset(std::min(row, m_count - 1));
    });
}

} // namespace cropdesk::assets
