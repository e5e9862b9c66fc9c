/*
 * Runs the goods-received screen. A header chooses the receipt number, supplier and type; entry
 * fields take one line; two tabs show the received lines and the historic totals; a query group
 * holds printing. Receiving turns the fields into an InboundLine for MaterialsStock::receive and
 * shows the returned message. The lines grid is filled only through showLines, which keeps its
 * filter in m_shown so that removeLine can rerun the same query on the same row. The status sums
 * are read in the background after the rows appear, the totals are reread whenever their grid
 * takes focus, and tabChanged enables receiving and removing only on the details tab.
 */
#include "stock/screens/trkf.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cropdesk::stock {

namespace {

// Each title names both its tab and, for screen readers, the grid inside it.
const QString kDetailsTab = QStringLiteral("实际入库明细及库存");
const QString kTotalsTab = QStringLiteral("历史总入库信息");

} // namespace

Trkf::Trkf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("生产资料入库"), parent), m_stock(connection()),
      m_suppliers(connection())
{
    setObjectName(QStringLiteral("Trkf"));

    // The status line says what it counts; a screen reader reads it as it stands.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    // Fetches the status text apart from the screen's own connection; showLines makes each
    // request.
    m_statusRead = makeBackgroundRead();
    auto* quit = ui::makeButton(QStringLiteral("退出"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeader());
    layout->addWidget(makeEntry());
    layout->addWidget(makeTabs(), 1);
    layout->addWidget(makeQueryGroup());
    layout->addLayout(bottom);

    // The two pick lists refill their choices each time the user enters them, not once at start.
    connect(m_supplier, &ui::PickList::entered, this, &Trkf::supplierEntered);
    connect(m_receipt, &ui::PickList::entered, this, &Trkf::receiptEntered);
    connect(m_type, &QComboBox::currentTextChanged, this, &Trkf::typeChanged);
    connect(m_receive, &QPushButton::clicked, this, &Trkf::receive);
    connect(m_remove, &QPushButton::clicked, this, &Trkf::removeLine);
    connect(m_details, &ui::DataGrid::rowChosen, this, &Trkf::detailChosen);
    // A click on the totals grid applies the totals tab's state even when that tab is already
    // current and currentChanged does not fire.
    connect(m_totalsGrid, &QAbstractItemView::clicked, this, [this] { tabChanged(1); });
    connect(m_tabs, &QTabWidget::currentChanged, this, &Trkf::tabChanged);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* Trkf::makeHeader()
{
    auto* group = new QGroupBox(this);
    m_receipt = new ui::PickList(ui::PickList::Keys::None, group);
    // The new-receipt entry is the only choice until the first refill.
    m_receipt->addItem(MaterialsStock::kNewReceipt);
    m_receipt->setMinimumContentsLength(16);
    m_supplier = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_supplier->setMinimumContentsLength(16);
    m_type = new ui::PickList(ui::PickList::Keys::BackspaceOnly, group);
    m_type->addItems(MaterialsStock::types());

    auto* row = new QHBoxLayout(group);
    row->addWidget(ui::captionFor(m_receipt, QStringLiteral("入库单号"), group));
    row->addWidget(m_receipt);
    row->addWidget(ui::captionFor(m_supplier, QStringLiteral("供应商名称"), group));
    row->addWidget(m_supplier);
    row->addWidget(ui::captionFor(m_type, QStringLiteral("类型"), group));
    row->addWidget(m_type);
    row->addStretch();
    return group;
}

QWidget* Trkf::makeEntry()
{
    auto* group = new QGroupBox(this);
    m_name = new QLineEdit(group);
    m_expires = ui::makeDatePicker(group);
    m_spec = new QLineEdit(group);
    m_unit = new QLineEdit(group);
    m_price = new ui::NumberField(group);
    m_quantity = new ui::NumberField(group);
    m_receivedOn = new QLineEdit(group);
    m_handledBy = new QLineEdit(group);
    m_note = new QPlainTextEdit(group);
    // Three text lines high.
    m_note->setFixedHeight(m_note->fontMetrics().height() * 3);
    m_receive = ui::makeButton(QStringLiteral("入库"), group);
    m_remove = ui::makeButton(QStringLiteral("删除"), group);

    auto* grid = new QGridLayout(group);
    ui::placeCaptioned(grid, m_name, QStringLiteral("商品名称"), 0, 0);
    ui::placeCaptioned(grid, m_expires, QStringLiteral("保质期至"), 0, 1);
    ui::placeCaptioned(grid, m_spec, QStringLiteral("商品规格"), 0, 2);
    ui::placeCaptioned(grid, m_unit, QStringLiteral("商品单位"), 0, 3);
    ui::placeCaptioned(grid, m_price, QStringLiteral("商品单价"), 1, 0);
    ui::placeCaptioned(grid, m_quantity, QStringLiteral("商品数量"), 1, 1);
    ui::placeCaptioned(grid, m_receivedOn, QStringLiteral("入库日期"), 1, 2);
    ui::placeCaptioned(grid, m_handledBy, QStringLiteral("经办人"), 1, 3);
    ui::placeCaptioned(grid, m_note, QStringLiteral("备注"), 2, 0, 5);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_receive);
    buttons->addWidget(m_remove);
    // The buttons sit in the note's row, in columns 6 and 7.
    grid->addLayout(buttons, 2, 6, 1, 2);
    return group;
}

QWidget* Trkf::makeTabs()
{
    m_tabs = new QTabWidget(this);
    m_lines = new ui::SqlPageModel(this);
    m_details = new ui::DataGrid(m_tabs);
    m_details->setModel(m_lines);
    m_details->setTitleSorting(true);
    m_details->setAccessibleName(kDetailsTab);
    m_details->setMinimumSize(860, 220);
    m_totals = new ui::SqlPageModel(this);
    m_totalsGrid = new ui::DataGrid(m_tabs);
    m_totalsGrid->setModel(m_totals);
    m_totalsGrid->setTitleSorting(true);
    m_totalsGrid->setAccessibleName(kTotalsTab);
    // The totals are read again each time the grid is entered, before it fits its columns.
    m_totalsGrid->installEventFilter(this);
    m_tabs->addTab(m_details, kDetailsTab);
    m_tabs->addTab(m_totalsGrid, kTotalsTab);
    return m_tabs;
}

QWidget* Trkf::makeQueryGroup()
{
    auto* group = new QGroupBox(QStringLiteral("入库查询统计"), this);
    m_from = ui::makeDatePicker(group);
    m_to = ui::makeDatePicker(group);
    m_byType = new QCheckBox(QStringLiteral("按类型"), group);
    m_byDate = new QCheckBox(QStringLiteral("按入库时间"), group);
    auto* run = ui::makeButton(QStringLiteral("查询/统计"), group);
    auto* slip = ui::makeButton(QStringLiteral("打印入库单"), group);
    auto* stock = ui::makeButton(QStringLiteral("库存报表"), group);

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

    connect(run, &QPushButton::clicked, this, &Trkf::query);
    connect(slip, &QPushButton::clicked, this, &Trkf::printReceipt);
    connect(stock, &QPushButton::clicked, this, &Trkf::printStock);
    return group;
}

void Trkf::refresh()
{
    // Resets to today: the received date in short form, the query range starting a week earlier
    // (6/15 gives 6/8–6/15) and the expiry date; the totals show every type before the first query
    // runs.
    clearItemFields();
    m_type->setCurrentIndex(0);
    const QDate today = core::Clock::today();
    m_receivedOn->setText(db::shortDate(today));
    m_to->setDate(today);
    m_expires->setDate(today);
    m_from->setDate(today.addDays(-7));
    showTotals(MaterialsStock::kAllTypes);
    query();
}

bool Trkf::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_totalsGrid && event->type() == QEvent::FocusIn)
        totalsEntered();
    // Every event still reaches the base filter; the focus-in is only observed.
    return ui::DataScreen::eventFilter(watched, event);
}

void Trkf::clearItemFields()
{
    // The casts give the initializer list a single element type across number fields and plain
    // fields; the expiry date, received date, handler and note keep their contents.
    for (QLineEdit* field : {static_cast<QLineEdit*>(m_name), m_spec, m_unit,
                             static_cast<QLineEdit*>(m_price), static_cast<QLineEdit*>(m_quantity)})
        field->clear();
}

void Trkf::showLines(const InboundQuery& filter, int row)
{
    m_shown = filter;
    // m_shown is updated first so that removeLine can replay exactly this filter after deleting.
    m_lines->setSelection(connection(), m_stock.lines(filter));
    m_details->standOnRow(row);
    // The summary reads every line the query takes in: the rows show first, the sums follow.
    m_statusRead->requestText(m_status, connection(), [filter](db::Connection& own) {
        return MaterialsStock(own).summarise(filter).statusLine;
    });
}

void Trkf::showTotals(const QString& type)
{
    m_totals->setSelection(connection(), m_stock.totals(type));
}


void Trkf::supplierEntered()
{
    run([this] {
        const QStringList names = m_suppliers.names();
        if (names.isEmpty())
            messages().information(this, MaterialsStock::kNoSuppliers);
        m_supplier->refill(names);
    });
}

void Trkf::receiptEntered()
{
    run([this] {
        // Existing receipt numbers follow the new-receipt entry, which is chosen again after every
        // refill.
        m_receipt->refill(QStringList{MaterialsStock::kNewReceipt} + m_stock.receiptNumbers());
        m_receipt->setCurrentIndex(0);
    });
}

void Trkf::typeChanged()
{
    // The fields run byType, byDate, type, from, to, so a type change filters by type alone, with
    // no dates.
    run([this] { showLines({true, false, m_type->text(), {}, {}}); });
}

InboundLine Trkf::typedLine() const
{
    InboundLine line;
    line.receiptNumber = m_receipt->text();
    line.supplier = m_supplier->text();
    line.type = m_type->text();
    line.name = m_name->text();
    line.spec = m_spec->text();
    line.unit = m_unit->text();
    line.priceText = m_price->text();
    line.quantityText = m_quantity->text();
    // Typed in the short form or as yyyy-MM-dd; anything else is no date, which receiving refuses.
    line.receivedOn = db::readTypedDate(m_receivedOn->text());
    line.expiresOn = m_expires->date();
    line.handledBy = m_handledBy->text();
    line.note = m_note->toPlainText();
    return line;
}

void Trkf::receive()
{
    run([this] {
        const ReceiveResult result = m_stock.receive(typedLine());
        // Only a successful receive clears the item, handler and note fields; the receipt number,
        // supplier, type and dates stay for the next line.
        if (result.received()) {
            clearItemFields();
            m_handledBy->clear();
            m_note->clear();
            showTotals(MaterialsStock::kAllTypes);
        }
        // The result's message is shown whether or not the line was stored.
        messages().information(this, result.message);
        if (result.refreshQuery())
            query();
    });
}

void Trkf::removeLine()
{
    run([this] {
        // The checks run in order: no lines, no picked line, then the confirmation; each one ends
        // the handler with nothing changed.
        if (m_lines->rowCount() == 0) {
            messages().information(this, MaterialsStock::kNoRecord);
            return;
        }
        const std::optional<db::PickedRow> picked = m_details->pickedRow();
        if (!picked) {
            messages().information(this, MaterialsStock::kNoReceiptSelected);
            return;
        }
        if (!messages().askOkCancel(this, MaterialsStock::kRemoveQuestionText,
                                    MaterialsStock::kRemoveQuestionTitle))
            return;
        // Taken before the reload so that showLines stands on the same index.
        const int row = m_details->currentRow();
        const RemoveResult result = m_stock.removeLine(*picked);
        if (!result.removed()) {
            // A changed line is shown as it reads now, still chosen.
            showRefusal(result.message, m_details);
            // Any other refusal still rereads the totals and lines below.
            if (result.message == db::rowChangedText())
                return;
        }
        showTotals(MaterialsStock::kAllTypes);
        showLines(m_shown, row);
    });
}

void Trkf::query()
{
    run([this] {
        showLines(
            {m_byType->isChecked(), m_byDate->isChecked(), m_type->text(), m_from->date(), m_to->date()});
        // When the index actually changes, tabChanged(0) also clears the item fields.
        m_tabs->setCurrentIndex(0);
    });
}

void Trkf::detailChosen(int row)
{
    // Out-of-range rows leave the last chosen receipt number in place; printReceipt uses whichever
    // was chosen last.
    if (row >= 0 && row < m_lines->rowCount())
        m_selectedReceipt = m_lines->value(row, QStringLiteral("入库单号")).toString().trimmed();
}

void Trkf::tabChanged(int index)
{
    // Receiving and removing are on only on the details tab, and returning there clears the item
    // fields.
    const bool details = index == 0;
    m_receive->setEnabled(details);
    m_remove->setEnabled(details);
    if (details)
        clearItemFields();
}

void Trkf::totalsEntered()
{
    // Uses the header's current type, whereas refresh, receive and removeLine show all types.
    run([this] { showTotals(m_type->text()); });
}

void Trkf::printReceipt()
{
    run([this] {
        // Nothing is printed until a detail row has set a receipt number.
        if (m_selectedReceipt.isEmpty()) {
            messages().information(this, MaterialsStock::kNoReceiptSelected);
            return;
        }
        m_slip.bind(connection(), m_stock.receipt(m_selectedReceipt));
        // The signed-in user is printed as the slip's maker.
        m_slip.setMaker(context().session.CurrentUser);
        m_slip.preview(this);
    });
}

void Trkf::printStock()
{
    run([this] {
        m_stockReport.bind(connection(), m_stock.stockReport());
        m_stockReport.setTabulator(context().session.CurrentUser);
        m_stockReport.preview(this);
    });
}

} // namespace cropdesk::stock
