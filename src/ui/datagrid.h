#pragma once

#include "db/pickedrow.h"

#include <QColor>
#include <QTableView>
#include <functional>
#include <optional>

class QIdentityProxyModel;

namespace cropdesk::ui {

// The grid every screen uses: read-only, whole rows selected, the selected row white on
// RGB(128,128,192), odd records on white and even ones on RGB(192,220,192). With sorting on
// (the hint "点击标题排序！"), a title click sorts ascending with the title in bold red, a second
// click on it descending in bold blue, and every other title goes back to normal. When filled and
// on focus each column is widened to its widest text or title as drawn, plus 5 pixels.
// A grid without an accessible name takes the caption of the group box it sits in, so a
// screen reader says which table it is. Its context menu exports the rows of its query to
// Excel or CSV (Ctrl+Shift+E, Ctrl+Shift+C).
// Over a SqlPageModel the row the user chose stays chosen, found again by its hidden key, when the
// grid is sorted by a title or read again; where it is gone the grid stands on no row.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    enum class SortState { None, Ascending, Descending };

    static QColor selectedBackground() { return QColor(128, 128, 192); }
    static QColor evenRowBackground() { return QColor(192, 220, 192); }
    static QColor ascendingTitleColor() { return Qt::red; }
    static QColor descendingTitleColor() { return Qt::blue; }

    static QString exportToExcelText() { return QStringLiteral("导出到Excel…"); }
    static QString exportToCsvText() { return QStringLiteral("导出到CSV…"); }

    explicit DataGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QAbstractItemModel* sourceModel() const { return m_source; }

    void setTitleSorting(bool enabled);
    SortState sortState(int column) const;
    // The title click, also callable directly.
    void sortByTitle(int column);

    // Off: no alternating rows and the style's own selection colours, for the few grids drawn plain.
    void setRowColouring(bool on);

    // A text colour per row (red for negative amounts, say); an invalid colour keeps the default.
    void setRowTextColor(std::function<QColor(int row)> rule);

    void fitColumns();
    // The source row of the current index, or -1.
    int currentRow() const;
    // Makes `row` (clamped to the rows there are) the current row, reading further pages of the
    // model only as far as that row; does nothing on an empty grid.
    void standOnRow(int row);
    // The current row as shown, for an action on it; nothing when the grid stands on no row.
    std::optional<db::PickedRow> pickedRow() const;
    // Reads the rows again in the order shown and stands on the row that was current, where it still
    // is; the view keeps it in sight.
    void reread();

Q_SIGNALS:
    // The user chose a row: clicked it, or moved onto it with the keyboard.
    void rowChosen(int row);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kRowsFittedUnseen = 50;
    void fitShownRows(bool widenOnly);
    void fitColumns(int fromRow, int toRow, bool widenOnly);
    class SqlPageModel* pageModel() const;
    // Stands on the row of `key` (near where it was), or on no row when it is gone.
    void standOnKey(const QVariant& key, int near);

    class Proxy;
    Proxy* m_proxy = nullptr;
    QAbstractItemModel* m_source = nullptr;
    bool m_titleSorting = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_inSort = false;
    bool m_byKeyboard = false;
};

} // namespace cropdesk::ui
