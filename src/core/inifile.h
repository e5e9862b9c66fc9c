#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace cropdesk::core {

// A plain INI file (hjpz.ini, bjtp.ini): UTF-8 text whose section and key names are written as
// they stand, Chinese included. Lines it does not change are written back as they were read.
// A missing file, section or key reads as empty text.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(QString path);

    // The most a settings file may hold; a larger one is refused, not read.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // Reads the file at path(); a missing file gives an empty one. False at once, with
    // errorString() "无法读取 <path>：<why>", when it exists but is no regular file (a folder, a
    // pipe, a device), is larger than kMaxBytes, cannot be read or is UTF-16 text.
    bool load();
    // Writes the whole file at once, through a new file that replaces the old one only when
    // complete; false, with errorString() "无法写入 <path>：<why>", when it cannot. `written` is
    // told when every byte is out but the old file still stands (a test stops the program there).
    bool save(const std::function<void()>& written = {});

    const QString& path() const { return m_path; }
    QString errorString() const { return m_error; }

    QString value(const QString& section, const QString& key) const;
    bool contains(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);

    QByteArray toBytes() const;
    void parse(const QByteArray& bytes);

private:
    struct Line
    {
        QString text;    // the line as read (or as it will be written)
        QString section; // the section it belongs to
        QString key;     // set for key=value lines
        QString value;
    };
    qsizetype findKey(const QString& section, const QString& key) const;

    QString m_path;
    QString m_error;
    QList<Line> m_lines;
    QString m_newline = QStringLiteral("\r\n");
};

} // namespace cropdesk::core
