/*
 * Builds one wage tab for a WageKind and exposes its widgets as public members for the owning
 * window to connect. The constructor lays out four parts: the entry row, the grid with its status
 * line, the list buttons and the settlement group. The entry row's fields and captions differ
 * between piece and time wages. entry copies the typed texts into a WageEntry, and clearEntry
 * empties the typed amounts after recording. span reads the day or month choice. None of these
 * touches the database.
 */
#include "personnel/screens/wagetab.h"

#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/sqlpagemodel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cropdesk::personnel {

WageTab::WageTab(WageKind wageKind, QWidget* parent) : QWidget(parent), kind(wageKind)
{
    const bool piece = kind == WageKind::Piece;
    // The accessible name is also given to the grid below, so a screen reader announces which kind
    // the grid lists.
    setAccessibleName(piece ? QStringLiteral("计件工资") : QStringLiteral("计时工资"));

    auto* entryRow = new QWidget(this);
    work = new ui::PickList(ui::PickList::Keys::None, entryRow);
    plot = new ui::PickList(ui::PickList::Keys::None, entryRow);
    plot->setMinimumContentsLength(12);
    measure = new ui::NumberField(entryRow);
    price = new ui::NumberField(entryRow);
    allowance = new ui::NumberField(entryRow);
    deduction = new ui::NumberField(entryRow);
    note = new QLineEdit(entryRow);
    // Room is left for the stamp a settlement appends.
    note->setMaxLength(TempWorkers::noteLimit());
    record = ui::makeButton(QStringLiteral("记录"), entryRow);
    remove = ui::makeButton(QStringLiteral("删除记录"), entryRow);
    auto* fields = new QGridLayout(entryRow);
    fields->setContentsMargins(0, 0, 0, 0);
    // Piece wages put 工作 first and stretch the note across three columns; time wages put 天气 first
    // and caption the measure 时长.
    if (piece) {
        ui::placeCaptioned(fields, work, QStringLiteral("工作"), 0, 0);
        ui::placeCaptioned(fields, measure, QStringLiteral("数量"), 0, 1);
        ui::placeCaptioned(fields, price, QStringLiteral("单价"), 0, 2);
        ui::placeCaptioned(fields, allowance, QStringLiteral("补贴"), 0, 3);
        ui::placeCaptioned(fields, deduction, QStringLiteral("扣款"), 1, 0);
        ui::placeCaptioned(fields, plot, QStringLiteral("土地"), 1, 1);
        ui::placeCaptioned(fields, note, QStringLiteral("备注"), 1, 2, 3);
    } else {
        // The weather field exists only on time tabs; on piece tabs it stays null, which entry and
        // clearEntry test.
        weather = new QLineEdit(entryRow);
        weather->setMaxLength(20);
        ui::placeCaptioned(fields, weather, QStringLiteral("天气"), 0, 0);
        ui::placeCaptioned(fields, measure, QStringLiteral("时长"), 0, 1);
        ui::placeCaptioned(fields, price, QStringLiteral("单价"), 0, 2);
        ui::placeCaptioned(fields, allowance, QStringLiteral("补贴"), 0, 3);
        ui::placeCaptioned(fields, deduction, QStringLiteral("扣款"), 1, 0);
        ui::placeCaptioned(fields, plot, QStringLiteral("土地"), 1, 1);
        ui::placeCaptioned(fields, work, QStringLiteral("工作"), 1, 2);
        ui::placeCaptioned(fields, note, QStringLiteral("备注"), 1, 3);
    }
    // Column 8 keeps the two buttons to the right of every captioned field in both layouts.
    fields->addWidget(record, 0, 8);
    fields->addWidget(remove, 1, 8);

    model = new ui::SqlPageModel(this);
    // Alignment is set for the first 15 columns of the model.
    for (int column = 0; column < 15; ++column)
        model->setAlignment(column, Qt::AlignCenter);
    grid = new ui::DataGrid(this);
    grid->setModel(model);
    grid->setAccessibleName(accessibleName());
    grid->setTitleSorting(true);
    grid->setToolTip(QStringLiteral("点击一行查看个人未结算工资！\n点击标题排序！"));
    grid->setMinimumSize(940, 260);

    // The status line says what it shows; a screen reader reads it as it stands.
    status = new QLabel(this);
    status->setStyleSheet(QStringLiteral("color: navy; font-weight: bold"));

    showPaid = ui::makeButton(QStringLiteral("全部已结算工资"), this);
    showUnpaid = ui::makeButton(QStringLiteral("全部未结算工资"), this);
    quit = ui::makeButton(QStringLiteral("退   出"), this);

    auto* settlement = new QGroupBox(this);
    settlement->setAccessibleName(QStringLiteral("工资结算"));
    date = ui::makeDatePicker(settlement);
    day = new QRadioButton(QStringLiteral("日工资"), settlement);
    month = new QRadioButton(QStringLiteral("月工资"), settlement);
    // Day is checked at start, so span returns Day until 月工资 is chosen.
    day->setChecked(true);
    // The piece button reads 查询/结算 and the time button reads 查询并结算.
    settle = ui::makeButton(piece ? QStringLiteral("查询/结算 工资") : QStringLiteral("查询并结算 工资"),
                            settlement);
    auto* settlementRow = new QHBoxLayout(settlement);
    settlementRow->addWidget(ui::captionFor(date, QStringLiteral("选择时间"), settlement));
    settlementRow->addWidget(date);
    settlementRow->addWidget(day);
    settlementRow->addWidget(month);
    settlementRow->addWidget(settle);

    auto* lower = new QHBoxLayout;
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(status);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showPaid);
    buttons->addWidget(showUnpaid);
    buttons->addWidget(quit);
    buttons->addStretch();
    listButtons->addLayout(buttons);
    lower->addLayout(listButtons, 1);
    lower->addWidget(settlement);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(entryRow);
    layout->addWidget(grid, 1);
    layout->addLayout(lower);
}

WageEntry WageTab::entry(const QString& number) const
{
    // Texts are passed untrimmed; TempWorkers::record trims and checks them. On a piece tab,
    // weather gives an empty text.
    return {number,
            measure->text(),
            price->text(),
            allowance->text(),
            deduction->text(),
            work->text(),
            plot->text(),
            note->text(),
            weather ? weather->text() : QString()};
}

void WageTab::clearEntry()
{
    // Only the measure, price, allowance, deduction, note and weather fields are emptied; the work
    // and plot picks keep their choice for the next entry. The null check covers weather on piece
    // tabs.
    for (QLineEdit* typed :
         std::initializer_list<QLineEdit*>{measure, price, allowance, deduction, note, weather})
        if (typed)
            typed->clear();
}

SettlementSpan WageTab::span() const
{
    // Only an explicit month choice gives Month; any other state gives Day.
    return month->isChecked() ? SettlementSpan::Month : SettlementSpan::Day;
}

} // namespace cropdesk::personnel
