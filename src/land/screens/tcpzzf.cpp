/*
 * Builds the "产品种植管理" window around three grids read through one Planting service: plots to plant,
 * material lots to plant from, and the plantings already made. plant() takes the chosen plot and
 * lot with the typed quantity and harvest date. restock() and merge() undo a chosen planting back
 * into stock, while removeCompletely() and restartCycle() end a cycle; each re-reads the planted
 * grid on success. The planted grid is shown through AmendableColumns, which turns edits of its
 * two date columns into calls to amendCell. m_shownPlot ties the quantity field's rule to the plot
 * last chosen.
 */
#include "land/screens/tcpzzf.h"

#include "core/clock.h"
#include "db/values.h"
#include "land/screens/gridpages.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/fields.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cropdesk::land {

namespace {

// Tooltip of the planted grid; the blue columns it speaks of are the ones headerData colours.
const QString kPlantedHint = QStringLiteral("点击蓝色列可以修改数据，请正确输入数据格式，否则将会出错！！！");
const QString kPlantedAt = QStringLiteral("种植时间");
const QString kHarvestAt = QStringLiteral("采收时间");

// Wraps one widget in a captioned group box, which gets its parent when a layout takes it.
QGroupBox* groupAround(const QString& caption, QWidget* content)
{
    auto* group = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

} // namespace

// The planted grid's 种植时间 and 采收时间 are edited in place: the cell editor gets the
// stored value as text in a form the service reads back, and a changed text goes to the service,
// which checks it before anything is written.
class AmendableColumns : public QIdentityProxyModel
{
public:
    AmendableColumns(ui::SqlPageModel* source, QObject* parent)
        : QIdentityProxyModel(parent), m_source(source)
    {
        setSourceModel(source);
    }

    // Called by setData with the edited row, the column's name and the trimmed text; while it is
    // unset, every edit is refused.
    std::function<void(int row, const QString& column, const QString& text)> amend;

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
        // Editability is decided by the column's name through Planting::isAmendable, so it holds
        // wherever that column stands.
        return Planting::isAmendable(m_source->columnName(index.column())) ? flags | Qt::ItemIsEditable
                                                                           : flags;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The editor starts from editText, not from the shown text, so the cell opens in a form
        // the service can read back.
        if (role == Qt::EditRole && index.isValid())
            return editText(index);
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::ForegroundRole) {
            const QString column = m_source->columnName(section);
            if (column == kPlantedAt || column == kHarvestAt)
                return QColor(Qt::blue);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || !amend)
            return false;
        const QString typed = value.toString().trimmed();
        // Re-entering the stored value, or only adding spaces around it, is no edit: false is
        // returned and the service is not called.
        if (typed == editText(index))
            return false;
        amend(index.row(), m_source->columnName(index.column()), typed);
        // true is returned although the model stores nothing. The grid shows the service's result
        // after amendCell's deferred re-read.
        return true;
    }

private:
    QString editText(const QModelIndex& index) const
    {
        const QString column = m_source->columnName(index.column());
        const QVariant stored = m_source->value(index.row(), index.column());
        // 种植时间 is edited as date and time to the second, 采收时间 as a date only, and any other column
        // as its stored text.
        if (column == kPlantedAt)
            return db::readDateTime(stored).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (column == kHarvestAt)
            return db::readDate(stored).toString(QStringLiteral("yyyy-MM-dd"));
        return db::readText(stored);
    }

    ui::SqlPageModel* m_source;
};

Tcpzzf::Tcpzzf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(context, QStringLiteral("产品种植管理"), parent), m_planting(connection())
{
    setObjectName(QStringLiteral("Tcpzzf"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeChoices(), 1);
    layout->addWidget(makePlanted(), 1);
    layout->addWidget(makeActions());
}

QWidget* Tcpzzf::makeChoices()
{
    auto* choices = new QWidget;
    m_plots = new ui::SqlPageModel(this);
    m_plots->setTitles({QStringLiteral("所属单位"), QStringLiteral("编号"), QStringLiteral("面积"),
                        QStringLiteral("其它说明"), QStringLiteral("土地类型"),
                        QStringLiteral("每生产周期租金"), QStringLiteral("备     注")});
    m_plotGrid = ui::makeSortingGrid(m_plots, QStringLiteral("选择土地/单株编号"), choices);
    m_plotGrid->setMinimumSize(380, 150);

    m_lots = new ui::SqlPageModel(this);
    m_lots->setTitles({QStringLiteral("入  库  单  号"), QStringLiteral("供应商名称"),
                       QStringLiteral("商品类型"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                       QStringLiteral("商品数量"), QStringLiteral("商品单位"), QStringLiteral("商品单价"),
                       QStringLiteral("金额"), QStringLiteral("入 库 时 间"), QStringLiteral("经办人"),
                       QStringLiteral("保 质 期 至"), QStringLiteral("备      注")});
    m_lotGrid = ui::makeSortingGrid(m_lots, QStringLiteral("选择生产资料"), choices);
    m_lotGrid->setMinimumSize(480, 150);

    auto* layout = new QHBoxLayout(choices);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groupAround(QStringLiteral("选择土地/单株编号："), m_plotGrid), 2);
    layout->addWidget(groupAround(QStringLiteral("选择生产资料："), m_lotGrid), 3);

    // A plot chosen by mouse or by the arrow keys sets the quantity rule at once.
    connect(m_plotGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { plotChosen(); });
    return choices;
}

QWidget* Tcpzzf::makePlanted()
{
    m_planted = new ui::SqlPageModel(this);
    m_planted->setTitles({QStringLiteral("所属单位"), QStringLiteral("编号"), QStringLiteral("土地面积"),
                          QStringLiteral("类型"), QStringLiteral("名称"), QStringLiteral("规格"),
                          QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("金额"), kPlantedAt,
                          kHarvestAt, QStringLiteral("备注")});
    // The planted grid sorts and shows through this proxy, so its edits reach amendCell while its
    // values still come from m_planted.
    m_amendable = new AmendableColumns(m_planted, this);
    m_amendable->amend = [this](int row, const QString& column, const QString& text) {
        amendCell(row, column, text);
    };
    auto* group = new QGroupBox(QStringLiteral("已种植信息"));
    m_plantedGrid = ui::makeSortingGrid(m_amendable, QStringLiteral("已种植信息"), group);
    m_plantedGrid->setMinimumHeight(150);
    m_plantedGrid->setToolTip(kPlantedHint);
    m_plantedGrid->setAccessibleDescription(kPlantedHint);
    // F2 or typing edits the current cell of an editable column, as a double click does.
    m_plantedGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_plantedGrid);
    return group;
}

QWidget* Tcpzzf::makeActions()
{
    auto* actions = new QWidget;
    m_quantity = new ui::NumberField(actions);
    m_quantity->setMaximumWidth(120);
    m_harvest = ui::makeDatePicker(actions);
    auto* notice = new QLabel(QStringLiteral("请在''工作情况''中记录工作、使用的其他生产资料等信息，"
                                             "在''临工工资''中记录产生的人工工资。"),
                              actions);
    notice->setStyleSheet(QStringLiteral("color: red;"));
    notice->setWordWrap(true);

    auto* plantButton = ui::makeButton(QStringLiteral("添加种植记录"), actions);
    auto* quit = ui::makeButton(QStringLiteral("退  出"), actions);

    auto* mistaken = new QGroupBox(QStringLiteral("误种植删除种植记录"), actions);
    auto* restockButton = ui::makeButton(QStringLiteral("删除种植记录并重新入库"), mistaken);
    auto* mergeButton = ui::makeButton(QStringLiteral("删除种植记录并合并到所选生产资料中"), mistaken);
    mergeButton->setToolTip(QStringLiteral("请谨慎选择生产资料！"));
    mergeButton->setAccessibleDescription(mergeButton->toolTip());
    auto* mistakenLayout = new QVBoxLayout(mistaken);
    mistakenLayout->addWidget(restockButton);
    mistakenLayout->addWidget(mergeButton);

    auto* ended = new QGroupBox(QStringLiteral("生产周期结束"), actions);
    auto* removeButton = ui::makeButton(QStringLiteral("彻底删除种植记录"), ended);
    auto* restartButton = ui::makeButton(QStringLiteral("原种植记录不变新生产周期开始"), ended);
    auto* endedLayout = new QVBoxLayout(ended);
    endedLayout->addWidget(removeButton);
    endedLayout->addWidget(restartButton);

    auto* entry = new QGridLayout;
    ui::placeCaptioned(entry, m_quantity, QStringLiteral("种植数量"), 0, 0);
    ui::placeCaptioned(entry, m_harvest, QStringLiteral("预计采收日期"), 1, 0);
    entry->addWidget(notice, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(plantButton);
    buttons->addWidget(quit);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(entry, 2);
    layout->addLayout(buttons);
    layout->addWidget(mistaken);
    layout->addWidget(ended);

    connect(plantButton, &QPushButton::clicked, this, &Tcpzzf::plant);
    // Enter in the quantity plants, as the button does.
    connect(m_quantity, &QLineEdit::returnPressed, this, &Tcpzzf::plant);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(restockButton, &QPushButton::clicked, this, &Tcpzzf::restock);
    connect(mergeButton, &QPushButton::clicked, this, &Tcpzzf::merge);
    connect(removeButton, &QPushButton::clicked, this, &Tcpzzf::removeCompletely);
    connect(restartButton, &QPushButton::clicked, this, &Tcpzzf::restartCycle);
    return actions;
}

// Either opener may be empty; openPlot and the undo follow-up skip an empty one.
void Tcpzzf::setPlotOpeners(PlotOpener openWages, PlotOpener openWorkRecords)
{
    m_openWages = std::move(openWages);
    m_openWorkRecords = std::move(openWorkRecords);
}

void Tcpzzf::refresh()
{
    // The harvest date restarts at today. m_shownPlot is cleared so the plot found after the
    // re-read sets the quantity rule afresh.
    m_harvest->setDate(core::Clock::today());
    m_shownPlot.reset();
    run([this] {
        // Each grid is left on its first row, or on none when it reads empty.
        showRows(m_plotGrid, m_plots, connection(), m_planting.plots(), 0);
        showLots();
        showPlantings(0);
    });
}

void Tcpzzf::plotChosen()
{
    const std::optional<qint64> plot = currentKey(m_plotGrid, m_plots);
    // The same plot found again after a sort or a re-read keeps what was typed for it.
    if (!plot || plot == m_shownPlot)
        return;
    m_shownPlot = plot;
    // Single-plant is judged from the plot row's 备注 text. Such a plot plants exactly one, so the
    // field shows 1 and is locked, with a tooltip telling which rule applies.
    const bool single =
        Planting::isSinglePlant(m_plots->value(m_plotGrid->currentRow(), QStringLiteral("备注")).toString());
    if (single)
        m_quantity->setText(QStringLiteral("1"));
    else
        m_quantity->clear();
    m_quantity->setReadOnly(single);
    m_quantity->setToolTip(single ? Planting::kSinglePlantHint : Planting::kPlotHint);
    m_quantity->setAccessibleDescription(m_quantity->toolTip());
}

void Tcpzzf::showPlantings(std::optional<int> row)
{
    // row is passed on to showRows: 0 for the first row, or the row kept by restartCycle and
    // amendCell.
    showRows(m_plantedGrid, m_planted, connection(), m_planting.plantings(), row);
}

void Tcpzzf::showLots()
{
    showRows(m_lotGrid, m_lots, connection(), m_planting.lots(), 0);
}

void Tcpzzf::openPlot(const QString& plot)
{
    if (m_openWages)
        m_openWages(plot);
    if (m_openWorkRecords)
        m_openWorkRecords(plot);
}

void Tcpzzf::plant()
{
    run([this] {
        const std::optional<db::PickedRow> plotRow = m_plotGrid->pickedRow();
        // The plot's code is read now, before the re-reads below move the grid, for the windows
        // opened after success.
        const QString plot =
            plotRow ? db::readText(m_plots->value(m_plotGrid->currentRow(), QStringLiteral("土地编号")))
                    : QString();
        // Plot and lot go as picked rows, and Planting::plant decides what is missing or invalid;
        // the current user and Clock::now() record who planted and when.
        const PlantingEntry entry{plotRow, m_lotGrid->pickedRow(), m_quantity->text(), m_harvest->date(),
                                  context().session.CurrentUser};
        const db::Outcome outcome = m_planting.plant(entry, core::Clock::now());
        if (!outcome.accepted()) {
            // Whichever of the two changed, both are shown as they read now.
            if (outcome.refusal == db::rowChangedText())
                m_plotGrid->reread();
            // Each refusal is reported through the lot grid, and the typed quantity stays for
            // another try.
            showRefusal(outcome.refusal, m_lotGrid);
            return;
        }
        // On success the plantings stand on their first row and a locked single-plant 1 is kept.
        // The lots are read again before the message, and then the wage and work-record windows
        // open for the plot.
        showPlantings(0);
        if (!m_quantity->isReadOnly())
            m_quantity->clear();
        showLots();
        messages().information(this, outcome.done);
        openPlot(plot);
    });
}

void Tcpzzf::undo(bool intoChosenLot)
{
    run([this, intoChosenLot] {
        const std::optional<db::PickedRow> picked = m_plantedGrid->pickedRow();
        // checkUndo refuses before any question is asked, so an unfit pick never reaches the
        // confirmation.
        if (const db::Outcome checked = m_planting.checkUndo(picked); !checked.accepted()) {
            showRefusal(checked.refusal, m_plantedGrid);
            return;
        }
        // The plot code is read while the grid still stands on the planting being undone, before
        // the dialogs and re-reads.
        const QString plot =
            db::readText(m_planted->value(m_plantedGrid->currentRow(), QStringLiteral("土地编号")));
        if (!messages().askOkCancel(this,
                                    intoChosenLot ? Planting::kMergeQuestion : Planting::kRestockQuestion,
                                    Planting::kUndoQuestionTitle))
            return;
        const QDate today = core::Clock::today();
        const QString user = context().session.CurrentUser;
        // merge books the planting back into the lot chosen in the lot grid, while restock needs
        // no lot; both take today's date and the current user.
        const db::Outcome outcome = intoChosenLot
                                        ? m_planting.merge(picked, m_lotGrid->pickedRow(), today, user)
                                        : m_planting.restock(picked, today, user);
        if (outcome.refusal == db::rowChangedText()) {
            // The planting or the lot changed: both are shown as they read now, still chosen.
            m_lotGrid->reread();
            showRefusal(outcome.refusal, m_plantedGrid);
            return;
        }
        // Every outcome except a changed row re-reads lots and plantings, a refusal included.
        showLots();
        showPlantings(0);
        if (!outcome.accepted()) {
            messages().information(this, outcome.refusal);
            return;
        }
        // done may be empty, and then no success message is shown.
        if (!outcome.done.isEmpty())
            messages().information(this, outcome.done);
        // The follow-up opens the work records before the wages, the reverse of openPlot's order.
        if (messages().askOkCancel(this, Planting::kFollowUpQuestion, Planting::kFollowUpQuestionTitle)) {
            if (m_openWorkRecords)
                m_openWorkRecords(plot);
            if (m_openWages)
                m_openWages(plot);
        }
    });
}

void Tcpzzf::restock()
{
    undo(false);
}

void Tcpzzf::merge()
{
    undo(true);
}

void Tcpzzf::removeCompletely()
{
    run([this] {
        // No confirmation is asked here. A refusal goes to the planted grid, and success re-reads
        // it with the first row current.
        const db::Outcome outcome = m_planting.removeCompletely(m_plantedGrid->pickedRow());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_plantedGrid);
            return;
        }
        showPlantings(0);
    });
}

void Tcpzzf::restartCycle()
{
    run([this] {
        // The current row is kept so the re-read grid stands at the same position, clamped when
        // the list has grown shorter.
        const int row = m_plantedGrid->currentRow();
        const db::Outcome outcome = m_planting.restartCycle(m_plantedGrid->pickedRow(), core::Clock::now());
        if (!outcome.accepted()) {
            showRefusal(outcome.refusal, m_plantedGrid);
            return;
        }
        showPlantings(row);
    });
}

void Tcpzzf::amendCell(int row, const QString& column, const QString& text)
{
    // The picked row is taken from the model row the editor was on, before any re-read can move
    // it.
    const db::PickedRow picked = m_planted->pickedRow(row);
    run([&] {
        const db::Outcome outcome = m_planting.amend(picked, column, text);
        if (!outcome.accepted())
            messages().information(this, outcome.refusal);
    });
    // Read again once the cell editor has closed, so the grid shows what is stored, a refused edit
    // included.
    QTimer::singleShot(0, this, [this, row] { run([this, row] { showPlantings(row); }); });
}

} // namespace cropdesk::land
