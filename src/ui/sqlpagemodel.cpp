/*
 * Serves a SQL selection to item views kPageSize rows at a time. setSelection and reread run the
 * query with LIMIT and OFFSET for the first page; each fetchMore reads the next page at the count
 * already loaded, until a short page sets m_atEnd. The first page read also fixes the column
 * layout, setting the row-key column apart from the visible ones. Sorting replaces the ORDER BY
 * and rereads from row 0. rowOfKey finds a row by key, asking SQL for its position under a header
 * sort, otherwise reading on from a hint. Read failures while scrolling go out through readFailed,
 * not as exceptions.
 */
#include "ui/sqlpagemodel.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "db/query.h"
#include "ui/display.h"

#include <QSqlRecord>

namespace cropdesk::ui {

SqlPageModel::SqlPageModel(QObject* parent) : QAbstractTableModel(parent) {}

void SqlPageModel::setSelection(const db::Connection& connection, const db::Selection& selection)
{
    beginResetModel();
    m_connection = &connection;
    m_selection = selection;
    // Clearing the sort column lets the new selection start in its own orderBy; titles and
    // alignments are kept.
    m_sortColumn.clear();
    m_rows.clear();
    m_columns.clear();
    m_sourceColumns.clear();
    m_dateColumns.clear();
    m_keyColumn = -1;
    m_atEnd = false;
    // If the first read fails, the model is left empty and at its end, the reset is closed so
    // views stay consistent, and the error goes on to the caller.
    try {
        m_rows = readPage(0);
    } catch (...) {
        m_atEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

void SqlPageModel::clear()
{
    beginResetModel();
    m_connection = nullptr;
    m_selection = {};
    m_rows.clear();
    // m_atEnd stops views from fetching while there is no connection.
    m_atEnd = true;
    endResetModel();
}

void SqlPageModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void SqlPageModel::setAlignment(int column, Qt::Alignment alignment)
{
    m_alignments.insert(column, alignment);
}

QString SqlPageModel::orderClause() const
{
    QString order;
    if (!m_sortColumn.isEmpty()) {
        // Sorting by amount descending gives "amount" DESC, with the row-key alias added when the
        // result has a key, so rows with equal amounts keep one order across pages.
        order = QLatin1Char('"') + m_sortColumn + QLatin1Char('"') +
                (m_sortOrder == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        if (m_keyColumn >= 0)
            order += QStringLiteral(", ") + db::Dialect::rowKeyAlias();
    } else {
        // Without a header sort the selection's own orderBy applies; an empty one gives no clause.
        order = m_selection.orderBy;
    }
    return order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order;
}

db::Selection SqlPageModel::currentSelection() const
{
    db::Selection current = m_selection;
    // The " ORDER BY " prefix is stripped so orderBy holds only the ordering terms.
    current.orderBy = orderClause().mid(QStringLiteral(" ORDER BY ").size());
    return current;
}

QList<QVariantList> SqlPageModel::readPage(qsizetype offset)
{
    db::Query query(*m_connection, m_selection.sql + orderClause() + QStringLiteral(" LIMIT ? OFFSET ?"));
    // Bound in placeholder order: the selection's own parameters, then the page size and the
    // offset.
    query.bindAll(m_selection.params).bind(kPageSize).bind(qint64(offset));
    query.exec();

    // The layout is learned once after setSelection; the first key column found wins and is left
    // out of m_columns, so views never show it.
    if (m_sourceColumns.isEmpty()) {
        const QSqlRecord record = query.raw().record();
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            if (name == db::Dialect::rowKeyAlias()) {
                if (m_keyColumn < 0)
                    m_keyColumn = i;
                continue;
            }
            m_columns << name;
            m_sourceColumns << i;
            m_dateColumns << isDateColumn(name);
        }
    }

    QList<QVariantList> rows;
    rows.reserve(kPageSize);
    // Each stored row keeps every result column, key included; m_sourceColumns maps a visible
    // column to its place in it.
    const int width = query.raw().record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row << query.value(i);
        rows << row;
    }
    // A short page is the last one; a full last page leaves m_atEnd false, and the next fetch
    // reads an empty page and sets it.
    m_atEnd = rows.size() < kPageSize;
    return rows;
}

QString SqlPageModel::columnName(int column) const
{
    return m_columns.value(column);
}

int SqlPageModel::columnIndex(const QString& name) const
{
    return int(m_columns.indexOf(name));
}

QVariant SqlPageModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_sourceColumns.size())
        return {};
    return m_rows.at(row).at(m_sourceColumns.at(column));
}

QVariant SqlPageModel::value(int row, const QString& column) const
{
    return value(row, columnIndex(column));
}

QVariant SqlPageModel::rowKey(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_keyColumn < 0)
        return {};
    return m_rows.at(row).at(m_keyColumn);
}

db::PickedRow SqlPageModel::pickedRow(int row) const
{
    const QVariant key = rowKey(row);
    // No key column or a null key gives a default PickedRow.
    if (key.isNull())
        return {};
    db::PickedRow picked(key.toLongLong());
    // The query and its parameters are recorded without the grid's order; shown holds the whole
    // stored row.
    picked.shownBy = {m_selection.sql, m_selection.params, {}};
    picked.shown = m_rows.at(row);
    return picked;
}

int SqlPageModel::loadedRowOf(const QVariant& key) const
{
    if (m_keyColumn < 0 || key.isNull())
        return -1;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).at(m_keyColumn) == key)
            return int(row);
    }
    return -1;
}

// Where the row of `key` stands in a title's sort order, counted by SQL (one pass over the
// query), so a row far down is found without reading the rows above it into the grid.
std::optional<qint64> SqlPageModel::positionOf(const QVariant& key) const
{
    // Without a header sort there is no ordering to count by, so rowOfKey reads on from its hint
    // instead.
    if (m_sortColumn.isEmpty() || m_keyColumn < 0)
        return std::nullopt;
    const QString rowKey = db::Dialect::rowKeyAlias();
    // ROW_NUMBER numbers rows from 1 in the same order as the pages, and the outer filter keeps
    // the key's row, so n = 451 means grid row 450.
    db::Query query(*m_connection, QStringLiteral("SELECT n FROM (SELECT %1, ROW_NUMBER() OVER (ORDER BY %2) AS n FROM (%3) shown) "
                                                  "numbered WHERE %1 = ?")
                                       .arg(rowKey, orderClause().mid(QStringLiteral(" ORDER BY ").size()), m_selection.sql));
    query.bindAll(m_selection.params).bind(key).exec();
    // A key the query no longer gives yields -1, which rowOfKey treats as not found.
    if (!query.next())
        return -1;
    return query.value(0).toLongLong() - 1;
}

int SqlPageModel::rowOfKey(const QVariant& key, int near)
{
    if (key.isNull() || !m_connection)
        return -1;
    if (const int loaded = loadedRowOf(key); loaded >= 0)
        return loaded;
    // Fallback: with near = 350, rows are read until 550 are loaded.
    qint64 until = qint64(near) + kPageSize;
    try {
        if (const std::optional<qint64> position = positionOf(key)) {
            // Position 49999 reads 50000 rows; anything farther is not loaded.
            if (*position < 0 || *position >= kFarthestRowFound)
                return -1;
            until = *position + 1;
        }
    } catch (const db::Error& failure) {
        Q_EMIT readFailed(failure.message());
        return -1;
    }
    // Stops once enough rows are loaded, at the end, or when a fetch adds nothing, as after a
    // failed read.
    while (m_rows.size() < until && canFetchMore()) {
        const qsizetype before = m_rows.size();
        fetchMore();
        if (m_rows.size() == before)
            break;
    }
    return loadedRowOf(key);
}

void SqlPageModel::reread()
{
    if (!m_connection)
        return;
    beginResetModel();
    m_rows.clear();
    m_atEnd = false;
    // Unlike setSelection, a failure here is emitted, not thrown; the column layout is kept, so
    // readPage does not learn it again.
    try {
        m_rows = readPage(0);
    } catch (const db::Error& failure) {
        m_atEnd = true;
        endResetModel();
        Q_EMIT readFailed(failure.message());
        return;
    }
    endResetModel();
}

int SqlPageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SqlPageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SqlPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The column's date flag tells displayText how to format the value.
        return displayText(value(index.row(), index.column()), m_dateColumns.value(index.column()));
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (m_alignments.contains(index.column()))
            return QVariant::fromValue(m_alignments.value(index.column()) | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant SqlPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return section < m_titles.size() ? m_titles.at(section) : m_columns.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

bool SqlPageModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd && m_connection;
}

void SqlPageModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    QList<QVariantList> added;
    try {
        added = readPage(m_rows.size());
    } catch (const db::Error& failure) {
        m_atEnd = true;
        Q_EMIT readFailed(failure.message());
        return;
    }
    // An empty page inserts nothing; readPage has already set m_atEnd.
    if (added.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    m_rows << added;
    endInsertRows();
}

void SqlPageModel::sort(int column, Qt::SortOrder order)
{
    // Ignored when cleared or for a column outside the visible ones.
    if (!m_connection || column < 0 || column >= m_columns.size())
        return;
    m_sortColumn = m_columns.at(column);
    m_sortOrder = order;
    reread();
}

} // namespace cropdesk::ui
