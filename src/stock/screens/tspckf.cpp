/*
 * Builds the production-materials issue and stock window. It has two query groups on top, a tab of
 * three grids (stock lots, issue lines, damage lines), an entry area for issuing or registering
 * damage, and a button row. Choosing a lot row stores it in m_lot and fills the read-only entry
 * fields. issue and registerDamage hand that remembered row to MaterialsIssue, which accepts or
 * refuses it, and afterwards the grids are read again and the lot is forgotten or retaken. The
 * button handlers wrap their database work in run(), and the status line is filled by a background
 * read after the lots are shown.
 */
#include "stock/screens/tspckf.h"

#include "core/clock.h"
#include "db/chineseforms.h"
#include "ui/backgroundread.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cropdesk::stock {

namespace {

// Captions passed to makeSortingGrid and also used as the tab titles, so one edit here renames
// both.
const QString kStockTab = QStringLiteral("生产资料库存");
const QString kIssuesTab = QStringLiteral("出库记录");
const QString kDamagesTab = QStringLiteral("破损记录");
// The indexes follow the order in which makeGrids adds the tabs; tabEntered, eventFilter and the
// setCurrentIndex calls rely on it, so reordering the addTab calls needs these values changed too.
enum GridTab { StockTab = 0, IssuesTab = 1, DamagesTab = 2 };

// Entry fields the window fills from a chosen lot; the user can read them but not type in them.
QLineEdit* readOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

} // namespace

// m_issue and m_stock are built on the screen's own connection, the same one the grids read
// through.
Tspckf::Tspckf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("生产资料出库及库存"), parent), m_issue(connection()),
      m_stock(connection())
{
    setObjectName(QStringLiteral("Tspckf"));

    auto* queries = new QHBoxLayout;
    queries->addWidget(makeStockQuery());
    queries->addWidget(makeIssueQuery(), 1);

    // The status line says what it counts; a screen reader reads it as it stands.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    // m_statusRead fills m_status later, from queryStock, so the label stays as it is until a
    // stock query runs.
    m_statusRead = makeBackgroundRead();
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_issueButton = ui::makeButton(QStringLiteral("出库"), this);
    m_removeButton = ui::makeButton(QStringLiteral("删除出库记录"), this);
    // Off until the focus or the pointer enters the issue grid; tabEntered and eventFilter switch
    // it on and off.
    m_removeButton->setEnabled(false);
    m_printButton = ui::makeButton(QStringLiteral("打印出库单"), this);
    auto* stockReport = ui::makeButton(QStringLiteral("库存报表"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    for (QPushButton* button : {m_issueButton, m_removeButton, m_printButton, stockReport, quit})
        bottom->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(queries);
    layout->addWidget(makeGrids(), 1);
    layout->addWidget(makeEntry());
    layout->addLayout(bottom);

    // These connections need the widgets created by the make* calls above, so they stay after the
    // layout is built.
    connect(m_issueButton, &QPushButton::clicked, this, &Tspckf::issue);
    connect(m_removeButton, &QPushButton::clicked, this, &Tspckf::removeIssueLine);
    connect(m_printButton, &QPushButton::clicked, this, &Tspckf::printIssue);
    connect(stockReport, &QPushButton::clicked, this, &Tspckf::printStock);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_lotGrid, &ui::DataGrid::rowChosen, this, &Tspckf::lotChosen);
    connect(m_issueGrid, &ui::DataGrid::rowChosen, this, &Tspckf::issueChosen);
    // Entering the type list reloads every type and shows every lot, since no type is chosen yet.
    connect(m_stockType, &ui::PickList::entered, this, [this] {
        run([this] {
            m_stockType->refill(m_issue.stockTypes());
            showLots(m_issue.lots({}));
        });
    });
    // The names are narrowed to the typed type, and the lots to that type with any name.
    connect(m_stockName, &ui::PickList::entered, this, [this] {
        run([this] {
            m_stockName->refill(m_issue.stockNames(m_stockType->text()));
            showLots(m_issue.lots({m_stockType->text(), {}}));
        });
    });
    // Shows every issue line, not the lines of the typed issue query.
    connect(m_issuedName, &ui::PickList::entered, this, [this] {
        run([this] {
            m_issuedName->refill(m_issue.issuedNames());
            showIssues(m_issue.issues({}));
        });
    });
    // kNewIssue is put first and selected again, so a fresh issue is the default after each
    // refill.
    connect(m_issueNumber, &ui::PickList::entered, this, [this] {
        run([this] {
            m_issueNumber->refill(QStringList{MaterialsIssue::kNewIssue} + m_issue.issueNumbers());
            m_issueNumber->setCurrentIndex(0);
            showIssues(m_issue.issues({}));
        });
    });
}

QWidget* Tspckf::makeStockQuery()
{
    auto* group = new QGroupBox(QStringLiteral("库存查询统计"), this);
    m_stockType = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_stockType->setMinimumContentsLength(8);
    m_stockName = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_stockName->setMinimumContentsLength(10);
    auto* expiring = ui::makeButton(QStringLiteral("查询近一个月保质期将至生产资料"), group);
    // This local named run hides the member run() only inside makeStockQuery.
    auto* run = ui::makeButton(QStringLiteral("查询"), group);

    auto* grid = new QGridLayout(group);
    ui::placeCaptioned(grid, m_stockType, QStringLiteral("商品类型"), 0, 0);
    ui::placeCaptioned(grid, m_stockName, QStringLiteral("商品名称"), 0, 1);
    grid->addWidget(expiring, 1, 0, 1, 3);
    grid->addWidget(run, 1, 3);

    connect(expiring, &QPushButton::clicked, this, &Tspckf::queryExpiring);
    connect(run, &QPushButton::clicked, this, &Tspckf::queryStock);
    return group;
}

QWidget* Tspckf::makeIssueQuery()
{
    // The two checkboxes decide which of the dates and the name typedIssueQuery applies.
    auto* group = new QGroupBox(QStringLiteral("出库查询统计"), this);
    m_from = ui::makeDatePicker(group);
    m_to = ui::makeDatePicker(group);
    m_issuedName = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_issuedName->setMinimumContentsLength(10);
    m_byName = new QCheckBox(QStringLiteral("按名称"), group);
    m_byDate = new QCheckBox(QStringLiteral("按出库时间"), group);
    auto* run = ui::makeButton(QStringLiteral("查询"), group);

    auto* grid = new QGridLayout(group);
    ui::placeCaptioned(grid, m_from, QStringLiteral("开始时间"), 0, 0);
    ui::placeCaptioned(grid, m_to, QStringLiteral("结束时间"), 0, 1);
    ui::placeCaptioned(grid, m_issuedName, QStringLiteral("商品名称"), 1, 0);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_byName);
    checks->addWidget(m_byDate);
    checks->addStretch();
    checks->addWidget(run);
    grid->addLayout(checks, 1, 2, 1, 2);

    connect(run, &QPushButton::clicked, this, &Tspckf::queryIssues);
    return group;
}

QWidget* Tspckf::makeGrids()
{
    m_grids = new QTabWidget(this);
    m_lots = new ui::SqlPageModel(this);
    m_issues = new ui::SqlPageModel(this);
    m_damages = new ui::SqlPageModel(this);
    // Each grid sorts on its own model; the three models are owned by this window.
    m_lotGrid = ui::makeSortingGrid(m_lots, kStockTab, m_grids);
    m_lotGrid->setMinimumSize(900, 240);
    m_issueGrid = ui::makeSortingGrid(m_issues, kIssuesTab, m_grids);
    m_damageGrid = ui::makeSortingGrid(m_damages, kDamagesTab, m_grids);
    // Pointing at a grid tells whether "删除出库记录" would act on an issue line.
    m_lotGrid->viewport()->installEventFilter(this);
    m_issueGrid->viewport()->installEventFilter(this);
    // The entry area follows the tab the focus enters, not the tab a query brings to the front.
    for (ui::DataGrid* grid : {m_lotGrid, m_issueGrid, m_damageGrid})
        grid->installEventFilter(this);
    // Added in GridTab order, which the index constants depend on.
    m_grids->addTab(m_lotGrid, kStockTab);
    m_grids->addTab(m_issueGrid, kIssuesTab);
    m_grids->addTab(m_damageGrid, kDamagesTab);
    return m_grids;
}

QWidget* Tspckf::makeEntry()
{
    m_entry = new QTabWidget(this);
    // Hidden while the records are shown, without the window changing its size.
    QSizePolicy keep = m_entry->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_entry->setSizePolicy(keep);

    auto* issuePage = new QWidget(m_entry);
    issuePage->setObjectName(QStringLiteral("issueEntry"));
    m_issueNumber = new ui::PickList(ui::PickList::Keys::BackspaceOnly, issuePage);
    // The new-issue entry is present before the pick list is first opened.
    m_issueNumber->addItem(MaterialsIssue::kNewIssue);
    m_issueNumber->setMinimumContentsLength(16);
    m_type = readOnlyField(issuePage);
    m_name = readOnlyField(issuePage);
    m_quantity = new ui::NumberField(issuePage);
    // Watched for FocusOut, so quantityLeft can warn when the typed amount exceeds the lot.
    m_quantity->installEventFilter(this);
    m_unit = readOnlyField(issuePage);
    // Takes a typed date that issue later reads with db::readTypedDate.
    m_issuedOn = new ui::DateTextField(issuePage);
    m_handledBy = new QLineEdit(issuePage);
    m_note = new QLineEdit(issuePage);
    auto* issueGrid = new QGridLayout(issuePage);
    ui::placeCaptioned(issueGrid, m_issueNumber, QStringLiteral("出库单号"), 0, 0);
    ui::placeCaptioned(issueGrid, m_type, QStringLiteral("商品类型"), 0, 1);
    ui::placeCaptioned(issueGrid, m_name, QStringLiteral("商品名称"), 0, 2);
    ui::placeCaptioned(issueGrid, m_quantity, QStringLiteral("商品数量"), 1, 0);
    ui::placeCaptioned(issueGrid, m_unit, QStringLiteral("商品单位"), 1, 1);
    ui::placeCaptioned(issueGrid, m_issuedOn, QStringLiteral("出库日期"), 1, 2);
    ui::placeCaptioned(issueGrid, m_handledBy, QStringLiteral("经办人"), 2, 0);
    ui::placeCaptioned(issueGrid, m_note, QStringLiteral("备注"), 2, 1, 3);

    auto* damagePage = new QWidget(m_entry);
    damagePage->setObjectName(QStringLiteral("damageEntry"));
    // Filled only by lotChosen; registerDamage treats both fields empty as no lot chosen.
    m_damageReceipt = readOnlyField(damagePage);
    m_damageName = readOnlyField(damagePage);
    m_damageQuantity = new ui::NumberField(damagePage);
    m_damageDescription = new QLineEdit(damagePage);
    auto* damage = ui::makeButton(QStringLiteral("破损登记"), damagePage);
    auto* hint = new QLabel(QStringLiteral("请从库存表中选择一条存在破损情况的库存信息后进行破损登记！"), damagePage);
    hint->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* damageGrid = new QGridLayout(damagePage);
    ui::placeCaptioned(damageGrid, m_damageReceipt, QStringLiteral("入库单号"), 0, 0);
    ui::placeCaptioned(damageGrid, m_damageName, QStringLiteral("商品名称"), 0, 1);
    ui::placeCaptioned(damageGrid, m_damageQuantity, QStringLiteral("商品数量"), 1, 0);
    ui::placeCaptioned(damageGrid, m_damageDescription, QStringLiteral("情况说明"), 1, 1);
    damageGrid->addWidget(damage, 1, 4);
    damageGrid->addWidget(hint, 2, 0, 1, 5);

    m_entry->addTab(issuePage, QStringLiteral("出库"));
    m_entry->addTab(damagePage, QStringLiteral("破损登记"));
    connect(damage, &QPushButton::clicked, this, &Tspckf::registerDamage);
    return m_entry;
}

void Tspckf::refresh()
{
    // The issue range starts a week back: if today is the 15th, it runs from the 8th to the 15th.
    const QDate today = core::Clock::today();
    m_from->setDate(today.addDays(-7));
    m_to->setDate(today);
    // The issue query, then the stock query, whose tab the window opens on.
    showIssues(m_issue.issues(typedIssueQuery()));
    queryStock();
    // queryStock only brings the stock tab to the front, so the entry area and buttons are set to
    // match it here.
    tabEntered(StockTab);
    m_issuedOn->setText(db::shortDate(today));
    showDamages();
    // The grids were just read again, so a lot remembered earlier is dropped along with its
    // fields.
    forgetLot();
    m_handledBy->clear();
    clearDamageFields();
}

// The checks are not exclusive, and every event is passed on to the base filter afterwards, so
// nothing is swallowed.
bool Tspckf::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == m_quantity)
        quantityLeft();
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_lotGrid)
            tabEntered(StockTab);
        else if (watched == m_issueGrid)
            tabEntered(IssuesTab);
        else if (watched == m_damageGrid)
            tabEntered(DamagesTab);
    }
    // Only the lot and issue viewports are watched, so pointing at the damage grid leaves the
    // remove button as it was.
    if (event->type() == QEvent::Enter) {
        if (watched == m_lotGrid->viewport())
            m_removeButton->setEnabled(false);
        else if (watched == m_issueGrid->viewport())
            m_removeButton->setEnabled(true);
    }
    return ui::DataScreen::eventFilter(watched, event);
}

void Tspckf::showLots(const db::Selection& selection)
{
    m_lots->setSelection(connection(), selection);
}

void Tspckf::showIssues(const db::Selection& selection)
{
    m_issues->setSelection(connection(), selection);
}

void Tspckf::showDamages()
{
    m_damages->setSelection(connection(), m_issue.damages());
}


// Leaves the date, handler, note and damage fields untouched; callers clear those themselves where
// needed.
void Tspckf::forgetLot()
{
    m_lot = {};
    m_lotQuantity = 0;
    // The cast lets the number field sit in the same list as the plain line edits.
    for (QLineEdit* field : {m_name, m_type, m_unit, static_cast<QLineEdit*>(m_quantity)})
        field->clear();
}

void Tspckf::clearDamageFields()
{
    for (QLineEdit* field : {m_damageReceipt, m_damageName, m_damageQuantity, m_damageDescription})
        field->clear();
}

// Rows out of range or with a blank name are ignored, and the earlier lot stays chosen. A valid
// row fills both entry pages and resets the issue date to today.
void Tspckf::lotChosen(int row)
{
    if (row < 0 || row >= m_lots->rowCount())
        return;
    const QString name = m_lots->value(row, QStringLiteral("商品名称")).toString().trimmed();
    if (name.isEmpty())
        return;
    // The lot is remembered as the fields show it: a refresh before "出库" cannot change which lot
    // is meant, and the lot is acted on only while it still reads so.
    m_lot = m_lots->pickedRow(row);
    m_lotQuantity = m_lots->value(row, QStringLiteral("商品数量")).toDouble();
    m_name->setText(name);
    m_type->setText(m_lots->value(row, QStringLiteral("商品类型")).toString().trimmed());
    m_unit->setText(m_lots->value(row, QStringLiteral("商品单位")).toString().trimmed());
    m_issuedOn->setText(db::shortDate(core::Clock::today()));
    m_damageReceipt->setText(m_lots->value(row, QStringLiteral("入库单号")).toString().trimmed());
    m_damageName->setText(name);
}

// If the lot's key is no longer in the grid, for example because a damage took it all, the lot is
// forgotten. Otherwise its quantity is read again: damage of 7 from a lot of 10 leaves
// m_lotQuantity at 3.
void Tspckf::retakeLot()
{
    const int row = m_lot.isValid() ? m_lots->rowOfKey(m_lot.key) : -1;
    if (row < 0) {
        forgetLot();
        return;
    }
    m_lot = m_lots->pickedRow(row);
    m_lotQuantity = m_lots->value(row, QStringLiteral("商品数量")).toDouble();
}

void Tspckf::issueChosen(int row)
{
    // A row out of range keeps the number chosen before.
    if (row >= 0 && row < m_issues->rowCount())
        m_selectedIssue = m_issues->value(row, QStringLiteral("出库单号")).toString().trimmed();
}

// Only warns and never blocks. If a lot of 10 is chosen, typing 12 shows the message and typing 10
// does not; an empty or unreadable number shows nothing.
void Tspckf::quantityLeft()
{
    const std::optional<double> typed = m_quantity->number();
    if (m_lot.isValid() && typed && *typed > m_lotQuantity)
        messages().information(this, MaterialsIssue::kMoreThanStock);
}

void Tspckf::issue()
{
    run([this] {
        IssueDetails details;
        details.issueNumber = m_issueNumber->text();
        details.handledBy = m_handledBy->text();
        // Typed in the short form or as yyyy-MM-dd; anything else is no date, which issuing refuses.
        details.issuedOn = db::readTypedDate(m_issuedOn->text());
        details.note = m_note->text();
        const IssueResult result = m_issue.issue(m_lot, m_quantity->text(), details);
        // On a refusal the fields stay filled, so the user can correct them and issue again.
        if (result.issued()) {
            forgetLot();
            m_handledBy->clear();
            m_note->clear();
            m_issuedOn->setText(db::shortDate(core::Clock::today()));
        } else {
            showRefusal(result.outcome.refusal, m_lotGrid);
        }
        // The stock stays in front, so the next lot is chosen and issued at once; the issue list
        // is read again behind it.
        queryStock();
        readIssues();
    });
}

void Tspckf::registerDamage()
{
    run([this] {
        // An empty PickedRow makes MaterialsIssue answer NoLot instead of acting on a lot
        // remembered earlier.
        const db::PickedRow lot =
            m_damageReceipt->text().isEmpty() && m_damageName->text().isEmpty() ? db::PickedRow() : m_lot;
        DamageLine line{m_damageQuantity->text(), m_damageDescription->text(), context().session.CurrentUser, false};
        DamageResult result = m_issue.damage(lot, line, core::Clock::now());
        if (result.status == DamageResult::Status::NoLot || result.status == DamageResult::Status::MissingInput) {
            showRefusal(result.message, m_lotGrid);
            return;
        }
        // If the user cancels, no second call is made and the result keeps the ConfirmWhole
        // status.
        if (result.status == DamageResult::Status::ConfirmWhole &&
            messages().askOkCancel(this, MaterialsIssue::kConfirmWholeDamage)) {
            line.wholeConfirmed = true;
            result = m_issue.damage(lot, line, core::Clock::now());
        }
        // The second call, made with the whole lot confirmed, can still answer TooLarge or NoLot.
        if (result.status == DamageResult::Status::TooLarge)
            messages().information(this, result.message);
        else if (result.status == DamageResult::Status::NoLot)
            showRefusal(result.message, m_lotGrid);
        if (result.registered()) {
            showDamages();
            queryStock();
            // The lot as this damage left it, so the next action on it goes through.
            if (result.lotRemoved)
                forgetLot();
            else
                retakeLot();
        }
        // Except after the early return above, the damage fields are cleared whatever the outcome.
        clearDamageFields();
    });
}

void Tspckf::removeIssueLine()
{
    run([this] {
        if (m_issues->rowCount() == 0) {
            messages().information(this, MaterialsStock::kNoRecord);
            return;
        }
        // Taken from the grid's current row, not from m_selectedIssue, so the line removed can
        // differ from the one printed.
        const std::optional<db::PickedRow> picked = m_issueGrid->pickedRow();
        if (!picked) {
            messages().information(this, MaterialsIssue::kNoIssueSelected);
            return;
        }
        if (!messages().askOkCancel(this, MaterialsIssue::kRemoveQuestionText, MaterialsIssue::kRemoveQuestionTitle))
            return;
        const db::Outcome outcome = m_issue.removeIssueLine(*picked);
        if (!outcome.accepted()) {
            // A changed line is shown as it reads now, still chosen.
            showRefusal(outcome.refusal, m_issueGrid);
            if (outcome.refusal == db::rowChangedText())
                return;
        }
        // After a success or any other refusal, the grid is read again with its current selection,
        // which keeps the filter it showed.
        showIssues(m_issues->selection());
    });
}

void Tspckf::queryStock()
{
    run([this] {
        const StockQuery query{m_stockType->text(), m_stockName->text()};
        showLots(m_issue.lots(query));
        // The summary reads every lot the query takes in: the lots show first, the sums follow.
        m_statusRead->requestText(m_status, connection(), [query](db::Connection& own) {
            return MaterialsIssue(own).summarise(query).statusLine;
        });
        // Brings the stock tab to the front without calling tabEntered, so the entry area keeps
        // following the focus.
        m_grids->setCurrentIndex(StockTab);
    });
}

IssueQuery Tspckf::typedIssueQuery() const
{
    // An unchecked box drops its filter; with both boxes off, the name and dates are passed but
    // left to IssueQuery to ignore.
    return {m_byName->isChecked(), m_byDate->isChecked(), m_issuedName->text(), m_from->date(), m_to->date()};
}

void Tspckf::readIssues()
{
    showIssues(m_issue.issues(typedIssueQuery()));
}

void Tspckf::queryIssues()
{
    run([this] {
        readIssues();
        m_grids->setCurrentIndex(IssuesTab);
    });
}

void Tspckf::queryExpiring()
{
    // Replaces the lots shown without switching tabs or updating the status line.
    run([this] { showLots(m_issue.expiring(core::Clock::today())); });
}

void Tspckf::tabEntered(int index)
{
    // With IssuesTab, the entry area hides, issuing is disabled and removal is enabled; with
    // DamagesTab, all three are off.
    m_entry->setVisible(index == StockTab);
    m_issueButton->setEnabled(index == StockTab);
    m_removeButton->setEnabled(index == IssuesTab);
}

void Tspckf::printIssue()
{
    run([this] {
        // Empty until an issue row has been chosen, and it keeps its value after the grid is read
        // again.
        if (m_selectedIssue.isEmpty()) {
            messages().information(this, MaterialsIssue::kNoIssueSelected);
            return;
        }
        // The slip is bound again on each print, so it always shows the chosen issue as it reads
        // now.
        m_slip.bind(connection(), m_issue.issueSlip(m_selectedIssue));
        m_slip.setMaker(context().session.CurrentUser);
        m_slip.preview(this);
    });
}

void Tspckf::printStock()
{
    run([this] {
        // The stock report comes from m_stock, not from the issue model that feeds the grids.
        m_stockReport.bind(connection(), m_stock.stockReport());
        m_stockReport.setTabulator(context().session.CurrentUser);
        m_stockReport.preview(this);
    });
}

} // namespace cropdesk::stock
