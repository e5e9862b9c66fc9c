/*
 * Receives products into stock on three tabs: plantings not yet received, received lots with their
 * stock, and the history of totals. In the primary mode, choosing a planting row fills the
 * read-only fields and keeps that row as m_planting. openForProcessing switches to the processed
 * mode and fills the fields from a lot kept as m_sourceLot. The mode lives in m_type's text, and
 * setMode and tabChanged decide whether receiving and removing are enabled. receive and removeLot
 * hand their work to m_stock; when it goes through, they reload the tabs and the lot count is read
 * separately into the status line.
 */
#include "stock/screens/tcprkf.h"

#include "core/clock.h"
#include "db/chineseforms.h"
#include "db/values.h"
#include "ui/backgroundread.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cropdesk::stock {

namespace {

// Each caption names both its tab and the grid that makeTabs makes for it.
const QString kPlantingsTab = QStringLiteral("未入库产品情况");
const QString kLotsTab = QStringLiteral("实际入库明细及库存");
const QString kTotalsTab = QStringLiteral("历史总入库信息");
// These indexes match the order of the addTab calls in makeTabs.
enum Tab
{
    PlantingsTab = 0,
    LotsTab = 1,
    TotalsTab = 2
};

const QString kPlantedAtCaption = QStringLiteral("种植日期：");
const QString kUnitCaption = QStringLiteral("种植单位：");
const QString kOriginCaption = QStringLiteral("产地：");

// For fields that are filled from the chosen planting or lot rather than typed.
QLineEdit* readOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

// An invalid moment gives empty text, so the label shows only its caption.
QString plantingTime(const QDateTime& moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

} // namespace

Tcprkf::Tcprkf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("产品入库(产品采收/出圃)"), parent), m_stock(connection())
{
    setObjectName(QStringLiteral("Tcprkf"));

    // Made in the order the keyboard walks them, top to bottom.
    QWidget* queries = makeQueryGroup();
    QWidget* tabs = makeTabs();
    QWidget* entry = makeEntry();
    // The status line says what it counts; a screen reader reads it as it stands.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    // m_statusRead later fills m_status from a query on its own connection, after showLots has
    // filled the grid.
    m_statusRead = makeBackgroundRead();
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(queries);
    layout->addWidget(tabs, 1);
    layout->addWidget(entry);
    layout->addLayout(bottom);
    // setMode and tabChanged touch m_type, m_processedName, m_tabs and both entry buttons, so they
    // run only after makeTabs and makeEntry have built them.
    setMode(ProductStock::kPrimary);
    tabChanged(PlantingsTab);

    // Connected last, once every widget the handlers touch exists.
    connect(m_plantingGrid, &ui::DataGrid::rowChosen, this, &Tcprkf::plantingChosen);
    connect(m_lotGrid, &ui::DataGrid::rowChosen, this, &Tcprkf::lotChosen);
    connect(m_number, &ui::PickList::entered, this, &Tcprkf::receiptEntered);
    connect(m_tabs, &QTabWidget::currentChanged, this, &Tcprkf::tabChanged);
    connect(m_receive, &QPushButton::clicked, this, &Tcprkf::receive);
    connect(m_remove, &QPushButton::clicked, this, &Tcprkf::removeLot);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* Tcprkf::makeQueryGroup()
{
    auto* group = new QGroupBox(QStringLiteral("入库查询统计"), this);
    m_from = ui::makeDatePicker(group);
    m_to = ui::makeDatePicker(group);
    m_byType = new QCheckBox(QStringLiteral("按产品类型"), group);
    m_byDate = new QCheckBox(QStringLiteral("按入库时间"), group);
    auto* run = ui::makeButton(QStringLiteral("查询/统计"), group);
    auto* slip = ui::makeButton(QStringLiteral("打印入库单"), group);
    auto* stock = ui::makeButton(QStringLiteral("库存报表"), group);
    ui::nameControlsByText(group);

    auto* row = new QHBoxLayout(group);
    row->addWidget(ui::captionFor(m_from, QStringLiteral("开始时间"), group));
    row->addWidget(m_from);
    row->addWidget(ui::captionFor(m_to, QStringLiteral("结束时间"), group));
    row->addWidget(m_to);
    row->addWidget(m_byType);
    row->addWidget(m_byDate);
    row->addStretch();
    row->addWidget(run);
    row->addWidget(slip);
    row->addWidget(stock);

    connect(run, &QPushButton::clicked, this, &Tcprkf::query);
    connect(slip, &QPushButton::clicked, this, &Tcprkf::printReceipt);
    connect(stock, &QPushButton::clicked, this, &Tcprkf::printStock);
    return group;
}

QWidget* Tcprkf::makeTabs()
{
    m_tabs = new QTabWidget(this);
    m_plantings = new ui::SqlPageModel(this);
    // The titles include the names that plantingChosen reads cells by, such as 所属单位, 数量 and 种植时间.
    m_plantings->setTitles(
        {QStringLiteral("土地编号"), QStringLiteral("所属单位"), QStringLiteral("土地面积"),
         QStringLiteral("类型"), QStringLiteral("名称"), QStringLiteral("规格"), QStringLiteral("数量"),
         QStringLiteral("单位"), QStringLiteral("金额"), QStringLiteral("种植时间"),
         QStringLiteral("预计采收时间"), QStringLiteral("调查时间"), QStringLiteral("备注")});
    m_plantingGrid = ui::makeSortingGrid(m_plantings, kPlantingsTab, m_tabs);
    m_plantingGrid->setMinimumSize(900, 200);
    m_lots = new ui::SqlPageModel(this);
    m_lotGrid = ui::makeSortingGrid(m_lots, kLotsTab, m_tabs);
    m_totals = new ui::SqlPageModel(this);
    m_totalsGrid = ui::makeSortingGrid(m_totals, kTotalsTab, m_tabs);
    m_tabs->addTab(m_plantingGrid, kPlantingsTab);
    m_tabs->addTab(m_lotGrid, kLotsTab);
    m_tabs->addTab(m_totalsGrid, kTotalsTab);
    return m_tabs;
}

QWidget* Tcprkf::makeEntry()
{
    auto* group = new QGroupBox(this);
    m_number = new ui::PickList(ui::PickList::Keys::None, group);
    // The placeholder for a new receipt; receiptEntered puts it back first whenever the list is
    // refilled.
    m_number->addItem(ProductStock::kNewReceipt);
    m_number->setMinimumContentsLength(16);
    m_number->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_unit = readOnlyField(group);
    m_plot = readOnlyField(group);
    m_name = readOnlyField(group);
    m_type = readOnlyField(group);
    m_processedName = new QLineEdit(group);
    m_expires = ui::makeDatePicker(group);
    m_spec = new QLineEdit(group);
    m_grade = new QLineEdit(group);
    m_productUnit = new QLineEdit(group);
    m_productUnit->setToolTip(QStringLiteral("请统一同一产品单位，以便方便汇总！"));
    // The harvested quantity is the one surveyed for the planting.
    m_quantity = new ui::NumberField(group);
    m_quantity->setReadOnly(true);
    m_receivedOn = new ui::DateTextField(group);
    m_handledBy = new QLineEdit(group);
    m_note = new QPlainTextEdit(group);
    m_note->setTabChangesFocus(true);
    // Tab moves focus out of the note instead of typing a tab, and the box is three lines of its
    // font high.
    m_note->setFixedHeight(m_note->fontMetrics().height() * 3);
    auto* reminder = new QLabel(QStringLiteral("请在入库前在“规格和产量变化登记”中输入准确的产量！"), group);
    reminder->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Each label shows its caption and value in one text, so a screen reader hears both.
    m_plantedAtLabel = new QLabel(kPlantedAtCaption, group);
    m_unitLabel = new QLabel(kUnitCaption, group);
    m_originLabel = new QLabel(kOriginCaption, group);
    for (QLabel* label : {m_plantedAtLabel, m_unitLabel, m_originLabel})
        label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    m_receive = ui::makeButton(QStringLiteral("入库"), group);
    m_remove = ui::makeButton(QStringLiteral("删除"), group);
    m_remove->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    auto* grid = new QGridLayout(group);
    ui::placeCaptioned(grid, m_number, QStringLiteral("入库单号："), 0, 0);
    ui::placeCaptioned(grid, m_unit, QStringLiteral("种植单位："), 0, 1);
    ui::placeCaptioned(grid, m_plot, QStringLiteral("收获土地："), 0, 2);
    ui::placeCaptioned(grid, m_name, QStringLiteral("产品名称："), 0, 3);
    ui::placeCaptioned(grid, m_type, QStringLiteral("产品类型："), 1, 0);
    ui::placeCaptioned(grid, m_processedName, QStringLiteral("深加工后名称："), 1, 1);
    ui::placeCaptioned(grid, m_expires, QStringLiteral("保质期至："), 1, 2);
    ui::placeCaptioned(grid, m_spec, QStringLiteral("产品规格："), 2, 0);
    ui::placeCaptioned(grid, m_grade, QStringLiteral("产品等级："), 2, 1);
    ui::placeCaptioned(grid, m_productUnit, QStringLiteral("产品单位："), 2, 2);
    ui::placeCaptioned(grid, m_quantity, QStringLiteral("产品数量："), 2, 3);
    ui::placeCaptioned(grid, m_receivedOn, QStringLiteral("入库日期："), 3, 0);
    ui::placeCaptioned(grid, m_handledBy, QStringLiteral("经办人："), 3, 1);
    ui::placeCaptioned(grid, m_note, QStringLiteral("备注："), 4, 0, 5);
    auto* labels = new QHBoxLayout;
    labels->addWidget(m_plantedAtLabel);
    labels->addWidget(m_unitLabel);
    labels->addWidget(m_originLabel);
    labels->addStretch();
    grid->addLayout(labels, 5, 0, 1, 6);
    grid->addWidget(reminder, 6, 0, 1, 6);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_receive);
    buttons->addWidget(m_remove);
    grid->addLayout(buttons, 4, 6, 3, 2);
    return group;
}

void Tcprkf::openForHarvest()
{
    // The received-on field starts at today in the short date form and stays editable text.
    m_receivedOn->setText(db::shortDate(core::Clock::today()));
    setMode(ProductStock::kPrimary);
    show();
    raise();
    activateWindow();
}

// Returns false, leaving the screen as it was, when run returns false or the lot no longer exists.
bool Tcprkf::openForProcessing(qint64 lotKey)
{
    std::optional<ProductLot> lot;
    if (!run([&] { lot = m_stock.lot(lotKey); }))
        return false;
    if (!lot) {
        messages().information(this, ProductStock::kLotGone);
        return false;
    }
    // setMode comes first because it clears the processed name; the source lot is set after it.
    setMode(ProductStock::kProcessed);
    // Processed only while the lot still reads as these fields show it.
    m_sourceLot = lot->asRead;
    m_name->setText(lot->name);
    m_plot->setText(lot->plot);
    m_spec->setText(lot->spec);
    m_grade->setText(lot->grade);
    m_productUnit->setText(lot->unit);
    m_quantity->setText(db::formatNumber(lot->quantity));
    m_receivedOn->setText(lot->receivedOn.isValid() ? db::shortDate(lot->receivedOn) : QString());
    m_handledBy->setText(lot->handledBy);
    m_unit->setText(lot->plantingUnit);
    // The note starts as a description of the source: planting unit, plot, name and the original
    // quantity.
    m_note->setPlainText(lot->plantingUnit + lot->plot + QStringLiteral("号地之") + lot->name +
                         QStringLiteral("深加工产品，原数量：") + db::formatNumber(lot->quantity));
    // The processed product comes from this lot's planting, whatever planting row was clicked.
    setSourceLabels(plantingTime(lot->plantedAt), lot->plantingUnit, lot->origin);
    // setCurrentIndex emits no change when LotsTab is already current, so tabChanged is called
    // directly to set the buttons either way.
    m_tabs->setCurrentIndex(LotsTab);
    tabChanged(LotsTab);
    show();
    raise();
    activateWindow();
    return true;
}

// The mode is read back from m_type's text, which setMode writes.
bool Tcprkf::processing() const
{
    return m_type->text() == ProductStock::kProcessed;
}

void Tcprkf::setMode(const QString& type)
{
    m_type->setText(type);
    const bool processed = type == ProductStock::kProcessed;
    // The processed name is cleared on every switch and can be typed only in the processed mode.
    // Leaving that mode drops the source lot, so a later receive uses the planting.
    m_processedName->clear();
    m_processedName->setEnabled(processed);
    if (!processed)
        m_sourceLot = {};
    // Re-applied so the receive button follows the mode: while processing, it stays enabled on
    // every tab.
    tabChanged(m_tabs->currentIndex());
}

void Tcprkf::setSourceLabels(const QString& plantedAt, const QString& unit, const QString& origin)
{
    m_plantedAtLabel->setText(kPlantedAtCaption + plantedAt);
    m_unitLabel->setText(kUnitCaption + unit);
    m_originLabel->setText(kOriginCaption + origin);
}

void Tcprkf::refresh()
{
    // The query range defaults to the last seven days through today, and the expiry date to today.
    const QDate today = core::Clock::today();
    m_to->setDate(today);
    m_expires->setDate(today);
    m_from->setDate(today.addDays(-7));
    run([this] {
        showPlantings();
        showTotals();
    });
    // query wraps its own work in run, so it is called outside the block above.
    query();
}

void Tcprkf::showPlantings()
{
    m_plantings->setSelection(connection(), m_stock.plantings());
}

void Tcprkf::showTotals()
{
    m_totals->setSelection(connection(), m_stock.totals());
}

void Tcprkf::showLots(const ProductQuery& filter, int row)
{
    // Kept so that removeLot can show the same query again after removing a lot.
    m_shown = filter;
    m_lots->setSelection(connection(), m_stock.lots(filter));
    m_lotGrid->standOnRow(row);
    // The count reads every lot the query takes in: the lots show first, the count follows.
    m_statusRead->requestText(m_status, connection(),
                              [filter](db::Connection& own) { return ProductStock(own).statusLine(filter); });
}

void Tcprkf::query()
{
    run([this] {
        // The filter takes the two check boxes, the current product type and the date range, in
        // ProductQuery's order.
        showLots(
            {m_byType->isChecked(), m_byDate->isChecked(), m_type->text(), m_from->date(), m_to->date()});
    });
}

void Tcprkf::plantingChosen(int row)
{
    // A product being processed keeps its source lot; plantings are received in the primary mode.
    if (row < 0 || row >= m_plantings->rowCount() || processing())
        return;
    run([this, row] {
        auto text = [this, row](const QString& column) {
            return db::readText(m_plantings->value(row, column));
        };
        // Received only while the row still reads as these fields show it.
        m_planting = m_plantings->pickedRow(row);
        const QString unit = text(QStringLiteral("所属单位"));
        m_unit->setText(unit);
        m_plot->setText(text(QStringLiteral("土地编号")));
        m_name->setText(text(QStringLiteral("名称")));
        m_spec->setText(text(QStringLiteral("规格")));
        m_productUnit->setText(text(QStringLiteral("单位")));
        const QVariant quantity = m_plantings->value(row, QStringLiteral("数量"));
        // A NULL quantity leaves the field empty rather than showing 0.
        m_quantity->setText(quantity.isNull() ? QString() : db::formatNumber(quantity.toDouble()));
        // The origin is looked up from the planting unit through m_stock.
        setSourceLabels(plantingTime(db::readDateTime(m_plantings->value(row, QStringLiteral("种植时间")))),
                        unit, m_stock.origin(unit));
    });
}

void Tcprkf::lotChosen(int row)
{
    if (row < 0 || row >= m_lots->rowCount())
        return;
    const QString number = db::readText(m_lots->value(row, QStringLiteral("入库单号")));
    // findText gives -1 when the number is not in the list, which leaves no receipt number chosen.
    // The list holds only the placeholder until receiptEntered refills it.
    m_number->setCurrentIndex(m_number->findText(number));
}

void Tcprkf::receiptEntered()
{
    run([this] {
        // Entering the control rereads the receipt numbers and returns to the new-receipt
        // placeholder.
        m_number->refill(QStringList{ProductStock::kNewReceipt} + m_stock.receiptNumbers());
        m_number->setCurrentIndex(0);
    });
}

void Tcprkf::tabChanged(int index)
{
    // Removing works only on the lots tab. Receiving works on the plantings tab or, while
    // processing, on any tab.
    m_remove->setEnabled(index == LotsTab);
    m_receive->setEnabled(index == PlantingsTab || processing());
    // The totals are reread whenever their tab is shown.
    if (index == TotalsTab)
        run([this] { showTotals(); });
}

void Tcprkf::receive()
{
    run([this] {
        ProductReceipt receipt;
        receipt.receiptNumber = m_number->text();
        receipt.productType = m_type->text();
        // The processed mode takes its source from the lot; the primary mode takes it from the
        // planting row chosen last.
        receipt.source = processing() ? m_sourceLot : m_planting;
        receipt.processedName = m_processedName->text();
        receipt.spec = m_spec->text();
        receipt.grade = m_grade->text();
        receipt.unit = m_productUnit->text();
        // Typed in the short form or as yyyy-MM-dd; anything else is no date, which receiving refuses.
        receipt.receivedOn = db::readTypedDate(m_receivedOn->text());
        receipt.expiresOn = m_expires->date();
        receipt.handledBy = m_handledBy->text();
        receipt.note = m_note->toPlainText();
        // The result's outcome carries the refusal text when nothing was received.
        const ProductReceiveResult result = m_stock.receive(receipt);
        if (!result.received()) {
            // A refusal is shown against the grid the source came from, and nothing is cleared.
            showRefusal(result.outcome.refusal, processing() ? m_lotGrid : m_plantingGrid);
            return;
        }
        showPlantings();
        showTotals();
        // The number, mode, processed name, dates and planting fields stay; the rest is cleared
        // for the next receipt.
        for (QLineEdit* field :
             {m_spec, m_grade, m_productUnit, static_cast<QLineEdit*>(m_quantity), m_handledBy})
            field->clear();
        m_note->clear();
        // The lots show again under a default-constructed query, which also becomes m_shown.
        showLots({});
    });
}

void Tcprkf::removeLot()
{
    run([this] {
        if (m_lots->rowCount() == 0) {
            messages().information(this, ProductStock::kNoRecord);
            return;
        }
        const std::optional<db::PickedRow> picked = m_lotGrid->pickedRow();
        if (!picked) {
            messages().information(this, ProductStock::kNoRecord);
            return;
        }
        // The row is noted before the questions so the grid can stand on the same position after
        // the reload.
        const int row = m_lotGrid->currentRow();
        if (!messages().askOkCancel(this, ProductStock::kRemoveQuestion, ProductStock::kRemoveTitle))
            return;
        // A lot with a processed name asks a second time before it is removed.
        if (!db::readText(m_lots->value(row, QStringLiteral("加工后名称"))).isEmpty() &&
            !messages().askOkCancel(this, ProductStock::kRemoveProcessedQuestion, ProductStock::kRemoveTitle))
            return;
        const ProductRemoveResult result = m_stock.removeLot(*picked);
        if (!result.removed()) {
            // A changed lot is shown as it reads now, still chosen.
            showRefusal(result.outcome.refusal, m_lotGrid);
            if (result.outcome.refusal == db::rowChangedText())
                return;
        }
        // Other refusals, like success, reload the totals and then the lots under the query last
        // shown.
        showTotals();
        showLots(m_shown, row);
    });
}

void Tcprkf::printReceipt()
{
    run([this] {
        // The number is trimmed, so one made only of spaces counts as none; the new-receipt
        // placeholder has no slip.
        const QString number = m_number->text().trimmed();
        if (number.isEmpty() || number == ProductStock::kNewReceipt) {
            messages().information(this, ProductStock::kNoReceiptNumber);
            return;
        }
        // The slip is bound to this receipt number's rows on the screen's connection and then
        // previewed.
        m_slip.bind(connection(), m_stock.receiptSlip(number));
        // The current user is printed as the maker.
        m_slip.setMaker(context().session.CurrentUser);
        m_slip.preview(this);
    });
}

void Tcprkf::printStock()
{
    run([this] {
        m_stockReport.bind(connection(), m_stock.stockReport());
        // The current user is printed as the tabulator of the stock report.
        m_stockReport.setTabulator(context().session.CurrentUser);
        m_stockReport.preview(this);
    });
}

} // namespace cropdesk::stock
