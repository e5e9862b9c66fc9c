/*
 * Builds the funds window: on the left a ledger grid with period, direction and date filters, the
 * totals and balance, and rows for booking income and expenditure; on the right a pie chart.
 * refresh loads every booking, resets the range to the last week and starts a background read of
 * the ledger totals. showDetail reloads the grid, figures, detail report and pie for the current
 * filters. m_view counts these loads, so totals that arrive late do not overwrite the figures of a
 * later detail view. The detail and summary reports are made once and updated before each preview.
 */
#include "finance/screens/tcwf.h"

#include "core/clock.h"
#include "db/values.h"
#include "finance/screens/fundspie.h"
#include "finance/screens/tcwfxf.h"
#include "finance/screens/tzjhzbbf.h"
#include "ui/backgroundread.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace cropdesk::finance {

namespace {

// kAll heads both the period and the direction list. period() and direction() map every text other
// than the named ones to All.
const QString kAll = QStringLiteral("全部");
const QString kRange = QStringLiteral("时间段");
const QString kIncome = QStringLiteral("收入");
const QString kExpenditure = QStringLiteral("支出");
// Used for both the visible caption and the figures' accessible name, so the two read the same.
const QString kFiguresCaption = QStringLiteral("合计(元)：");

const QStringList kSources = {
    QStringLiteral("原始资金"),   QStringLiteral("上级拨款"), QStringLiteral("产品销售额"),
    QStringLiteral("副产品销售"), QStringLiteral("其它"),
};
const QStringList kUses = {
    QStringLiteral("购买其它生产资料"),
    QStringLiteral("购买工具"),
    QStringLiteral("购买机械"),
    QStringLiteral("购买车辆"),
    QStringLiteral("购买建筑材料"),
    QStringLiteral("购买办公设备"),
    QStringLiteral("购买劳保用品"),
    QStringLiteral("购买耗材"),
    QStringLiteral("交纳医疗保险"),
    QStringLiteral("交纳住房公积金"),
    QStringLiteral("交纳养老保险金"),
    QStringLiteral("交纳失业保险金"),
    QStringLiteral("交纳税款"),
    QStringLiteral("基础建设"),
    QStringLiteral("支付差费"),
    QStringLiteral("支付交通费"),
    QStringLiteral("支付通讯费"),
    QStringLiteral("支付公关费用"),
    QStringLiteral("其它"),
};

} // namespace

Tcwf::Tcwf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("资金分析"), parent), m_ledger(context.session.MainConnection),
      m_detailReport(std::make_unique<Tcwfxf>()), m_summaryReport(std::make_unique<Tzjhzbbf>())
{
    auto* analysis = new QGroupBox(QStringLiteral("财务分析"), this);
    m_pie = new FundsPie(analysis);
    auto* analysisLayout = new QVBoxLayout(analysis);
    analysisLayout->addWidget(m_pie);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildDetailHalf(), 1);
    layout->addWidget(analysis, 1);
    // Until refresh or a detail view runs, the pie shows only the hint, with no slices.
    m_pie->showSlices(chartHint(), {});
    // The background reader is made once; each refresh reuses it for the totals.
    m_totalsRead = makeBackgroundRead();
}

Tcwf::~Tcwf() = default;

QWidget* Tcwf::buildDetailHalf()
{
    auto* half = new QGroupBox(QStringLiteral("资金明细"), this);

    m_period = new ui::PickList(ui::PickList::Keys::None, half);
    m_period->setObjectName(QStringLiteral("ComboBox3"));
    m_period->addItems({kAll, kRange});
    m_direction = new ui::PickList(ui::PickList::Keys::None, half);
    m_direction->setObjectName(QStringLiteral("ComboBox4"));
    m_direction->addItems({kAll, kIncome, kExpenditure});
    for (ui::PickList* list : {m_period, m_direction})
        list->setMinimumContentsLength(4);
    m_from = ui::makeDatePicker(half);
    m_to = ui::makeDatePicker(half);
    QPushButton* detailButton = ui::makeButton(QStringLiteral("查看明细"), half);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(ui::captionFor(m_period, QStringLiteral("查看范围"), half));
    rangeRow->addWidget(m_period);
    rangeRow->addWidget(ui::captionFor(m_direction, QStringLiteral("查看类型"), half));
    rangeRow->addWidget(m_direction);
    rangeRow->addWidget(ui::captionFor(m_from, QStringLiteral("从"), half));
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(ui::captionFor(m_to, QStringLiteral("到"), half));
    rangeRow->addWidget(m_to);
    rangeRow->addWidget(detailButton);

    m_model = new ui::SqlPageModel(this);
    m_model->setTitles({QStringLiteral("资金来源/用途"), QStringLiteral("金额"), QStringLiteral("时间"),
                        QStringLiteral("备注")});
    m_model->setAlignment(2, Qt::AlignHCenter);
    m_grid = new ui::DataGrid(half);
    m_grid->setModel(m_model);
    m_grid->setTitleSorting(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setMinimumSize(540, 320);
    // A row's text turns red when isRedRow says so for its 金额 value, which is looked up by column
    // name. A null amount keeps the grid's default colour (an invalid QColor).
    m_grid->setRowTextColor([this](int row) {
        const QVariant amount = m_model->value(row, QStringLiteral("金额"));
        return !amount.isNull() && isRedRow(amount.toDouble()) ? QColor(Qt::red) : QColor();
    });

    m_figures = new QLabel(half);
    m_figures->setObjectName(QStringLiteral("figures"));
    // The balance text says what it is; a screen reader reads it as it stands.
    m_balance = new QLabel(half);
    m_balance->setObjectName(QStringLiteral("balance"));
    QFont balanceFont = m_balance->font();
    balanceFont.setPixelSize(16);
    balanceFont.setBold(true);
    m_balance->setFont(balanceFont);
    auto* totalsRow = new QHBoxLayout;
    totalsRow->addWidget(ui::captionFor(m_figures, kFiguresCaption, half));
    totalsRow->addWidget(m_figures, 1);
    totalsRow->addWidget(m_balance);

    auto* layout = new QVBoxLayout(half);
    layout->addLayout(rangeRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totalsRow);
    layout->addWidget(buildBookingRows());

    auto* buttons = new QHBoxLayout;
    QPushButton* deleteButton = ui::makeButton(QStringLiteral("删除记录"), half);
    QPushButton* detailReportButton = ui::makeButton(QStringLiteral("明细报表"), half);
    QPushButton* summaryReportButton = ui::makeButton(QStringLiteral("汇总报表"), half);
    QPushButton* exitButton = ui::makeButton(QStringLiteral("退  出"), half);
    for (QPushButton* button : {deleteButton, detailReportButton, summaryReportButton, exitButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // The button, both lists and both dates all run showDetail, so the grid follows each filter
    // change at once.
    const auto detail = [this] { run([this] { showDetail(); }); };
    connect(detailButton, &QPushButton::clicked, this, detail);
    connect(m_period, &QComboBox::currentIndexChanged, this, detail);
    connect(m_direction, &QComboBox::currentIndexChanged, this, detail);
    connect(m_from, &QDateEdit::dateChanged, this, detail);
    connect(m_to, &QDateEdit::dateChanged, this, detail);
    connect(m_model, &ui::SqlPageModel::readFailed, this,
            [this](const QString& message) { messages().error(this, message); });
    connect(deleteButton, &QPushButton::clicked, this, &Tcwf::deleteBooking);
    connect(detailReportButton, &QPushButton::clicked, this, &Tcwf::printDetail);
    connect(summaryReportButton, &QPushButton::clicked, this, &Tcwf::printSummary);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    return half;
}

QWidget* Tcwf::buildBookingRows()
{
    auto* rows = new QWidget(this);
    m_incomeAmount = new ui::NumberField(rows);
    m_source = new ui::PickList(ui::PickList::Keys::BackspaceOnly, rows);
    m_source->addItems(kSources);
    m_incomeNote = new QLineEdit(rows);
    QPushButton* incomeButton = ui::makeButton(QStringLiteral("入账"), rows);

    m_expenditureAmount = new ui::NumberField(rows);
    m_use = new ui::PickList(ui::PickList::Keys::BackspaceOnly, rows);
    m_use->addItems(kUses);
    m_use->setText(QStringLiteral("购买生产资料"));
    m_expenditureNote = new QLineEdit(rows);
    QPushButton* expenditureButton = ui::makeButton(QStringLiteral("出账"), rows);

    // Both rows carry "金额" and "备注" in front; the accessible names tell them apart.
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(ui::captionFor(m_incomeAmount, QStringLiteral("金额"), rows), 0, 0);
    m_incomeAmount->setAccessibleName(QStringLiteral("收入金额"));
    grid->addWidget(m_incomeAmount, 0, 1);
    grid->addWidget(ui::captionFor(m_source, QStringLiteral("来源"), rows), 0, 2);
    grid->addWidget(m_source, 0, 3);
    grid->addWidget(ui::captionFor(m_incomeNote, QStringLiteral("备注"), rows), 0, 4);
    m_incomeNote->setAccessibleName(QStringLiteral("收入备注"));
    grid->addWidget(m_incomeNote, 0, 5);
    grid->addWidget(incomeButton, 0, 6);

    grid->addWidget(ui::captionFor(m_expenditureAmount, QStringLiteral("金额"), rows), 1, 0);
    m_expenditureAmount->setAccessibleName(QStringLiteral("支出金额"));
    grid->addWidget(m_expenditureAmount, 1, 1);
    grid->addWidget(ui::captionFor(m_use, QStringLiteral("用途"), rows), 1, 2);
    grid->addWidget(m_use, 1, 3);
    grid->addWidget(ui::captionFor(m_expenditureNote, QStringLiteral("备注"), rows), 1, 4);
    m_expenditureNote->setAccessibleName(QStringLiteral("支出备注"));
    grid->addWidget(m_expenditureNote, 1, 5);
    grid->addWidget(expenditureButton, 1, 6);
    grid->setColumnStretch(5, 1);

    // Both buttons go through book, the same path that bookIncome and bookExpenditure take.
    connect(incomeButton, &QPushButton::clicked, this, [this] { book(false); });
    connect(expenditureButton, &QPushButton::clicked, this, [this] { book(true); });
    return rows;
}

// Fills the income row as a user would and books it through the button's path. Returns true only
// when the ledger accepted the booking.
bool Tcwf::bookIncome(const QString& amount, const QString& source, const QString& note)
{
    m_incomeAmount->setText(amount);
    m_source->setText(source);
    m_incomeNote->setText(note);
    return book(false);
}

// Like bookIncome, for the expenditure row.
bool Tcwf::bookExpenditure(const QString& amount, const QString& use, const QString& note)
{
    m_expenditureAmount->setText(amount);
    m_use->setText(use);
    m_expenditureNote->setText(note);
    return book(true);
}

// `stored` turns true only after the ledger accepts. A refusal shows its text and leaves every
// field as typed.
bool Tcwf::book(bool expenditure)
{
    bool stored = false;
    run([&] {
        const db::Outcome outcome =
            expenditure ? m_ledger.bookExpenditure(m_expenditureAmount->text(), m_use->text(),
                                                   m_expenditureNote->text())
                        : m_ledger.bookIncome(m_incomeAmount->text(), m_source->text(), m_incomeNote->text());
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        stored = true;
        // The income amount and note are cleared after either kind of booking; the expenditure
        // ones only after an expenditure. Source and use keep their text.
        m_incomeAmount->clear();
        m_incomeNote->clear();
        if (expenditure) {
            m_expenditureAmount->clear();
            m_expenditureNote->clear();
        }
        // A hidden window reads the ledger again when it is next shown.
        if (isVisible())
            refresh();
    });
    return stored;
}

void Tcwf::refresh()
{
    // After a refresh the grid always lists every booking, whatever the filter lists show.
    m_model->setSelection(connection(), m_ledger.allBookings());
    {
        // A new range is no request for the detail view.
        const QSignalBlocker quietFrom(m_from);
        const QSignalBlocker quietTo(m_to);
        // The range is reset to one week: `to` is today and `from` seven days earlier.
        const QDate today = core::Clock::today();
        m_to->setDate(today);
        m_from->setDate(today.addDays(-7));
    }
    m_pie->showSlices(chartHint(), {});
    // The totals read the whole ledger: the page shows first, the figures follow.
    const quint64 view = ++m_view;
    // Placeholders stand in until the read answers.
    showFigures(ui::countingPlaceholder());
    m_balance->setText(ui::countingPlaceholder());
    // The read function gets its own connection and builds a FundsLedger on it; it does not use
    // m_ledger.
    m_totalsRead->request<Totals>(
        connection(), [](db::Connection& own) { return FundsLedger(own).totals(); },
        [this, view](const Totals& totals) {
            if (view == m_view)
                showFigures(figuresLabel(totals));
            showBalance(totals);
        });
}

void Tcwf::showFigures(const QString& figures)
{
    m_figures->setText(figures);
    // A bare "1370.5" means nothing read out alone: the caption goes with it.
    m_figures->setAccessibleName(kFiguresCaption + figures);
}

// balanceLabel picks both the text and the red flag from the balance. The palette is set every
// time, so the colour always matches the latest label.
void Tcwf::showBalance(const Totals& totals)
{
    const BalanceLabel label = balanceLabel(totals.balance());
    m_balance->setText(label.text);
    QPalette colors = m_balance->palette();
    colors.setColor(QPalette::WindowText, label.red ? QColor(Qt::red) : QColor(Qt::black));
    m_balance->setPalette(colors);
}

// Only 时间段 limits by date; 全部, or any other text, means the whole ledger.
Period Tcwf::period() const
{
    return m_period->text() == kRange ? Period::Range : Period::All;
}

// Any text other than 收入 and 支出 gives All.
Direction Tcwf::direction() const
{
    const QString kind = m_direction->text();
    if (kind == kIncome)
        return Direction::Income;
    if (kind == kExpenditure)
        return Direction::Expenditure;
    return Direction::All;
}

// m_view is bumped before the grid reloads, so a totals read still pending from refresh won't
// replace these figures. The detail report's range line and listed sum are updated on every view,
// not only when printing. The view is returned for printDetail.
DetailView Tcwf::showDetail()
{
    DetailView view = m_ledger.detail(period(), direction(), m_from->date(), m_to->date());
    ++m_view;
    m_model->setSelection(connection(), view.rows);
    showFigures(view.figures);
    m_detailReport->setRangeLine(view.rangeLine);
    m_detailReport->setListedSum(view.listedSum);
    m_pie->showSlices(view.chartTitle, view.slices);
    return view;
}

// The summary filters by period and dates only; the direction list plays no part.
SummaryView Tcwf::showSummary()
{
    SummaryView view = m_ledger.summary(period(), m_from->date(), m_to->date());
    m_summaryReport->setSummary(view);
    return view;
}

void Tcwf::deleteBooking()
{
    // Only a row the user chose: the newest booking is never taken by default. A row without a
    // type counts as no row, as it always has.
    const int row = m_grid->currentRow();
    const std::optional<db::PickedRow> picked = m_grid->pickedRow();
    if (!picked || db::readText(m_model->value(row, QStringLiteral("类型"))).isEmpty()) {
        messages().information(this, QStringLiteral("请选择要删除的条目！"));
        return;
    }
    // The check runs before this question, so the user is never asked to confirm deleting nothing.
    // Cancel leaves the ledger untouched.
    if (!messages().askOkCancel(this, QStringLiteral("确定删除吗？")))
        return;
    run([&] {
        // A refusal is shown against the grid, and the grid stays as it was. A removal reloads the
        // whole window through refresh, which also resets the range to the last week.
        if (const db::Outcome outcome = m_ledger.remove(*picked); !outcome.accepted()) {
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        refresh();
    });
}

// showDetail runs again, so the report binds exactly the rows the grid now lists. The title is set
// on each print.
void Tcwf::printDetail()
{
    run([this] {
        const DetailView view = showDetail();
        m_detailReport->setTitle(QStringLiteral("资金明细汇总报表"));
        m_detailReport->bind(connection(), view.rows);
        m_detailReport->preview(this);
    });
}

// The summary is read fresh and handed to the report before the preview opens.
void Tcwf::printSummary()
{
    run([this] {
        showSummary();
        m_summaryReport->preview(this);
    });
}

} // namespace cropdesk::finance
