#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantList>

namespace cropdesk::accountsets {

// A read-only table over rows the program holds (combined from several account sets), shown as
// the grids show database rows: numbers in their general form, dates in the short date form,
// titled with the column names. The view is handed the rows a page at a time as it scrolls, as
// the database grids read them, so that a grid of many rows opens and fits its columns at once.
// A title click sorts all the rows held.
class RowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RowsModel(QObject* parent = nullptr);

    void setRows(const QStringList& columns, QList<QVariantList> rows);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_columns;
    QList<bool> m_dateColumns;
    QList<QVariantList> m_rows;
    int m_shown = 0; // rows handed to the view so far
};

} // namespace cropdesk::accountsets
