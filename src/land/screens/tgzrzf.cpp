/*
 * Logs field work per plot: an entry row of pick lists and fields, a grid of recorded work, and
 * inner tabs holding the material stock grid (with a quantity field) and the plantings grid.
 * Entering a pick list refills it from WorkRecords, and choosing a plot reloads its responsible
 * people and filters the records grid to that plot. Recording builds a WorkEntry from the fields
 * and the picked stock row, may open the wage window, and after acceptance reshows records and,
 * when material was used, stock. m_filling is raised around programmatic refills of the plot list
 * so their index changes do not run plotChosen, and m_filter keeps the shown plot so a removal
 * reshows the same view.
 */
#include "land/screens/tgzrzf.h"

#include "core/clock.h"
#include "land/screens/gridpages.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cropdesk::land {

namespace {

// Caption put before the quantity field on the stock tab.
const QString kQuantityCaption = QStringLiteral("输入使用生产资料数量(未输入默认未使用生产资料)：");
// Indexes of the inner tabs in the order makeInnerPages adds them; the tab-change handler compares
// the current index with StockPage.
enum Page
{
    StockPage = 0,
    PlantingPage = 1
};

} // namespace

// m_records is built on connection() before the body runs, so every handler below can query it.
Tgzrzf::Tgzrzf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("工作情况记录"), parent), m_records(connection())
{
    setObjectName(QStringLiteral("Tgzrzf"));

    auto* page = new QWidget;
    m_recordModel = new ui::SqlPageModel(this);
    m_recordGrid = ui::makeSortingGrid(m_recordModel, QStringLiteral("工作情况记录"), page);
    m_recordGrid->setMinimumSize(760, 180);

    m_recordButton = ui::makeButton(QStringLiteral("记录工作"), page);
    m_removeButton = ui::makeButton(QStringLiteral("删除工作记录"), page);
    auto* all = ui::makeButton(QStringLiteral("查看全部工作记录"), page);
    auto* quit = ui::makeButton(QStringLiteral("退出"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_recordButton, m_removeButton, all, quit})
        buttons->addWidget(button);

    auto* pageLayout = new QVBoxLayout(page);
    // makeEntry and makeInnerPages create m_plot, m_work, m_responsible and m_pages; the connects
    // further down dereference these pointers, so both calls must come before them.
    pageLayout->addWidget(makeEntry());
    pageLayout->addWidget(m_recordGrid, 1);
    pageLayout->addWidget(makeInnerPages(), 1);
    pageLayout->addLayout(buttons);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(page, QStringLiteral("工作情况记录"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);

    connect(m_recordButton, &QPushButton::clicked, this, &Tgzrzf::recordWork);
    connect(m_removeButton, &QPushButton::clicked, this, &Tgzrzf::removeRecord);
    connect(all, &QPushButton::clicked, this, &Tgzrzf::showAllRecords);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Entering the plot list reloads it from the register. m_filling stays true meanwhile, so
    // index changes caused by the refill do not reach plotChosen and its queries.
    connect(m_plot, &ui::PickList::entered, this, [this] {
        run([this] {
            m_filling = true;
            m_plot->refill(m_records.plots());
            m_filling = false;
        });
    });
    // Only index changes made outside a guarded refill run plotChosen.
    connect(m_plot, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            plotChosen();
    });
    // Refilled on each entry, so work types added in the work-type window show up without
    // reopening this one.
    connect(m_work, &ui::PickList::entered, this,
            [this] { run([this] { m_work->refill(m_records.workTypes()); }); });
    // Refilled for whatever plot text is current when the list is entered.
    connect(m_responsible, &ui::PickList::entered, this, [this] { run([this] { fillResponsible(); }); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // Work is recorded against the stock page's lots only.
        m_recordButton->setEnabled(index == StockPage);
        m_removeButton->setEnabled(index == StockPage);
    });
}

// Builds the entry row. Only m_state gets fixed items here (WorkRecords::kStates); the other pick
// lists stay empty until entered or refreshed.
QWidget* Tgzrzf::makeEntry()
{
    auto* entry = new QWidget;
    m_plot = new ui::PickList(ui::PickList::Keys::None, entry);
    m_plot->setToolTip(QStringLiteral("按土地查询！"));
    m_plot->setMinimumContentsLength(12);
    m_work = new ui::PickList(ui::PickList::Keys::None, entry);
    m_work->setMinimumContentsLength(10);
    m_responsible = new ui::PickList(ui::PickList::Keys::None, entry);
    m_responsible->setMinimumContentsLength(6);
    m_state = new ui::PickList(ui::PickList::Keys::None, entry);
    m_state->refill(WorkRecords::kStates);
    // Digits only: the count is a whole number of people.
    m_people = new QLineEdit(entry);
    // Nine digits cap the count at 999999999, below the 32-bit int maximum of 2147483647.
    m_people->setMaxLength(9);
    m_people->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_people));
    m_note = new QLineEdit(entry);
    auto* notice =
        new QLabel(QStringLiteral("如有临工工资产生，请在临工工资输入界面输入工资信息！！！"), entry);
    notice->setStyleSheet(QStringLiteral("color: red;"));

    auto* grid = new QGridLayout(entry);
    ui::placeCaptioned(grid, m_plot, QStringLiteral("土地/单株编号"), 0, 0);
    ui::placeCaptioned(grid, m_work, QStringLiteral("工作"), 0, 1);
    ui::placeCaptioned(grid, m_responsible, QStringLiteral("责任人"), 0, 2);
    ui::placeCaptioned(grid, m_state, QStringLiteral("是否完成了此工作"), 1, 0);
    ui::placeCaptioned(grid, m_people, QStringLiteral("参加人数"), 1, 1);
    ui::placeCaptioned(grid, m_note, QStringLiteral("备注"), 1, 2);
    grid->addWidget(notice, 2, 0, 1, 6);
    return entry;
}

// Creates m_pages with the stock tab first and the plantings tab second, matching the Page enum.
// The returned widget has no parent until the constructor's layout takes it.
QWidget* Tgzrzf::makeInnerPages()
{
    m_pages = new QTabWidget;

    auto* stock = new QWidget;
    auto* hint = new QLabel(
        QStringLiteral(
            "请从下表中选择此工作中使用的生产资料，并输入使用数量！使用多种生产资料请输入多条工作信息！"),
        stock);
    // The models are parented to the window, the grids to their tab page.
    m_stockModel = new ui::SqlPageModel(this);
    m_stockGrid = ui::makeSortingGrid(m_stockModel, QStringLiteral("生产资料库存"), stock);
    m_stockGrid->setMinimumHeight(160);
    m_quantity = new ui::NumberField(stock);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(ui::captionFor(m_quantity, kQuantityCaption, stock));
    quantityRow->addWidget(m_quantity);
    quantityRow->addStretch(1);
    auto* stockLayout = new QVBoxLayout(stock);
    stockLayout->addWidget(hint);
    stockLayout->addWidget(m_stockGrid, 1);
    stockLayout->addLayout(quantityRow);

    auto* plantings = new QWidget;
    m_plantingModel = new ui::SqlPageModel(this);
    m_plantingGrid = ui::makeSortingGrid(m_plantingModel, QStringLiteral("土地种植信息"), plantings);
    auto* plantingLayout = new QVBoxLayout(plantings);
    plantingLayout->addWidget(m_plantingGrid);

    m_pages->addTab(stock, QStringLiteral("生产资料库存"));
    m_pages->addTab(plantings, QStringLiteral("土地种植信息"));
    return m_pages;
}

// Until this is called, openWages does nothing.
void Tgzrzf::setWageOpener(std::function<void(const QString& plot)> open)
{
    m_openWages = std::move(open);
}

// Shows and activates the window, then reloads the plot list under m_filling and selects the
// trimmed plot. findText gives -1 for a plot not in the list, which leaves nothing selected.
void Tgzrzf::openForPlot(const QString& plot)
{
    show();
    raise();
    activateWindow();
    run([&] {
        m_filling = true;
        m_plot->refill(m_records.plots());
        m_plot->setCurrentIndex(m_plot->findText(plot.trimmed()));
        m_filling = false;
    });
    // Called directly because the selection above was made while m_filling was set, so the
    // index-change handler skipped it.
    plotChosen();
}

// Resets the entry to the unrelated plot, the first work type and the first state, then reloads
// responsible people, stock, all records and plantings.
void Tgzrzf::refresh()
{
    m_filling = true;
    // The window opens on "no plot"; the register's plots are read when the list is entered.
    m_plot->showOnly(WorkRecords::kUnrelatedPlot);
    const QStringList work = m_records.workTypes();
    m_work->refill(work);
    // The first work type, or -1 (no selection) when none exist.
    m_work->setCurrentIndex(work.isEmpty() ? -1 : 0);
    m_state->setCurrentIndex(0);
    m_filling = false;
    // Runs after m_filling is lowered and reads the plot text, which is now
    // WorkRecords::kUnrelatedPlot.
    fillResponsible();
    showStock();
    // An empty plot clears m_filter, so all records are shown.
    showRecords({});
    showRows(m_plantingGrid, m_plantingModel, connection(), m_records.plantings(), 0);
}

void Tgzrzf::plotChosen()
{
    // The responsible people follow the plot, so a record never names another plot's person.
    run([this] {
        fillResponsible();
        // Also stores the plot in m_filter through showRecords.
        showRecords(m_plot->text());
    });
}

// Loads the people for the current plot text and selects the first one, or -1 when the plot has
// none.
void Tgzrzf::fillResponsible()
{
    const QStringList people = m_records.responsible(m_plot->text());
    m_responsible->refill(people);
    m_responsible->setCurrentIndex(people.isEmpty() ? -1 : 0);
}

void Tgzrzf::showRecords(const QString& plot)
{
    // Trimmed so " A1 " and "A1" filter alike; removeRecord reuses m_filter to reshow the same
    // view.
    m_filter = plot.trimmed();
    showRows(m_recordGrid, m_recordModel, connection(), m_records.records(m_filter), 0);
}

void Tgzrzf::showStock()
{
    showRows(m_stockGrid, m_stockModel, connection(), m_records.stock(), 0);
}

// Clears only the typed fields. The pick lists and the stock grid's selection keep their values,
// so the next entry starts from the same plot, work and person.
void Tgzrzf::clearEntry()
{
    m_people->clear();
    m_quantity->clear();
    m_note->clear();
}

// Does nothing when no opener was set.
void Tgzrzf::openWages(const QString& plot)
{
    if (m_openWages)
        m_openWages(plot.trimmed());
}

void Tgzrzf::showAllRecords()
{
    // Clears m_filter, so a later removal also reshows all records.
    run([this] { showRecords({}); });
}

void Tgzrzf::recordWork()
{
    run([this] {
        // The entry takes the stock grid's picked row along with the typed text; the quantity
        // applies to that row.
        const WorkEntry entry{m_plot->text(),  m_work->text(), m_people->text(),   m_responsible->text(),
                              m_state->text(), m_note->text(), m_quantity->text(), m_stockGrid->pickedRow()};
        // When people were entered, the wage window can be opened. This happens before the
        // material question and before the write.
        if (WorkRecords::hasPeople(entry.people) &&
            messages().askOkCancel(this, WorkRecords::kWageQuestion, WorkRecords::kWageQuestionTitle))
            openWages(entry.plot);
        const bool material = WorkRecords::usesMaterial(entry.quantity);
        // Without a quantity the user must confirm that no material was used; Cancel returns
        // before anything is written.
        if (!material && !messages().askOkCancel(this, WorkRecords::kNoMaterialQuestion))
            return;
        const db::Outcome outcome = m_records.record(entry, core::Clock::now());
        if (!outcome.accepted()) {
            // The refusal is shown against the stock grid, and the fields keep their text for
            // correction.
            showRefusal(outcome.refusal, m_stockGrid);
            return;
        }
        showRecords(entry.plot);
        // Stock is reloaded only when material was issued, the only case in which this record
        // takes from it.
        if (material)
            showStock();
        clearEntry();
        // Outcome::done carries an optional message to show after success.
        if (!outcome.done.isEmpty())
            messages().information(this, outcome.done);
    });
}

void Tgzrzf::removeRecord()
{
    run([this] {
        const std::optional<db::PickedRow> picked = m_recordGrid->pickedRow();
        // With no picked record row there is nothing to remove, so the user is told and nothing is
        // asked.
        if (!picked) {
            messages().information(this, WorkRecords::kNoRecord);
            return;
        }
        if (!messages().askOkCancel(this, WorkRecords::kRemoveQuestion, WorkRecords::kRemoveQuestionTitle))
            return;
        // The people count and plot are read from the current row before the removal, while that
        // row still holds them.
        const int row = m_recordGrid->currentRow();
        if (WorkRecords::hasPeople(m_recordModel->value(row, QStringLiteral("参加人数")).toString()) &&
            messages().askOkCancel(this, WorkRecords::kRemoveWageQuestion,
                                   WorkRecords::kRemoveWageQuestionTitle))
            openWages(m_recordModel->value(row, QStringLiteral("土地或单株编号")).toString());
        // Removal is stamped with today's date, while recording uses Clock::now().
        const db::Outcome outcome = m_records.remove(picked, core::Clock::today());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_recordGrid);
            // When the refusal is the row-changed text, the method stops without reloading. Any
            // other refusal falls through and reloads records and stock.
            if (outcome.refusal == db::rowChangedText())
                return;
        }
        // Reshows the records with the filter in effect before the removal.
        showRecords(m_filter);
        showStock();
        if (!outcome.done.isEmpty())
            messages().information(this, outcome.done);
    });
}

} // namespace cropdesk::land
