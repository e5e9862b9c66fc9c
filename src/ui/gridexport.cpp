/*
 * Exports a DataGrid's visible columns to CSV or Excel through exporting::exportTable. exportGrid
 * builds the column list from the grid's source model, then either hands over the SqlPageModel's
 * query and connection so the rows are re-read, or copies the rows another model holds. A progress
 * dialog driven by the export's callback lets the user cancel. exportGridInteractively picks the
 * file through a replaceable picker and reports through a replaceable Messages object; both live
 * in function-local statics and persist until set again.
 */
#include "ui/gridexport.h"

#include "ui/datagrid.h"
#include "ui/display.h"
#include "ui/filedialogs.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>

namespace cropdesk::ui {

namespace {

ExportPathPicker& picker()
{
    // Empty until setExportPathPicker fills it; an empty function makes exportGridInteractively
    // fall back to askPath.
    static ExportPathPicker chosen;
    return chosen;
}

Messages*& messagesShown()
{
    static Messages* messages = nullptr;
    return messages;
}

Messages& messages()
{
    static QtMessages boxes;
    // A null pointer means the real boxes; the pointer is not owned, so its object must outlive
    // every export that reports through it.
    return messagesShown() ? *messagesShown() : boxes;
}

QString suffixOf(exporting::Format format)
{
    return format == exporting::Format::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
}

QString askPath(QWidget* parent, exporting::Format format, const QString& suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const bool excel = format == exporting::Format::Xlsx;
    QString path = askSaveFile(parent, excel ? QStringLiteral("导出到Excel") : QStringLiteral("导出到CSV"),
                               QDir(folder).filePath(suggestedName),
                               excel ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"));
    // The check ignores case, so REPORT.XLSX is kept, while report.txt becomes report.txt.csv.
    if (!path.isEmpty() && !path.endsWith(suffixOf(format), Qt::CaseInsensitive))
        path += suffixOf(format);
    return path;
}

} // namespace

void setExportPathPicker(ExportPathPicker chosen)
{
    picker() = std::move(chosen);
}

void setExportMessages(Messages* messages)
{
    messagesShown() = messages;
}

exporting::Result exportGrid(DataGrid& grid, exporting::Format format, const QString& path)
{
    QAbstractItemModel* model = grid.sourceModel();
    const auto* paged = qobject_cast<const SqlPageModel*>(model);
    QList<exporting::Column> columns;
    QList<int> shown;
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        // Without a SqlPageModel the column number is used as the name, and no column is marked as
        // a date.
        const QString name = paged ? paged->columnName(column) : QString::number(column);
        columns << exporting::Column{name, model->headerData(column, Qt::Horizontal).toString(),
                                     paged && isDateColumn(name)};
        shown << column;
    }

    exporting::Source source;
    // A SqlPageModel with no connection leaves the source empty.
    if (paged && paged->connection()) {
        source.connection = paged->connection();
        source.selection = paged->currentSelection();
    } else if (model && !paged) {
        // A model that hands its rows to the view in pages holds more than it shows yet.
        while (model->canFetchMore({}))
            model->fetchMore({});
        for (int row = 0; row < model->rowCount(); ++row) {
            QVariantList values;
            for (int column : shown)
                values << model->index(row, column).data(Qt::EditRole);
            source.rows << values;
        }
    }

    // A range of 0 to 0 shows a busy bar until the first callback sets the maximum.
    QProgressDialog progress(QStringLiteral("正在导出，请稍候…"), QStringLiteral("取消"), 0, 0, &grid);
    progress.setWindowTitle(format == exporting::Format::Xlsx ? QStringLiteral("导出到Excel")
                                                              : QStringLiteral("导出到CSV"));
    progress.setWindowModality(Qt::WindowModal);
    // The window appears only if the export runs over half a second; with auto reset and close
    // off, reaching the maximum does not hide it during the export.
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    return exporting::exportTable(source, columns, format, path, [&](qint64 written, qint64 total) {
        // Clamped because QProgressDialog counts in int.
        progress.setMaximum(int(qMin<qint64>(total, INT_MAX)));
        progress.setValue(int(qMin<qint64>(written, INT_MAX)));
        // Events are processed so a click on Cancel registers; returning false asks exportTable to
        // stop.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void exportGridInteractively(DataGrid& grid, exporting::Format format)
{
    QString suggested = grid.accessibleName().isEmpty() ? QStringLiteral("导出") : grid.accessibleName();
    // Characters Windows forbids in file names are removed, so a grid named "A/B" suggests
    // "AB.csv".
    suggested.remove(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")));
    suggested += suffixOf(format);
    const QString path = picker() ? picker()(&grid, format, suggested) : askPath(&grid, format, suggested);
    if (path.isEmpty())
        return;
    const exporting::Result result = exportGrid(grid, format, path);
    // A cancelled export is not reported.
    if (result.cancelled)
        return;
    if (!result.ok()) {
        messages().warning(&grid, QStringLiteral("导出失败：%1").arg(result.error));
        return;
    }
    messages().information(
        &grid, QStringLiteral("已导出 %1 行到 %2。").arg(result.rows).arg(QDir::toNativeSeparators(path)));
}

} // namespace cropdesk::ui
