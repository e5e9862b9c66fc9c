/*
 * Maintains the register of plots and single plants through LandRegister, with a grid of
 * LandRegister::list() above and entry fields below. Choosing a grid row copies that plot into the
 * fields. 新增 builds a PlotEntry from the fields with typed(), while 修改 and 删除 act on the row the
 * grid reports as picked; each success re-reads the grid and clears the fields. The single-plant
 * check box and the type list decide which fields can be edited: rent only for a type
 * LandRegister::isLeased accepts, on an entry that is not a single plant. Refusals come back as
 * Outcome texts, shown in a message or against the grid.
 */
#include "land/screens/ttdxxf.h"

#include "db/values.h"
#include "land/screens/gridpages.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cropdesk::land {

Ttdxxf::Ttdxxf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("土地/单株编号管理"), parent), m_register(connection())
{
    setObjectName(QStringLiteral("Ttdxxf"));

    auto* notice = new QLabel(
        QStringLiteral("不按土地管理，按单株管理时请输入单株编号，并选择“这是单株编号”选项！"), this);
    notice->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));

    m_model = new ui::SqlPageModel(this);
    m_model->setTitles({QStringLiteral("土地/单株编号"), QStringLiteral("面积"), QStringLiteral("其它说明"),
                        QStringLiteral("土地类型"), QStringLiteral("每生产周期租金"),
                        QStringLiteral("所属单位"), QStringLiteral("备注")});
    m_grid = new ui::DataGrid(this);
    m_grid->setModel(m_model);
    m_grid->setAccessibleName(QStringLiteral("土地/单株编号"));
    m_grid->setMinimumSize(760, 260);

    auto* entry = new QGroupBox(this);
    // The unit list is editable, so a unit not yet in it can be typed; refresh refills it from the
    // register.
    m_unit = new QComboBox(entry);
    m_unit->setEditable(true);
    m_unit->setMinimumContentsLength(12);
    m_number = new QLineEdit(entry);
    m_singlePlant = new QCheckBox(QStringLiteral("这是单株编号"), entry);
    m_area = new ui::NumberField(entry);
    m_type = new QComboBox(entry);
    m_type->setEditable(true);
    m_type->addItems(LandRegister::types());
    m_rent = new ui::NumberField(entry);
    // Rent starts disabled; only singlePlantToggled and typeChanged turn it on.
    m_rent->setEnabled(false);
    m_note = new QLineEdit(entry);

    // Caption, field and unit label, three to a row.
    auto* fields = new QGridLayout(entry);
    // Each slot takes three grid columns: caption, field and an optional unit label. For example,
    // rent in slot 2 of row 1 puts its caption in column 6, its field in 7 and 元 in 8.
    auto place = [&](QWidget* field, const QString& caption, int row, int column, const QString& unit = {}) {
        fields->addWidget(ui::captionFor(field, caption, entry), row, column * 3);
        fields->addWidget(field, row, column * 3 + 1);
        if (!unit.isEmpty())
            fields->addWidget(new QLabel(unit, entry), row, column * 3 + 2);
    };
    place(m_unit, QStringLiteral("所属单位"), 0, 0);
    place(m_number, QStringLiteral("编号"), 0, 1);
    // The check box fills the third slot of row 0 (columns 7 and 8), and the note below spans
    // columns 1 to 8.
    fields->addWidget(m_singlePlant, 0, 7, 1, 2);
    place(m_area, QStringLiteral("土地面积"), 1, 0, QStringLiteral("亩"));
    place(m_type, QStringLiteral("土地类型"), 1, 1);
    place(m_rent, QStringLiteral("每生产周期租金"), 1, 2, QStringLiteral("元"));
    fields->addWidget(ui::captionFor(m_note, QStringLiteral("其它说明"), entry), 2, 0);
    fields->addWidget(m_note, 2, 1, 1, 8);

    auto* add = ui::makeButton(QStringLiteral("新增"), this);
    auto* change = ui::makeButton(QStringLiteral("修改"), this);
    auto* remove = ui::makeButton(QStringLiteral("删除"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {add, change, remove, quit})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(m_grid, 1);
    layout->addWidget(entry);
    layout->addLayout(buttons);

    // A row chosen by mouse or keys fills the fields, so they show the row 修改 and 删除 act on.
    connect(m_grid, &ui::DataGrid::rowChosen, this, &Ttdxxf::rowClicked);
    connect(m_singlePlant, &QCheckBox::toggled, this, &Ttdxxf::singlePlantToggled);
    connect(m_type, &QComboBox::currentTextChanged, this, &Ttdxxf::typeChanged);
    connect(add, &QPushButton::clicked, this, &Ttdxxf::add);
    connect(change, &QPushButton::clicked, this, &Ttdxxf::change);
    connect(remove, &QPushButton::clicked, this, &Ttdxxf::remove);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

void Ttdxxf::refresh()
{
    reload(0);
    // The unit list is cleared before refilling, so repeated refreshes do not stack duplicates.
    m_unit->clear();
    m_unit->addItems(m_register.units());
    if (m_unit->count() > 0)
        m_unit->setCurrentIndex(0);
}

void Ttdxxf::reload(int row)
{
    showRows(m_grid, m_model, connection(), m_register.list(), row);
}

PlotEntry Ttdxxf::typed() const
{
    // Texts are passed untrimmed, in PlotEntry's order; the register does the trimming, as the
    // tests show with " X " stored as X.
    return {m_unit->currentText(), m_number->text(),      m_singlePlant->isChecked(),
            m_area->text(),        m_type->currentText(), m_rent->text(),
            m_note->text()};
}

void Ttdxxf::clearFields()
{
    // Unit, type and the check box are kept, so the next entry can reuse them.
    m_area->clear();
    m_note->clear();
    m_number->clear();
    m_rent->clear();
}

void Ttdxxf::singlePlantToggled(bool singlePlant)
{
    m_area->setEnabled(!singlePlant);
    m_type->setEnabled(!singlePlant);
    m_rent->setEnabled(!singlePlant && LandRegister::isLeased(m_type->currentText().trimmed()));
}

void Ttdxxf::typeChanged(const QString& type)
{
    m_rent->setEnabled(!m_singlePlant->isChecked() && LandRegister::isLeased(type.trimmed()));
}

void Ttdxxf::rowClicked()
{
    run([this] {
        const std::optional<qint64> key = currentKey(m_grid, m_model);
        const std::optional<StoredPlot> plot = key ? m_register.at(*key) : std::nullopt;
        // No key, no stored row, or a row with an empty identifier leaves the fields untouched.
        if (!plot || plot->number.isEmpty())
            return;
        // The check box follows the row's kind, so that what 修改 keeps is what the fields show.
        m_singlePlant->setChecked(plot->marker == LandRegister::kSinglePlantMarker);
        m_area->setText(db::formatNumber(plot->area));
        m_note->setText(plot->note);
        m_number->setText(plot->number);
        // A row without rent empties the rent field rather than showing 0.
        m_rent->setText(plot->rent ? db::formatNumber(*plot->rent) : QString());
        // The check box is set before the type, so the typeChanged this may fire already sees the
        // row's kind when it enables rent.
        m_type->setCurrentText(plot->type);
        m_unit->setCurrentText(plot->unit);
    });
}

void Ttdxxf::add()
{
    run([this] {
        const PlotEntry entry = typed();
        // checkNew refuses a bad entry before the rent question is asked; add then refuses the
        // same entries before writing.
        db::Outcome outcome = m_register.checkNew(entry);
        if (outcome.accepted()) {
            // The question is asked only when offersRentBooking says so. Answering Cancel still
            // adds the plot, just without a booking.
            const bool bookRent =
                LandRegister::offersRentBooking(entry) &&
                messages().askOkCancel(this, LandRegister::kBookRentQuestion, LandRegister::kBookRentTitle);
            outcome = m_register.add(entry, bookRent);
        }
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        reload(0);
        clearFields();
        // When the box was checked, unchecking fires singlePlantToggled, which re-enables area and
        // type for the next plot.
        m_singlePlant->setChecked(false);
    });
}

void Ttdxxf::change()
{
    run([this] {
        // An empty area field makes 修改 do nothing, without a message.
        if (m_area->text().isEmpty())
            return;
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        // With no picked row the refusal is kNoRecord, the same text a row deleted elsewhere gets.
        const db::Outcome outcome =
            picked ? m_register.change(*picked, typed()) : db::Outcome::refused(LandRegister::kNoRecord);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        reload(0);
        clearFields();
    });
}

void Ttdxxf::remove()
{
    run([this] {
        const std::optional<db::PickedRow> picked = m_grid->pickedRow();
        // The cursor row is kept so the grid reopens near the deleted row rather than at the top.
        const int row = m_grid->currentRow();
        const db::Outcome outcome =
            picked ? m_register.remove(*picked) : db::Outcome::refused(LandRegister::kNoRecord);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        reload(row);
        clearFields();
        // Unlike 新增 and 修改, 删除 also reports what it removed, such as the plot together with its
        // rent records.
        messages().information(this, outcome.done);
    });
}

} // namespace cropdesk::land
