#pragma once

#include "db/pickedrow.h"
#include "db/selection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::ui {

// A read-only table over a db::Selection that reads it a page at a time as the view scrolls,
// so a ledger of a million rows opens at once on either backend. A column named "rowkey"
// (db::Dialect::rowKeyColumn()) is the hidden row key: not shown, read with rowKey(). Sorting by a column reads the rows again in
// that order.
class SqlPageModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 200;

    explicit SqlPageModel(QObject* parent = nullptr);

    // Shows `selection` read through `connection`, from its first page. Throws DbError.
    void setSelection(const db::Connection& connection, const db::Selection& selection);
    void clear();
    const db::Selection& selection() const { return m_selection; }
    // The selection in the order the grid shows it now (after a title click, say), and the
    // connection it is read through (null when cleared): an export re-runs it for every row.
    db::Selection currentSelection() const;
    const db::Connection* connection() const { return m_connection; }

    // Column titles in the order of the selection's visible columns; missing ones show the
    // column's name.
    void setTitles(const QStringList& titles);
    void setAlignment(int column, Qt::Alignment alignment);

    QString columnName(int column) const;
    int columnIndex(const QString& name) const;
    QVariant value(int row, const QString& column) const;
    QVariant value(int row, int column) const;
    QVariant rowKey(int row) const;
    // The row as the grid shows it, for an action on it (no row: an invalid one).
    db::PickedRow pickedRow(int row) const;
    // The row holding `key`, read as far as needed; -1 when the query no longer gives it or it lies
    // too far down to read (kFarthestRowFound). `near` is where it was: without a sort order that
    // SQL can count by, rows are read up to a page past it.
    int rowOfKey(const QVariant& key, int near = 0);
    static constexpr int kFarthestRowFound = 50000;
    int rowsRead() const { return int(m_rows.size()); }
    // Reads the rows again in the order shown, from the first page.
    void reread();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    void readFailed(const QString& message);

private:
    QList<QVariantList> readPage(qsizetype offset);
    QString orderClause() const;
    int loadedRowOf(const QVariant& key) const;
    std::optional<qint64> positionOf(const QVariant& key) const;

    const db::Connection* m_connection = nullptr;
    db::Selection m_selection;
    QString m_sortColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_columns;      // visible column names
    QList<int> m_sourceColumns; // their positions in the result
    QList<bool> m_dateColumns;
    int m_keyColumn = -1;
    QList<QVariantList> m_rows;
    QStringList m_titles;
    QHash<int, Qt::Alignment> m_alignments;
    bool m_atEnd = true;
};

} // namespace cropdesk::ui
