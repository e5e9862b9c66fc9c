#include "ui/datagrid.h"

#include <algorithm>

#include "ui/gridexport.h"
#include "ui/sqlpagemodel.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QResizeEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

namespace cropdesk::ui {

// Adds the title styles and row colours to whatever model the grid shows.
class DataGrid::Proxy : public QIdentityProxyModel
{
public:
    explicit Proxy(DataGrid* grid) : QIdentityProxyModel(grid), m_grid(grid) {}

    std::function<QColor(int)> rowColor;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal) {
            const SortState state = m_grid->sortState(section);
            if (state != SortState::None) {
                if (role == Qt::ForegroundRole)
                    return state == SortState::Ascending ? ascendingTitleColor() : descendingTitleColor();
                if (role == Qt::FontRole) {
                    QFont font = m_grid->horizontalHeader()->font();
                    font.setBold(true);
                    return font;
                }
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && rowColor) {
            const QColor color = rowColor(index.row());
            if (color.isValid())
                return color;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    DataGrid* m_grid;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_proxy(new Proxy(this))
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are chosen whole with the arrow keys; Tab moves on to the next control, so a keyboard
    // user is never caught walking the cells of a grid.
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);

    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Base, Qt::white);
        colors.setColor(group, QPalette::AlternateBase, evenRowBackground());
        colors.setColor(group, QPalette::Highlight, selectedBackground());
        colors.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colors);

    // Every grid exports its rows from its context menu; the keys work while the grid has focus.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto addExport = [this](const QString& text, const QString& keys, exporting::Format format) {
        auto* action = new QAction(text, this);
        action->setShortcut(QKeySequence(keys));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, format] { exportGridInteractively(*this, format); });
        addAction(action);
    };
    addExport(exportToExcelText(), QStringLiteral("Ctrl+Shift+E"), exporting::Format::Xlsx);
    addExport(exportToCsvText(), QStringLiteral("Ctrl+Shift+C"), exporting::Format::Csv);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitShownRows(true); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_titleSorting)
            sortByTitle(column);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { Q_EMIT rowChosen(index.row()); });
}

void DataGrid::setRowColouring(bool on)
{
    setAlternatingRowColors(on);
    const QPalette plain = QApplication::palette(this);
    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight, on ? selectedBackground() : plain.color(group, QPalette::Highlight));
        colors.setColor(group, QPalette::HighlightedText,
                        on ? QColor(Qt::white) : plain.color(group, QPalette::HighlightedText));
    }
    setPalette(colors);
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = model;
    m_proxy->setSourceModel(model);
    QTableView::setModel(m_proxy);
    if (model) {
        // A new query starts unsorted.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (!m_inSort) {
                m_sortColumn = -1;
                Q_EMIT m_proxy->headerDataChanged(Qt::Horizontal, 0, qMax(0, m_proxy->columnCount() - 1));
            }
            fitShownRows(false);
        });
        // Rows read on scrolling only ever widen a column, so the grid does not jump under the mouse.
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int, int) {
            if (!parent.isValid())
                fitShownRows(true);
        });
        fitShownRows(false);
    }
}

void DataGrid::setTitleSorting(bool enabled)
{
    m_titleSorting = enabled;
    setToolTip(enabled ? QStringLiteral("点击标题排序！") : QString());
}

DataGrid::SortState DataGrid::sortState(int column) const
{
    if (column != m_sortColumn)
        return SortState::None;
    return m_sortOrder == Qt::AscendingOrder ? SortState::Ascending : SortState::Descending;
}

void DataGrid::sortByTitle(int column)
{
    if (!m_source || column < 0 || column >= m_proxy->columnCount())
        return;
    const Qt::SortOrder order = (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                                : Qt::AscendingOrder;
    // The rows are read again in the new order; the chosen one stays chosen.
    const int row = currentRow();
    const QVariant key = pageModel() ? pageModel()->rowKey(row) : QVariant();
    m_inSort = true;
    m_source->sort(column, order);
    m_inSort = false;
    m_sortColumn = column;
    m_sortOrder = order;
    Q_EMIT m_proxy->headerDataChanged(Qt::Horizontal, 0, m_proxy->columnCount() - 1);
    if (row >= 0)
        standOnKey(key, row);
}

SqlPageModel* DataGrid::pageModel() const
{
    // An identity proxy in between (one that makes columns editable, say) keeps the rows as they are.
    QAbstractItemModel* model = m_source;
    while (auto* identity = qobject_cast<QIdentityProxyModel*>(model))
        model = identity->sourceModel();
    return qobject_cast<SqlPageModel*>(model);
}

void DataGrid::standOnKey(const QVariant& key, int near)
{
    SqlPageModel* model = pageModel();
    const int row = model && !key.isNull() ? model->rowOfKey(key, near) : -1;
    if (row < 0) {
        setCurrentIndex({});
        return;
    }
    const QModelIndex index = m_proxy->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
}

std::optional<db::PickedRow> DataGrid::pickedRow() const
{
    const int row = currentRow();
    SqlPageModel* model = pageModel();
    if (row < 0 || !model || row >= model->rowCount())
        return std::nullopt;
    return model->pickedRow(row);
}

void DataGrid::reread()
{
    SqlPageModel* model = pageModel();
    if (!model)
        return;
    const int row = currentRow();
    const QVariant key = model->rowKey(row);
    m_inSort = true; // the shown order stays
    model->reread();
    m_inSort = false;
    if (row >= 0)
        standOnKey(key, row);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    m_byKeyboard = true;
    QTableView::keyPressEvent(event);
    m_byKeyboard = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_byKeyboard && current.isValid() && current.row() != previous.row())
        Q_EMIT rowChosen(current.row());
}

void DataGrid::setRowTextColor(std::function<QColor(int row)> rule)
{
    m_proxy->rowColor = std::move(rule);
}

void DataGrid::fitColumns()
{
    fitColumns(0, m_proxy->rowCount(), false);
}

// A filled grid fits the rows it shows (and a screenful more while it is not laid out yet), so a
// page of hundreds of rows costs no more than what is seen; scrolling widens for the rows that
// come into view, and the focus fits every loaded row.
void DataGrid::fitShownRows(bool widenOnly)
{
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    const int first = qMax(0, rowAt(0));
    const int shown = isVisible() ? viewport()->height() / rowHeight + 2 : kRowsFittedUnseen;
    fitColumns(first, first + shown, widenOnly);
}

void DataGrid::fitColumns(int fromRow, int toRow, bool widenOnly)
{
    if (!m_source)
        return;
    // A cell draws its text inside the style's focus-frame margin on either side; the header's
    // size hint already holds its margins, the sort indicator and the title's own (bold) font.
    // Measuring the text alone keeps this cheap on a page of many rows.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const QFontMetrics cells = fontMetrics();
    for (int column = 0; column < m_proxy->columnCount(); ++column) {
        int widest = widenOnly ? columnWidth(column) - 5 : horizontalHeader()->sectionSizeHint(column);
        for (int row = fromRow; row < qMin(toRow, m_proxy->rowCount()); ++row)
            widest = qMax(widest, cells.horizontalAdvance(m_proxy->index(row, column).data().toString()) + margins);
        setColumnWidth(column, widest + 5);
    }
}

void DataGrid::standOnRow(int row)
{
    if (!m_source)
        return;
    while (m_source->canFetchMore({}) && row >= m_source->rowCount())
        m_source->fetchMore({});
    const int rows = m_proxy->rowCount();
    if (rows > 0)
        setCurrentIndex(m_proxy->index(std::clamp(row, 0, rows - 1), 0));
}

int DataGrid::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void DataGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    fitColumns();
}

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A taller grid shows rows that were not fitted yet.
    if (event->size().height() > event->oldSize().height())
        fitShownRows(true);
}

void DataGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (!accessibleName().isEmpty())
        return;
    for (QWidget* above = parentWidget(); above && !above->isWindow(); above = above->parentWidget()) {
        if (const auto* group = qobject_cast<QGroupBox*>(above)) {
            setAccessibleName(group->title());
            return;
        }
    }
}

} // namespace cropdesk::ui
