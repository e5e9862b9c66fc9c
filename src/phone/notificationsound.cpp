/*
 * Copies the bundled notification sound from the resources into a folder, and deletes that copy
 * later only if this object created it.
 */
#include "phone/notificationsound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cropdesk::phone {

QString NotificationSound::defaultFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

NotificationSound::NotificationSound(const QString& folder)
    : m_path(QDir(folder).filePath(QStringLiteral("msg.mp3")))
{
    // An existing file, or a folder that cannot be made, leaves m_wrote false, so remove never
    // deletes that file.
    if (QFileInfo::exists(m_path) || !QDir().mkpath(folder))
        return;
    QFile sound(QStringLiteral(":/phone/msg.mp3"));
    QFile file(m_path);
    // NewOnly refuses a file that appeared after the existence check, so it is never overwritten.
    if (!sound.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    if (file.write(sound.readAll()) == sound.size())
        m_wrote = true;
    else
        file.remove();
}

NotificationSound::~NotificationSound()
{
    remove();
}

void NotificationSound::remove()
{
    if (m_wrote)
        QFile::remove(m_path);
    // Clearing the flag makes a second remove, such as the destructor's, do nothing.
    m_wrote = false;
}

} // namespace cropdesk::phone
