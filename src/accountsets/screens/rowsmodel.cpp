/*
 * Holds every row in memory but hands the view only the first m_shown of them. setRows and sort
 * set m_shown back to one page, and fetchMore adds a page at a time as the view scrolls. data
 * renders values through ui::displayText using per-column date flags computed in setRows, and
 * gives the raw value under EditRole.
 */
#include "accountsets/screens/rowsmodel.h"

#include "accountsets/crosssummary.h"
#include "ui/display.h"
#include "ui/sqlpagemodel.h"

#include <algorithm>

namespace cropdesk::accountsets {

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowsModel::setRows(const QStringList& columns, QList<QVariantList> rows)
{
    beginResetModel();
    m_columns = columns;
    m_dateColumns.clear();
    for (const QString& column : columns)
        m_dateColumns << ui::isDateColumn(column);
    m_rows = std::move(rows);
    m_shown = int(std::min<qsizetype>(m_rows.size(), ui::SqlPageModel::kPageSize));
    endResetModel();
}

void RowsModel::clear()
{
    // The columns are kept so the header stays while the grid is empty.
    setRows(m_columns, {});
}

int RowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int RowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    // Rows past m_shown are not yet known to the view, so they are answered as empty too.
    if (!index.isValid() || index.row() >= m_shown || index.column() >= m_columns.size())
        return {};
    // Each row must hold a value for every column.
    const QVariant& value = m_rows.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return ui::displayText(value, m_dateColumns.at(index.column()));
    case Qt::EditRole:
        return value;
    default:
        return {};
    }
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

bool RowsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_shown < m_rows.size();
}

void RowsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // With 2.5 pages of rows, setRows shows one page, the first fetchMore adds a full page and the
    // second adds the last half.
    const int more = int(std::min<qsizetype>(m_rows.size() - m_shown, ui::SqlPageModel::kPageSize));
    // more is at least 1 here because canFetchMore passed, so the inserted range is never empty.
    beginInsertRows({}, m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}

void RowsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        return;
    beginResetModel();
    // A stable sort keeps rows with equal keys in their previous order, in descending order as
    // well, so sorting by one column and then another keeps the first order within ties.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [column, order](const QVariantList& a, const QVariantList& b) {
                         const int compared = compareValues(a.at(column), b.at(column), &chineseOrder());
                         return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
                     });
    // Sorting changes which rows fall in the first page, so the view starts again from one page.
    m_shown = int(std::min<qsizetype>(m_rows.size(), ui::SqlPageModel::kPageSize));
    endResetModel();
}

} // namespace cropdesk::accountsets
