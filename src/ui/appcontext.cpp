/*
 * Supplies the fixed program texts and starts programs, documents or web pages for the main
 * window. startFromFolder treats a name with an http or https scheme as a web page. Otherwise it
 * looks the name up in the folder, where a missing file fails, except "calc", which falls back to
 * the first desktop calculator on the search path. An executable starts detached in that folder;
 * any other file opens with the desktop's default handler.
 */
#include "ui/appcontext.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace cropdesk::ui {

QString applicationTitle()
{
    return QStringLiteral("Tillora种植业管理系统  2016");
}

QString makerWebPage()
{
    return QStringLiteral("https://www.tillora.com.cn");
}

bool startFromFolder(const QString& folder, const QString& name)
{
    if (const QUrl page(name); page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http"))
        return QDesktopServices::openUrl(page);
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.exists()) {
        // The old system started "calc.exe"; here it is whichever calculator the desktop has.
        if (name == QLatin1String("calc")) {
            for (const char* calculator : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"}) {
                const QString program = QStandardPaths::findExecutable(QString::fromLatin1(calculator));
                if (!program.isEmpty())
                    return QProcess::startDetached(program, {});
            }
        }
        return false;
    }
    // Directories are excluded because they can carry the executable bit too.
    if (file.isExecutable() && !file.isDir())
        return QProcess::startDetached(file.absoluteFilePath(), {}, folder);
    // A document (the user manual): whatever the desktop opens it with.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

} // namespace cropdesk::ui
