/*
 * Builds the program's open, save and folder dialogs on one path: each public function sets up a
 * QFileDialog for its mode and hands it to run(). run() uses Qt's own dialog, puts the FileColumns
 * proxy in front of its file-system model, keeps it on top and application-modal, and returns the
 * first chosen path or an empty string. FileColumns sends each cell's display and accessible text
 * through fileColumnText(), which rewrites the size, type and time cells from the QFileSystemModel
 * and leaves the rest as Qt showed them.
 */
#include "ui/filedialogs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QIdentityProxyModel>

namespace cropdesk::ui {

namespace {

// The columns Qt fills in the system's language and date form, in the program's own instead:
// the titles, a folder's or file's type and the time it was changed. Views and screen readers
// both read them from here.
class FileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        // Only display and accessible text are rewritten; other roles, such as icons, pass through
        // unchanged.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return shown;
        // The proxy index is mapped back first because fileColumnText recognises the file model by
        // casting index.model(); with the proxy index the cast would fail and Qt's text would
        // stay.
        return fileColumnText(mapToSource(index), shown.toString());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles{QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"),
                                        QStringLiteral("修改日期")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
            return titles.at(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

QString run(QFileDialog& dialog)
{
    // setProxyModel takes effect only on Qt's own dialog, so this option is needed for the
    // rewritten columns.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Parented to the dialog, so the proxy is deleted with it.
    dialog.setProxyModel(new FileColumns(&dialog));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    // value(0) gives an empty string when nothing is selected, the same as a cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

QString fileColumnText(const QModelIndex& index, const QString& shown)
{
    const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
    if (!files)
        return shown;
    switch (index.column()) {
    case 1:
        if (files->isDir(index))
            return shown;
        // Sizes in the Chinese form with no decimals, in the traditional 1024-based units.
        return QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(files->size(index), 0, QLocale::DataSizeTraditionalFormat);
    case 2: {
        const QFileInfo info = files->fileInfo(index);
        if (info.isDir())
            return QStringLiteral("文件夹");
        // report.pdf shows as "PDF 文件"; a file without a suffix as plain "文件".
        return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix().toUpper() + QStringLiteral(" 文件");
    }
    case 3:
        // A fixed pattern, so the time reads the same whatever the locale.
        return files->lastModified(index).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        return shown;
    }
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                    const QString& suffix)
{
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    dialog.selectFile(suggested);
    return run(dialog);
}

QString askOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

QString askFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

} // namespace cropdesk::ui
