#include "ui/appcontext.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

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
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isExecutable())
        return false;
    return QProcess::startDetached(path, {}, folder);
}

} // namespace cropdesk::ui
