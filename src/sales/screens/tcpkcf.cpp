/*
 * Builds and drives the sales screen: two query boxes over a tab of three grids (stock lots, sales
 * lines, damages), an entry tab whose visible pages follow the grid tab, and a status line with
 * the action buttons. Choosing a lot row stores it in m_lot and fills the sale fields; sell,
 * registerDamage and handOver then act on that remembered lot. Choosing a sales line sets m_sale,
 * the QR picture and the open amount, which collect and printQrCode act on. All database work goes
 * through m_sales and m_stock inside run; after a change the screen re-queries its grids, and
 * counts reach the status line through a background read on another connection.
 */
#include "sales/screens/tcpkcf.h"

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
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cropdesk::sales {

namespace {

// Captions of the grid tabs and entry pages; each grid tab caption is given both to
// makeSortingGrid and to addTab.
const QString kStockTab = QStringLiteral("产品库存");
const QString kSalesTab = QStringLiteral("销售记录");
const QString kDamagesTab = QStringLiteral("破损登记表");
const QString kSaleEntry = QStringLiteral("销售");
const QString kPaymentEntry = QStringLiteral("再次结款 / 打印产品二维码");
const QString kDamageEntry = QStringLiteral("破损登记");
// Positions of the grid tabs, in the order makeGrids adds them; tabChanged and the two query
// methods rely on these numbers matching that order.
enum GridTab
{
    StockTab = 0,
    SalesTab = 1,
    DamagesTab = 2
};

// Name, spec and grade come only from the chosen lot, so their fields cannot be typed in.
QLineEdit* readOnlyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    return field;
}

// The default printer picker: true only when the print dialog is accepted. setPrinterPicker can
// replace it.
bool askPrinter(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// m_sales and m_stock work on the screen's own connection; the default printer picker shows the
// print dialog over this window.
Tcpkcf::Tcpkcf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("产品出库（销售）"), parent), m_sales(connection()),
      m_stock(connection()), m_pickPrinter([this](QPrinter& printer) { return askPrinter(this, printer); })
{
    setObjectName(QStringLiteral("Tcpkcf"));
    // A white picture of the version-10 size stands in the QR view until a sales line is chosen,
    // so the payment page has its final size from the start.
    m_qrPicture = QImage(kQrSide, kQrSide, QImage::Format_RGB32);
    m_qrPicture.fill(Qt::white);

    auto* queries = new QHBoxLayout;
    queries->addWidget(makeStockQuery());
    queries->addWidget(makeSalesQuery(), 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    // The background reader behind the status line; showStatus drops any read still pending before
    // writing its own text.
    m_statusRead = makeBackgroundRead();
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_sellButton = ui::makeButton(QStringLiteral("销售"), this);
    m_sellButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_removeButton = ui::makeButton(QStringLiteral("删除销售记录"), this);
    // The remove button starts disabled; eventFilter enables it when the pointer enters the sales
    // grid and disables it on the lot grid.
    m_removeButton->setEnabled(false);
    auto* process = ui::makeButton(QStringLiteral("初级产品出库并深加工后入库"), this);
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    for (QPushButton* button : {m_sellButton, m_removeButton, process, quit})
        bottom->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(queries);
    // The grids take the stretch, so extra height goes to them rather than to the query boxes or
    // the entry tab.
    layout->addWidget(makeGrids(), 1);
    layout->addWidget(makeEntry());
    layout->addLayout(bottom);

    connect(m_sellButton, &QPushButton::clicked, this, &Tcpkcf::sell);
    connect(m_removeButton, &QPushButton::clicked, this, &Tcpkcf::removeLine);
    connect(process, &QPushButton::clicked, this, &Tcpkcf::handOver);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // A chosen lot row fills the sale fields; a chosen sales line loads its QR code and open
    // amount.
    connect(m_lotGrid, &ui::DataGrid::rowChosen, this, &Tcpkcf::lotChosen);
    connect(m_saleGrid, &ui::DataGrid::rowChosen, this, &Tcpkcf::saleChosen);
    // Enter on the current row chooses it as a click does, for work by keyboard alone.
    connect(m_lotGrid, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { lotChosen(index.row()); });
    connect(m_saleGrid, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { saleChosen(index.row()); });
    connect(m_grids, &QTabWidget::currentChanged, this, &Tcpkcf::tabChanged);
    // Run once by hand so the entry pages and buttons match the first tab; currentChanged is
    // emitted only on later changes.
    tabChanged(m_grids->currentIndex());
    // Each pick list is refilled every time it is entered, so its choices include data added since
    // it was last opened.
    connect(m_stockName, &ui::PickList::entered, this,
            [this] { run([this] { m_stockName->refill(m_sales.lotNames()); }); });
    connect(m_stockPlot, &ui::PickList::entered, this,
            [this] { run([this] { m_stockPlot->refill(m_sales.lotPlots()); }); });
    connect(m_soldName, &ui::PickList::entered, this,
            [this] { run([this] { m_soldName->refill(m_sales.soldNames()); }); });
    connect(m_customer, &ui::PickList::entered, this,
            [this] { run([this] { m_customer->refill(m_sales.customerNames()); }); });
    connect(m_slipNumber, &ui::PickList::entered, this, [this] {
        run([this] {
            // The new-slip entry always comes first and is selected, so entering the slip list
            // defaults to starting a new slip.
            m_slipNumber->refill(QStringList{Sales::kNewSlip} + m_sales.slipNumbers());
            m_slipNumber->setCurrentIndex(0);
        });
    });
}

QWidget* Tcpkcf::makeStockQuery()
{
    auto* group = new QGroupBox(QStringLiteral("库存查询统计"), this);
    m_stockName = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_stockName->setMinimumContentsLength(10);
    m_stockPlot = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_stockPlot->setMinimumContentsLength(10);
    auto* expiring = ui::makeButton(QStringLiteral("查询近一个月保质期将至产品"), group);
    auto* query = ui::makeButton(QStringLiteral("查询/统计"), group);
    auto* report = ui::makeButton(QStringLiteral("库存报表"), group);

    auto* grid = new QGridLayout(group);
    ui::placeCaptioned(grid, m_stockName, QStringLiteral("产品名称"), 0, 0);
    ui::placeCaptioned(grid, m_stockPlot, QStringLiteral("收获自土地"), 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(expiring);
    buttons->addWidget(query);
    buttons->addWidget(report);
    // The button row sits below the two captioned pickers and spans grid columns 0 to 3.
    grid->addLayout(buttons, 1, 0, 1, 4);

    connect(expiring, &QPushButton::clicked, this, &Tcpkcf::queryExpiring);
    connect(query, &QPushButton::clicked, this, &Tcpkcf::queryStock);
    connect(report, &QPushButton::clicked, this, &Tcpkcf::printStock);
    return group;
}

QWidget* Tcpkcf::makeSalesQuery()
{
    auto* group = new QGroupBox(QStringLiteral("销售查询统计"), this);
    m_from = ui::makeDatePicker(group);
    m_to = ui::makeDatePicker(group);
    m_soldName = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_soldName->setMinimumContentsLength(10);
    m_byName = new QCheckBox(QStringLiteral("按名称"), group);
    m_byDate = new QCheckBox(QStringLiteral("按销售时间"), group);
    auto* query = ui::makeButton(QStringLiteral("查询/统计"), group);
    auto* report = ui::makeButton(QStringLiteral("销售报表"), group);
    report->setToolTip(QStringLiteral("请选择报表截止时间！"));
    // The tooltip is mirrored as the accessible description so screen readers give the same hint.
    report->setAccessibleDescription(report->toolTip());

    auto* grid = new QGridLayout(group);
    ui::placeCaptioned(grid, m_from, QStringLiteral("开始时间"), 0, 0);
    ui::placeCaptioned(grid, m_to, QStringLiteral("结束时间"), 0, 1);
    ui::placeCaptioned(grid, m_soldName, QStringLiteral("产品名称"), 1, 0);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_byName);
    checks->addWidget(m_byDate);
    checks->addStretch();
    checks->addWidget(query);
    checks->addWidget(report);
    grid->addLayout(checks, 1, 2, 1, 2);

    connect(query, &QPushButton::clicked, this, &Tcpkcf::querySales);
    connect(report, &QPushButton::clicked, this, &Tcpkcf::printSales);
    return group;
}

// Each of the three grids gets its own page model; the lot grid has a minimum size and the others
// size with it in the tab.
QWidget* Tcpkcf::makeGrids()
{
    m_grids = new QTabWidget(this);
    m_lots = new ui::SqlPageModel(this);
    m_salesModel = new ui::SqlPageModel(this);
    m_damages = new ui::SqlPageModel(this);
    m_lotGrid = ui::makeSortingGrid(m_lots, kStockTab, m_grids);
    m_lotGrid->setMinimumSize(900, 190);
    m_saleGrid = ui::makeSortingGrid(m_salesModel, kSalesTab, m_grids);
    m_damageGrid = ui::makeSortingGrid(m_damages, kDamagesTab, m_grids);
    // Pointing at a grid tells whether "删除销售记录" would act on a sales line.
    m_lotGrid->viewport()->installEventFilter(this);
    m_saleGrid->viewport()->installEventFilter(this);
    m_grids->addTab(m_lotGrid, kStockTab);
    m_grids->addTab(m_saleGrid, kSalesTab);
    m_grids->addTab(m_damageGrid, kDamagesTab);
    return m_grids;
}

QWidget* Tcpkcf::makeEntry()
{
    m_entry = new QTabWidget(this);
    // Retaining size when hidden keeps the entry tab's space in the layout, so hiding it on the
    // damages tab does not make the grids jump taller.
    QSizePolicy keep = m_entry->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_entry->setSizePolicy(keep);
    m_salePage = makeSalePage();
    m_paymentPage = makePaymentPage();
    m_damagePage = makeDamagePage();
    m_entry->addTab(m_salePage, kSaleEntry);
    m_entry->addTab(m_paymentPage, kPaymentEntry);
    m_entry->addTab(m_damagePage, kDamageEntry);
    return m_entry;
}

QWidget* Tcpkcf::makeSalePage()
{
    auto* page = new QWidget(m_entry);
    page->setObjectName(QStringLiteral("saleEntry"));
    m_slipNumber = new ui::PickList(ui::PickList::Keys::BackspaceOnly, page);
    // The new-slip entry is present before the list is first entered and refilled.
    m_slipNumber->addItem(Sales::kNewSlip);
    m_slipNumber->setMinimumContentsLength(16);
    m_name = readOnlyField(page);
    m_spec = readOnlyField(page);
    m_grade = readOnlyField(page);
    // The unit comes from the lot but stays editable, unlike name, spec and grade.
    m_unit = new QLineEdit(page);
    m_price = new ui::NumberField(page);
    m_quantity = new ui::NumberField(page);
    m_soldOn = new ui::DateTextField(page);
    m_handledBy = new QLineEdit(page);
    m_customer = new ui::PickList(ui::PickList::Keys::BackspaceOnly, page);
    m_customer->setMinimumContentsLength(10);
    m_settlement = new ui::PickList(ui::PickList::Keys::BackspaceOnly, page);
    m_settlement->addItems(Sales::kSettlementItems);
    m_paid = new ui::NumberField(page);
    auto* print = ui::makeButton(QStringLiteral("打印销售/出库单"), page);
    // Leaving the price or quantity field reaches eventFilter, which calls amountLeft to show the
    // sale total.
    for (QWidget* field : {static_cast<QWidget*>(m_price), static_cast<QWidget*>(m_quantity)})
        field->installEventFilter(this);

    auto* grid = new QGridLayout(page);
    ui::placeCaptioned(grid, m_slipNumber, QStringLiteral("出库单"), 0, 0);
    ui::placeCaptioned(grid, m_name, QStringLiteral("产品名称"), 0, 1);
    ui::placeCaptioned(grid, m_spec, QStringLiteral("产品规格"), 0, 2);
    ui::placeCaptioned(grid, m_grade, QStringLiteral("产品等级"), 0, 3);
    ui::placeCaptioned(grid, m_unit, QStringLiteral("产品单位"), 1, 0);
    ui::placeCaptioned(grid, m_price, QStringLiteral("产品单价"), 1, 1);
    ui::placeCaptioned(grid, m_quantity, QStringLiteral("产品数量"), 1, 2);
    ui::placeCaptioned(grid, m_soldOn, QStringLiteral("销售日期"), 1, 3);
    ui::placeCaptioned(grid, m_handledBy, QStringLiteral("经办人"), 2, 0);
    ui::placeCaptioned(grid, m_customer, QStringLiteral("购买人"), 2, 1);
    ui::placeCaptioned(grid, m_settlement, QStringLiteral("结款情况"), 2, 2);
    ui::placeCaptioned(grid, m_paid, QStringLiteral("结款金额"), 2, 3);
    // The caption of the paid field is read from grid cell (2, 6), where this code expects
    // placeCaptioned to have put it; qobject_cast gives null if the cell holds no label, which
    // settlementChanged checks.
    m_paidCaption = qobject_cast<QLabel*>(grid->itemAtPosition(2, 6)->widget());
    grid->addWidget(print, 3, 7);
    // Sets the paid field's visibility for the first settlement item by hand, since the signal is
    // connected only afterwards.
    settlementChanged(0);

    connect(m_settlement, &QComboBox::currentIndexChanged, this, &Tcpkcf::settlementChanged);
    connect(print, &QPushButton::clicked, this, &Tcpkcf::printSlip);
    return page;
}

QWidget* Tcpkcf::makePaymentPage()
{
    auto* page = new QWidget(m_entry);
    page->setObjectName(QStringLiteral("paymentEntry"));
    m_payment = new ui::NumberField(page);
    // Payment and its button stay disabled until showOpenAmount finds an open amount on the chosen
    // line.
    m_payment->setEnabled(false);
    m_openNote = new QLabel(page);
    m_openNote->setObjectName(QStringLiteral("openNote"));
    m_openNote->setStyleSheet(QStringLiteral("color: red;"));
    m_openAmount = new QLabel(page);
    m_openAmount->setObjectName(QStringLiteral("openAmount"));
    m_openAmount->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    m_openYuan = new QLabel(QStringLiteral("元"), page);
    m_collectButton = ui::makeButton(QStringLiteral("确认结款"), page);
    m_collectButton->setEnabled(false);
    auto* printQr = ui::makeButton(QStringLiteral("打印已售产品二维码"), page);
    m_qrView = new QLabel(page);
    // Starts at the version-10 size; saleChosen resizes the view to each picture it makes.
    m_qrView->setFixedSize(kQrSide, kQrSide);
    m_qrView->setPixmap(QPixmap::fromImage(m_qrPicture));
    m_qrView->setAccessibleName(QStringLiteral("已售产品二维码"));

    auto* grid = new QGridLayout(page);
    ui::placeCaptioned(grid, m_payment, QStringLiteral("结款金额"), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("元"), page), 0, 2);
    grid->addWidget(m_openNote, 1, 0);
    grid->addWidget(m_openAmount, 1, 1);
    grid->addWidget(m_openYuan, 1, 2);
    grid->addWidget(m_collectButton, 2, 0);
    grid->addWidget(printQr, 2, 1);
    // The QR view spans all three rows at the right of the payment page.
    grid->addWidget(m_qrView, 0, 3, 3, 1);

    connect(m_collectButton, &QPushButton::clicked, this, &Tcpkcf::collect);
    connect(printQr, &QPushButton::clicked, this, &Tcpkcf::printQrCode);
    return page;
}

QWidget* Tcpkcf::makeDamagePage()
{
    auto* page = new QWidget(m_entry);
    page->setObjectName(QStringLiteral("damageEntry"));
    auto* note = new QLabel(QStringLiteral("选择一条存在破损情况的库存信息后进行破损登记！"), page);
    note->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_damaged = new QLineEdit(page);
    // Only digits are accepted, and an empty field is allowed; the damage check in Sales decides
    // what an empty count means.
    m_damaged->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_damaged));
    m_damageNote = new QLineEdit(page);
    auto* record = ui::makeButton(QStringLiteral("登  记"), page);
    record->setToolTip(QStringLiteral("登记后系统自动从选择的库存信息中减去库存量！"));
    record->setAccessibleDescription(record->toolTip());

    auto* grid = new QGridLayout(page);
    grid->addWidget(note, 0, 0, 1, 5);
    ui::placeCaptioned(grid, m_damaged, QStringLiteral("破损数量"), 1, 0);
    ui::placeCaptioned(grid, m_damageNote, QStringLiteral("情况说明"), 1, 1);
    grid->addWidget(record, 1, 4);
    connect(record, &QPushButton::clicked, this, &Tcpkcf::registerDamage);
    return page;
}

void Tcpkcf::refresh()
{
    const QDate today = core::Clock::today();
    // The sales range opens on the last seven days, today included.
    m_from->setDate(today.addDays(-7));
    m_to->setDate(today);
    m_soldOn->setText(db::shortDate(today));
    // The lot choice and typed sale are forgotten, and the status line is cleared before the
    // queries write their counts.
    clearSaleFields();
    showStatus({});
    // The sales query, then the stock query, whose tab and count line the window opens on.
    showSales();
    queryStock();
    showDamages();
}

bool Tcpkcf::eventFilter(QObject* watched, QEvent* event)
{
    // The flag tells amountLeft whether the quantity was left, since the stock warning applies
    // only to the quantity.
    if (event->type() == QEvent::FocusOut && (watched == m_price || watched == m_quantity))
        amountLeft(watched == m_quantity);
    // Only the pointer entering a grid viewport changes the remove button; leaving it keeps the
    // last state.
    if (event->type() == QEvent::Enter) {
        if (watched == m_lotGrid->viewport()) {
            m_removeButton->setEnabled(false);
            showStatus({});
        } else if (watched == m_saleGrid->viewport()) {
            m_removeButton->setEnabled(true);
        }
    }
    // Every event is passed on to the base screen, which decides whether it is filtered out.
    return ui::DataScreen::eventFilter(watched, event);
}

void Tcpkcf::showLots(const db::Selection& selection)
{
    m_lots->setSelection(connection(), selection);
}

void Tcpkcf::showSales()
{
    // The sales grid always uses the query as currently typed in the sales query box.
    m_salesModel->setSelection(connection(), m_sales.lines(typedSalesQuery()));
}

void Tcpkcf::showDamages()
{
    m_damages->setSelection(connection(), m_sales.damages());
}

// Forgets the lot and its quantity and empties the sale fields; the slip number, settlement choice
// and sale date are kept.
void Tcpkcf::clearSaleFields()
{
    m_lot.reset();
    m_lotQuantity = 0;
    for (QLineEdit* field :
         {m_name, m_grade, m_unit, static_cast<QLineEdit*>(m_price), static_cast<QLineEdit*>(m_quantity),
          m_handledBy, m_spec, static_cast<QLineEdit*>(m_paid)})
        field->clear();
    // Index -1 leaves no customer chosen, so the customer text is empty.
    m_customer->setCurrentIndex(-1);
}

SalesQuery Tcpkcf::typedSalesQuery() const
{
    // The values are given in the order SalesQuery takes them: the two checkboxes, the product
    // name, then the date range.
    return {m_byName->isChecked(), m_byDate->isChecked(), m_soldName->text(), m_from->date(), m_to->date()};
}

void Tcpkcf::lotChosen(int row)
{
    // A negative row means no row, and nothing changes.
    if (row < 0)
        return;
    const QString name = m_lots->value(row, QStringLiteral("名称")).toString().trimmed();
    // A row with a blank name is ignored, leaving the earlier lot choice and fields as they were.
    if (name.isEmpty())
        return;
    // The lot is remembered as shown: a refresh before "销售" cannot change which lot is meant, and
    // a lot changed or sold elsewhere meanwhile is refused.
    m_lot = m_lots->pickedRow(row);
    m_lotQuantity = m_lots->value(row, QStringLiteral("数量")).toDouble();
    const QString processed = m_lots->value(row, QStringLiteral("加工后名称")).toString().trimmed();
    // The processed name is shown when the lot has one, otherwise its own name.
    m_name->setText(processed.isEmpty() ? name : processed);
    m_spec->setText(m_lots->value(row, QStringLiteral("规格")).toString().trimmed());
    m_grade->setText(m_lots->value(row, QStringLiteral("等级")).toString().trimmed());
    m_unit->setText(m_lots->value(row, QStringLiteral("单位")).toString().trimmed());
    // The quantity defaults to the whole lot, and the price must be typed again for each lot
    // chosen.
    m_quantity->setText(db::formatNumber(m_lotQuantity));
    m_handledBy->setText(m_lots->value(row, QStringLiteral("经办人")).toString().trimmed());
    m_price->clear();
    m_soldOn->setText(db::shortDate(core::Clock::today()));
}

void Tcpkcf::showOpenAmount(bool open, double amount)
{
    // With nothing open the note shows the fully-paid text and the amount and its unit are hidden;
    // the payment field is cleared in both cases.
    m_openNote->setText(open ? QStringLiteral("需要结算余款：") : Sales::kFullyPaid);
    m_openAmount->setText(open ? db::formatNumber(amount) : QString());
    m_openAmount->setVisible(open);
    m_openYuan->setVisible(open);
    m_payment->clear();
    m_payment->setEnabled(open);
    m_collectButton->setEnabled(open);
}

void Tcpkcf::takeLotAgain()
{
    // Without a chosen lot there is nothing to reload.
    if (!m_lot)
        return;
    // Finds the lot by its key in the reloaded grid; -1 when the lot no longer appears there, and
    // the sale fields are then cleared.
    const int row = m_lots->rowOfKey(m_lot->key);
    if (row < 0) {
        clearSaleFields();
        return;
    }
    // The remembered lot and its quantity are replaced with what the grid shows now, so a later
    // sale or damage is checked against the current state.
    m_lot = m_lots->pickedRow(row);
    m_lotQuantity = m_lots->value(row, QStringLiteral("数量")).toDouble();
}

void Tcpkcf::saleChosen(int row)
{
    if (row < 0)
        return;
    run([this, row] {
        // The line is remembered as the grid shows it, for collect and the QR text.
        m_sale = m_salesModel->pickedRow(row);
        m_qrText = m_sales.qrText(m_sale->key);
        const QrSymbol symbol = QrSymbol::encode(m_qrText);
        // One side of the picture in pixels: a version-10 symbol is 57 modules wide, plus 2 × 4
        // quiet-zone modules gives 65, and 65 × 4 pixels per module gives 260. A text needing a
        // larger version gives a wider symbol and a larger picture.
        m_qrPicture = symbol.image((symbol.width() + 2 * QrSymbol::kQuietZone) * kQrModulePixels);
        // The view is resized to the picture so it is shown unscaled, one module on four whole
        // pixels.
        m_qrView->setFixedSize(m_qrPicture.size());
        m_qrView->setPixmap(QPixmap::fromImage(m_qrPicture));
        // The QR text is given as the accessible description, so the code's content can be read
        // without scanning it.
        m_qrView->setAccessibleDescription(m_qrText);

        const QVariant price = m_salesModel->value(row, QStringLiteral("单价"));
        const QVariant quantity = m_salesModel->value(row, QStringLiteral("数量"));
        // The value is shown only when the line has both price and quantity; for example 2.333 × 3
        // = 6.999, which is rounded to cents before it is shown.
        if (!price.isNull() && !quantity.isNull()) {
            showStatus(QStringLiteral("此交易价值：") +
                       db::formatNumber(db::roundToCents(price.toDouble() * quantity.toDouble())) +
                       QStringLiteral("元人民币"));
            // The slip picker moves to this line's slip number; findText gives -1 when the number
            // is not in the list, leaving no slip chosen.
            m_slipNumber->setCurrentIndex(m_slipNumber->findText(
                m_salesModel->value(row, QStringLiteral("出库单号")).toString().trimmed()));
        } else {
            showStatus({});
        }
        // The open amount is read only for lines with a product name; other lines leave the
        // payment page as it was.
        if (!m_salesModel->value(row, QStringLiteral("商品名称")).toString().trimmed().isEmpty()) {
            const OpenAmount open = m_sales.openAmount(m_sale->key);
            // Less than half a cent left counts as paid, so 0.004 left over from rounding shows
            // the fully-paid note.
            showOpenAmount(open.open >= 0.005, open.open);
        }
    });
}

void Tcpkcf::amountLeft(bool quantity)
{
    const std::optional<double> price = m_price->number();
    const std::optional<double> count = m_quantity->number();
    // The total appears only when both fields hold numbers; otherwise the status line is left as
    // it was.
    if (price && count)
        showStatus(QStringLiteral("此交易销售额为：") + db::formatNumber(db::roundToCents(*price * *count)) +
                   QStringLiteral("元人民币"));
    // Warns only after leaving the quantity, with a lot chosen, and when the count exceeds the
    // lot's quantity. The sale itself is not stopped here; the check in sell decides.
    if (quantity && m_lot && count && *count > m_lotQuantity)
        messages().information(this, Sales::kMoreThanStock);
}

void Tcpkcf::settlementChanged(int index)
{
    // The paid amount and its caption are shown only for partial settlement.
    const bool partial = index == int(Settlement::Partial);
    m_paid->setVisible(partial);
    if (m_paidCaption)
        m_paidCaption->setVisible(partial);
}

void Tcpkcf::sell()
{
    run([this] {
        SaleEntry entry;
        entry.slipNumber = m_slipNumber->text();
        // A lot is passed only while one is chosen and the name field still shows it; otherwise
        // the entry has no lot and Sales refuses the sale.
        if (m_lot && !m_name->text().trimmed().isEmpty())
            entry.lot = *m_lot;
        entry.unit = m_unit->text();
        entry.priceText = m_price->text();
        entry.quantityText = m_quantity->text();
        // Typed in the short form or as yyyy-MM-dd; anything else is no date, which the sale refuses.
        entry.soldOn = db::readTypedDate(m_soldOn->text());
        entry.handledBy = m_handledBy->text();
        entry.customer = m_customer->text();
        // With no settlement chosen, index -1 is taken as 0.
        entry.settlement = static_cast<Settlement>(std::max(m_settlement->currentIndex(), 0));
        entry.paidText = m_paid->text();
        const SaleResult result = m_sales.sell(entry);
        if (!result.sold()) {
            showRefusal(result.outcome.refusal, m_lotGrid);
            // Nothing to sell was chosen or typed, or the lot changed: the entry starts afresh.
            // Other refusals keep what was typed, to be corrected.
            if (result.outcome.refusal == Sales::kMissingSale || result.outcome.refusal == db::rowChangedText())
                clearSaleFields();
            return;
        }
        // After a sale the fields are cleared and sales, then stock, are queried again; stock goes
        // last, so its tab and count line are what the window shows.
        clearSaleFields();
        querySales();
        queryStock();
    });
}

void Tcpkcf::collect()
{
    run([this] {
        // With no sales line chosen, an empty picked row is passed and pay gives the refusal.
        const PaymentResult result =
            m_sales.pay(m_sale.value_or(db::PickedRow()), m_payment->text(), core::Clock::today());
        if (!result.paid())
            showRefusal(result.outcome.refusal, m_saleGrid);
        // Payment is disabled whatever the outcome; choosing a line with an open amount enables it
        // again.
        m_payment->setEnabled(false);
        m_collectButton->setEnabled(false);
        querySales();
    });
}

void Tcpkcf::removeLine()
{
    run([this] {
        // An empty grid and a grid with no line picked give different messages.
        if (m_salesModel->rowCount() == 0) {
            messages().information(this, Sales::kNoRecord);
            return;
        }
        const std::optional<db::PickedRow> line = m_saleGrid->pickedRow();
        if (!line) {
            messages().information(this, Sales::kNoSaleLine);
            return;
        }
        // Nothing is removed unless the user confirms with OK.
        if (!messages().askOkCancel(this, Sales::kRemoveQuestion, Sales::kRemoveTitle))
            return;
        const db::Outcome outcome = m_sales.removeLine(*line);
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_saleGrid);
            return;
        }
        querySales();
    });
}

void Tcpkcf::registerDamage()
{
    run([this] {
        using Status = stock::DamageResult::Status;
        // The same rule as sell: a lot only while one is chosen and still named in the fields.
        const db::PickedRow lot = m_lot && !m_name->text().trimmed().isEmpty() ? *m_lot : db::PickedRow();
        // The first attempt never confirms damaging the whole lot; that needs the question below.
        stock::DamageLine line{m_damaged->text(), m_damageNote->text(), context().session.CurrentUser, false};
        stock::DamageResult result = m_sales.damage(lot, line, core::Clock::now());
        // No lot or missing input stops here with the refusal; a lot changed elsewhere also clears
        // the entry.
        if (result.status == Status::NoLot || result.status == Status::MissingInput) {
            showRefusal(result.message, m_lotGrid);
            if (result.message == db::rowChangedText())
                clearSaleFields();
            return;
        }
        // When the count would take the whole lot, the damage is sent again with the confirmation
        // only if the user answers OK.
        if (result.status == Status::ConfirmWhole &&
            messages().askOkCancel(this, stock::MaterialsIssue::kConfirmWholeDamage, Sales::kConfirmTitle)) {
            line.wholeConfirmed = true;
            result = m_sales.damage(lot, line, core::Clock::now());
        }
        // Too large a number stays in the fields, to be corrected.
        if (result.status == Status::TooLarge) {
            messages().information(this, result.message);
            return;
        }
        if (result.registered()) {
            // A lot removed by the damage no longer exists, so its entry is cleared.
            if (result.lotRemoved)
                clearSaleFields();
            showDamages();
            queryStock();
            // Runs after queryStock so the remembered lot and its quantity are taken from the
            // reloaded grid.
            takeLotAgain();
        }
        // The damage fields are cleared after every outcome that reaches here.
        m_damaged->clear();
        m_damageNote->clear();
    });
}

void Tcpkcf::handOver()
{
    run([this] {
        // Key 0 stands for no chosen lot, and processingRefusal then gives the refusal text.
        const qint64 lot = m_lot && !m_name->text().trimmed().isEmpty() ? m_lot->key : 0;
        // An empty refusal means the lot may go to processing.
        const QString refusal = m_sales.processingRefusal(lot);
        if (!refusal.isEmpty()) {
            messages().information(this, refusal);
            return;
        }
        if (!messages().askOkCancel(this, Sales::kProcessQuestion, Sales::kConfirmTitle))
            return;
        // Product inbound takes the lot out of stock when it receives the processed product, in
        // one transaction: the product is never gone from both.
        if (!m_openProcessing || !m_openProcessing(lot))
            return;
        // Reached only when an opener is set and reports that product inbound opened; the screen
        // then refreshes its sales, forgets the lot and closes before the reminder.
        showSales();
        clearSaleFields();
        close();
        messages().information(this, Sales::kProcessReminder);
    });
}

void Tcpkcf::showStatus(const QString& text)
{
    // A line of this sale replaces any count still being read.
    m_statusRead->drop();
    m_status->setText(text);
}

void Tcpkcf::readStatus(std::function<QString(db::Connection&)> read)
{
    // The counts and sums read every line the query takes in: the rows show first, the line follows.
    m_statusRead->requestText(m_status, connection(), std::move(read));
}

void Tcpkcf::queryStock()
{
    run([this] {
        // The filter is built once and copied into the background read, so the count line covers
        // the same filter as the grid.
        const LotQuery query{m_stockName->text(), m_stockPlot->text()};
        showLots(m_sales.lots(query));
        // The reader gets its own connection, so a separate Sales is built on it rather than using
        // m_sales.
        readStatus([query](db::Connection& own) { return Sales(own).lotStatus(query); });
        m_grids->setCurrentIndex(StockTab);
    });
}

void Tcpkcf::querySales()
{
    run([this] {
        showSales();
        readStatus(
            [query = typedSalesQuery()](db::Connection& own) { return Sales(own).salesStatus(query); });
        m_grids->setCurrentIndex(SalesTab);
    });
}

void Tcpkcf::queryExpiring()
{
    // Passes today to Sales::expiring; unlike queryStock it reads no count line and does not
    // switch tabs.
    run([this] { showLots(m_sales.expiring(core::Clock::today())); });
}

void Tcpkcf::tabChanged(int index)
{
    // On the damages tab the entry is hidden; on the stock tab it shows the sale and damage pages,
    // on the sales tab only the payment page.
    m_entry->setVisible(index != DamagesTab);
    m_entry->setTabVisible(m_entry->indexOf(m_salePage), index == StockTab);
    m_entry->setTabVisible(m_entry->indexOf(m_damagePage), index == StockTab);
    m_entry->setTabVisible(m_entry->indexOf(m_paymentPage), index == SalesTab);
    // The sale page is the current page on every tab but sales, including the damages tab, where
    // the whole entry is hidden.
    m_entry->setCurrentWidget(index == SalesTab ? m_paymentPage : m_salePage);
    m_sellButton->setEnabled(index == StockTab);
    // Outside the damages tab, the remove button is left to the pointer rule in eventFilter.
    if (index == DamagesTab)
        m_removeButton->setEnabled(false);
}

void Tcpkcf::printQrCode()
{
    run([this] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // A full page puts the painter's origin at the paper's corner, so the margin is measured
        // from the edge.
        printer.setFullPage(true);
        // A cancelled printer choice prints nothing.
        if (!m_pickPrinter(printer))
            return;
        QPainter painter(&printer);
        // A fixed size on paper whatever the printer's resolution: millimetres to device pixels.
        const double dotsPerMm = printer.resolution() / 25.4;
        // For example at 1200 dots per inch, 47.24 dots per millimetre gives a 472-dot margin and
        // a 2362-dot square. The symbol is encoded again from the stored text rather than taken
        // from the screen picture.
        QrSymbol::encode(m_qrText).paint(painter, QRectF(kQrMarginMm * dotsPerMm, kQrMarginMm * dotsPerMm,
                                                         kQrPrintMm * dotsPerMm, kQrPrintMm * dotsPerMm));
    });
}

void Tcpkcf::printSlip()
{
    run([this] {
        const QString number = m_slipNumber->text().trimmed();
        // An empty number or the new-slip entry names no saved slip, so nothing is printed.
        if (number.isEmpty() || number == Sales::kNewSlip) {
            messages().information(this, Sales::kNoSlipNumber);
            return;
        }
        // The slip is bound to this slip's lines and shows the current user as its maker before
        // the preview opens.
        m_slip.bind(connection(), m_sales.slip(number));
        m_slip.setMaker(context().session.CurrentUser);
        m_slip.preview(this);
    });
}

void Tcpkcf::printStock()
{
    run([this] {
        // The stock report covers all stock from m_stock, whatever the stock query box holds.
        m_stockReport.bind(connection(), m_stock.stockReport());
        m_stockReport.setTabulator(context().session.CurrentUser);
        m_stockReport.preview(this);
    });
}

void Tcpkcf::printSales()
{
    run([this] {
        // The report always covers the chosen date range, and the by-date box is ticked to match
        // it.
        m_byDate->setChecked(true);
        m_salesReport.bind(connection(), m_sales.report(m_from->date(), m_to->date()));
        m_salesReport.setTabulator(context().session.CurrentUser);
        m_salesReport.setPeriod(m_from->date(), m_to->date());
        m_salesReport.preview(this);
    });
}

} // namespace cropdesk::sales
