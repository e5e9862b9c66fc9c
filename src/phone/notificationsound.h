#pragma once

#include <QString>

namespace cropdesk::phone {

// The notification sound msg.mp3 that the phone carries: written into a folder at start unless a
// file of that name is there, and removed at the end only when this run wrote it.
class NotificationSound
{
public:
    // The program folder when the program may write there, otherwise the user's cache folder.
    static QString defaultFolder();

    explicit NotificationSound(const QString& folder);
    ~NotificationSound();
    NotificationSound(const NotificationSound&) = delete;
    NotificationSound& operator=(const NotificationSound&) = delete;

    QString filePath() const { return m_path; }
    bool wroteFile() const { return m_wrote; }
    void remove();

private:
    QString m_path;
    bool m_wrote = false;
};

} // namespace cropdesk::phone
