#include "core/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cropdesk::core {

namespace {

// Qt's reasons are English; the program says them in its own words.
QString reasonOf(const QFileDevice& file)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有权限");
    case QFileDevice::ReadError:
        return QStringLiteral("读取出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入出错");
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘已满或系统资源不足");
    case QFileDevice::OpenError:
        return QStringLiteral("无法打开文件");
    default:
        return QStringLiteral("文件操作失败");
    }
}

// UTF-16 (Windows Notepad's "Unicode") puts a zero byte beside every ASCII character; read as
// UTF-8 or GB18030 it would give keys that silently match nothing.
bool looksLikeUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0');
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::load()
{
    m_lines.clear();
    m_error.clear();
    const auto fail = [this](const QString& reason) {
        m_error = QStringLiteral("无法读取 %1：%2").arg(m_path, reason);
        return false;
    };
    const auto notAFile = [&] {
        return fail(QStringLiteral("这不是普通文件（是命名管道、设备或其他特殊文件），请换成普通的文本文件"));
    };
    const auto tooLarge = [&](qint64 size) {
        return fail(QStringLiteral("文件太大（%1 字节），配置文件最多 %2 字节").arg(size).arg(kMaxBytes));
    };
    // A pipe or a device in the file's place would block the program or never end: only a
    // regular file is opened, and never read past the limit.
    const QFileInfo info(m_path);
    if (!info.exists())
        return true;
    if (info.isDir())
        return fail(QStringLiteral("这是一个文件夹，不是文件"));
    if (!info.isFile())
        return notAFile();
    if (info.size() > kMaxBytes)
        return tooLarge(info.size());

    QFile file;
#ifdef Q_OS_UNIX
    // Non-blocking, and checked again on what was opened: the name may have been swapped for a
    // pipe since.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        QFile named(m_path);
        named.open(QIODevice::ReadOnly);
        return fail(reasonOf(named));
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return notAFile();
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(reasonOf(file));
    }
#else
    file.setFileName(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reasonOf(file));
#endif
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(reasonOf(file));
    if (bytes.size() > kMaxBytes)
        return tooLarge(std::max<qint64>(bytes.size(), file.size()));
    if (looksLikeUtf16(bytes))
        return fail(QStringLiteral("文件是 UTF-16（Unicode）编码，请另存为 UTF-8 编码"));
    parse(bytes);
    return true;
}

void IniFile::parse(const QByteArray& bytes)
{
    m_lines.clear();
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    // Files written on an old Chinese Windows are in the local code page, not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        QStringDecoder gb18030("GB18030");
        if (gb18030.isValid())
            text = gb18030.decode(data);
    }

    m_newline = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n')) ? QStringLiteral("\r\n")
                                                                                          : QStringLiteral("\n");
    QStringList rawLines = text.split(QLatin1Char('\n'));
    if (!rawLines.isEmpty() && rawLines.constLast().isEmpty())
        rawLines.removeLast();

    QString section;
    for (QString raw : rawLines) {
        // All of them: a stray carriage return kept at a line's end would turn into a "\r\n" on
        // writing and switch the whole file's line breaks at the next read.
        while (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line{raw, section, {}, {}};
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.section = section;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
            const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = trimmed.left(eq).trimmed();
                line.value = trimmed.mid(eq + 1).trimmed();
            }
        }
        m_lines << line;
    }
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Line& line : m_lines)
        text += line.text + m_newline;
    return text.toUtf8();
}

bool IniFile::save(const std::function<void()>& written)
{
    // On Linux the new file has no name until it replaces the old one, so a program killed
    // half-way leaves nothing beside it.
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(toBytes());
        if (written && file.error() == QFileDevice::NoError)
            written();
        if (file.commit())
            return true;
    }
    m_error = QStringLiteral("无法写入 %1：%2").arg(m_path, reasonOf(file));
    return false;
}

qsizetype IniFile::findKey(const QString& section, const QString& key) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (!line.key.isEmpty() && line.section.compare(section, Qt::CaseInsensitive) == 0 &&
            line.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key) const
{
    const qsizetype i = findKey(section, key);
    return i < 0 ? QString() : m_lines.at(i).value;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

bool IniFile::hasSection(const QString& section) const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&section](const Line& line) {
        return line.section.compare(section, Qt::CaseInsensitive) == 0;
    });
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Line line{key + QLatin1Char('=') + value, section, key, value};
    if (const qsizetype i = findKey(section, key); i >= 0) {
        line.section = m_lines.at(i).section;
        line.key = m_lines.at(i).key;
        line.text = line.key + QLatin1Char('=') + value;
        m_lines[i] = line;
        return;
    }
    // After the last line of the section, or in a new section at the end.
    qsizetype last = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).section.compare(section, Qt::CaseInsensitive) == 0 && !m_lines.at(i).text.trimmed().isEmpty())
            last = i;
    }
    if (last >= 0) {
        line.section = m_lines.at(last).section;
        m_lines.insert(last + 1, line);
        return;
    }
    m_lines << Line{QLatin1Char('[') + section + QLatin1Char(']'), section, {}, {}} << line;
}

void IniFile::remove(const QString& section, const QString& key)
{
    if (const qsizetype i = findKey(section, key); i >= 0)
        m_lines.removeAt(i);
}

} // namespace cropdesk::core
