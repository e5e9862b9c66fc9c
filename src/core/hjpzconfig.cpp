/*
 * Reads and writes hjpz.ini as an HjpzConfig. locate picks the file, read and fromIni turn its
 * sections into fields and keep the first problem found as a message, and putInto and write store
 * the fields back into a loaded file. problemOnceWritten previews the problem a write would leave
 * by parsing the changed file in memory without saving. location and backupFolder resolve relative
 * folders against a base folder.
 */
#include "core/hjpzconfig.h"

#include "core/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace cropdesk::core {

namespace {
const QString kIpSection = QStringLiteral("服务器ip");
const QString kIpKey = QStringLiteral("ip");
const QString kNameSection = QStringLiteral("SQL服务器名称");
const QString kNameKey = QStringLiteral("服务器名称");
const QString kStoreSection = QStringLiteral("数据库");
const QString kBackendKey = QStringLiteral("类型");
const QString kFolderKey = QStringLiteral("数据目录");
const QString kHostKey = QStringLiteral("主机");
const QString kPortKey = QStringLiteral("端口");
const QString kUserKey = QStringLiteral("用户");
const QString kPasswordKey = QStringLiteral("初始密码");
const QString kBackupSection = QStringLiteral("自动备份");
const QString kBackupFolderKey = QStringLiteral("目录");
const QString kBackupTimeKey = QStringLiteral("时间");
const QString kBackupKeepKey = QStringLiteral("保留份数");
// Upper bound for 保留份数; the lower bound is 1.
constexpr int kMaxKept = 999;
const QString kSqlite = QStringLiteral("SQLite");
const QString kPostgresql = QStringLiteral("PostgreSQL");
} // namespace

QString HjpzConfig::defaultInitialPassword()
{
    return QStringLiteral("1");
}

QString HjpzConfig::fileName()
{
    return QStringLiteral("hjpz.ini");
}

QString HjpzConfig::userFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("cropdesk/") + fileName());
}

QString HjpzConfig::systemFile()
{
    return QStringLiteral("/etc/cropdesk/") + fileName();
}

QString HjpzConfig::userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("cropdesk"));
}

// Candidates in order: beside the program, the user's config file, then the machine file. When
// none exists, the path beside the program is returned.
QString HjpzConfig::locate(const QString& programFolder, const QString& machineFile)
{
    const QString beside = QDir(programFolder).filePath(fileName());
    for (const QString& candidate : {beside, userFile(), machineFile}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return beside;
}

// Falls back to the user config folder when the program folder is not a writable directory or the
// existing file there cannot be written.
QString HjpzConfig::writableFolder(const QString& programFolder, const QString& fileName)
{
    const QFileInfo folder(programFolder);
    const QFileInfo file(QDir(programFolder).filePath(fileName));
    // The file is replaced through a temporary one beside it, so the folder must take new files.
    if (folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable()))
        return folder.absoluteFilePath();
    return QFileInfo(userFile()).absolutePath();
}

QString HjpzConfig::folder() const
{
    // Without a file path the folder is empty rather than the current directory.
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

HjpzConfig HjpzConfig::read(const QString& path)
{
    HjpzConfig config;
    config.file = path;
    IniFile ini(path);
    // On a load failure only file and problem are set; every other field keeps its default.
    if (!ini.load()) {
        config.problem = ini.errorString();
        return config;
    }
    return fromIni(ini, path);
}

HjpzConfig HjpzConfig::fromIni(const IniFile& ini, const QString& path)
{
    HjpzConfig config;
    config.file = path;
    config.serverIp = ini.value(kIpSection, kIpKey);
    config.serverName = ini.value(kNameSection, kNameKey);
    config.dataFolder = ini.value(kStoreSection, kFolderKey);
    config.host = ini.value(kStoreSection, kHostKey);
    config.user = ini.value(kStoreSection, kUserKey);
    // An empty 初始密码 keeps the default instead of storing an empty password.
    const QString password = ini.value(kStoreSection, kPasswordKey);
    if (!password.isEmpty())
        config.initialPassword = password;

    // The first problem found is the one shown.
    const auto badIn = [&](const QString& section, const QString& key, const QString& what) {
        if (config.problem.isEmpty())
            config.problem = QStringLiteral("%1 中[%2]的“%3”%4").arg(path, section, key, what);
    };
    const auto bad = [&](const QString& key, const QString& what) { badIn(kStoreSection, key, what); };
    const QString backend = ini.value(kStoreSection, kBackendKey);
    // The backend name ignores case, so "sqlite" and "SQLITE" both select SQLite, which also
    // requires a data folder.
    if (backend.compare(kSqlite, Qt::CaseInsensitive) == 0) {
        config.backend = db::Backend::Sqlite;
        if (config.dataFolder.isEmpty())
            bad(kFolderKey, QStringLiteral("为空，请填写 SQLite 帐套文件所在的目录！"));
    } else if (backend.compare(kPostgresql, Qt::CaseInsensitive) == 0) {
        config.backend = db::Backend::Postgresql;
    } else if (!backend.isEmpty()) {
        bad(kBackendKey, QStringLiteral("只能是 %1 或 %2，现在是“%3”！").arg(kSqlite, kPostgresql, backend));
    } else if (ini.hasSection(kStoreSection)) {
        bad(kBackendKey, QStringLiteral("没有填写，请填写 %1 或 %2！").arg(kSqlite, kPostgresql));
    }
    // The port is read only when the key is present; text such as "0" or "70000" is reported and
    // the default port stays.
    if (ini.contains(kStoreSection, kPortKey)) {
        const QString text = ini.value(kStoreSection, kPortKey);
        bool ok = false;
        const int port = text.toInt(&ok);
        if (ok && port > 0 && port < 65536)
            config.port = port;
        else
            bad(kPortKey, QStringLiteral("应为 1 到 65535 之间的数字，现在是“%1”！").arg(text));
    }
    // The password length is checked after the store settings, so it is reported only when none of
    // them failed.
    if (const auto passwordProblem = config.initialPasswordProblem(path); passwordProblem && config.problem.isEmpty())
        config.problem = *passwordProblem;

    // The schedule is stored even when its folder, time or keep count is bad; problem then says
    // which.
    if (ini.hasSection(kBackupSection)) {
        BackupSchedule schedule;
        schedule.folder = ini.value(kBackupSection, kBackupFolderKey);
        if (schedule.folder.isEmpty())
            badIn(kBackupSection, kBackupFolderKey, QStringLiteral("为空，请填写存放备份文件的目录！"));
        const QString time = ini.value(kBackupSection, kBackupTimeKey);
        // Valid times include "22:30"; "25:00" and free text are invalid and reported.
        schedule.time = QTime::fromString(time, QStringLiteral("H:mm"));
        if (!schedule.time.isValid())
            badIn(kBackupSection, kBackupTimeKey, QStringLiteral("应为“时:分”（如 22:30），现在是“%1”！").arg(time));
        if (ini.contains(kBackupSection, kBackupKeepKey)) {
            const QString text = ini.value(kBackupSection, kBackupKeepKey);
            bool ok = false;
            schedule.keep = text.toInt(&ok);
            if (!ok || schedule.keep < 1 || schedule.keep > kMaxKept)
                badIn(kBackupSection, kBackupKeepKey,
                      QStringLiteral("应为 1 到 %1 之间的数字，现在是“%2”！").arg(kMaxKept).arg(text));
        }
        config.backupSchedule = schedule;
    }
    return config;
}

std::optional<QString> HjpzConfig::initialPasswordProblem(const QString& path) const
{
    // The length is counted in QString characters against the login window's password box limit.
    if (initialPassword.size() <= kMaxPasswordLength)
        return std::nullopt;
    return QStringLiteral("%1 中[%2]的“%3”最多 %4 个字符（登录窗口的密码框只能输入 %4 个字符），现在是 %5 个字符！")
        .arg(path, kStoreSection, kPasswordKey, QString::number(kMaxPasswordLength),
             QString::number(initialPassword.size()));
}

void HjpzConfig::putInto(IniFile& ini) const
{
    ini.setValue(kIpSection, kIpKey, serverIp);
    ini.setValue(kNameSection, kNameKey, serverName);
    // Only the keys of the chosen backend are written; the other backend's keys stay as they were
    // in the loaded file.
    const bool sqlite = backend == db::Backend::Sqlite;
    ini.setValue(kStoreSection, kBackendKey, sqlite ? kSqlite : kPostgresql);
    if (sqlite) {
        ini.setValue(kStoreSection, kFolderKey, dataFolder);
    } else {
        ini.setValue(kStoreSection, kHostKey, host);
        ini.setValue(kStoreSection, kPortKey, QString::number(port));
        ini.setValue(kStoreSection, kUserKey, user);
    }
    ini.setValue(kStoreSection, kPasswordKey, initialPassword);
}

bool HjpzConfig::write(const QString& path, QString* error, const std::function<void()>& written) const
{
    // The file is loaded first so sections and keys this config does not write are kept when it is
    // saved.
    IniFile ini(path);
    if (!ini.load()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    putInto(ini);
    if (!ini.save(written)) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

QString HjpzConfig::problemOnceWritten(const QString& path) const
{
    IniFile ini(path);
    if (!ini.load())
        return ini.errorString();
    putInto(ini);
    // The parsed in-memory copy gives the same problem read would give after a real write.
    return fromIni(ini, path).problem;
}

QString HjpzConfig::backupFolder(const QString& baseFolder) const
{
    if (!backupSchedule)
        return {};
    // A relative backup folder is taken from baseFolder; an absolute one stays as it is.
    return QDir::cleanPath(QDir(baseFolder).absoluteFilePath(backupSchedule->folder));
}

db::ServerLocation HjpzConfig::location(const QString& baseFolder) const
{
    db::ServerLocation location;
    location.backend = backend;
    // The guard keeps an empty data folder empty; resolving it would give the base folder itself.
    if (!dataFolder.isEmpty())
        location.dataFolder = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(dataFolder));
    // The 主机 key takes precedence; the [服务器ip] value is used only when it is empty.
    location.host = host.isEmpty() ? serverIp : host;
    location.port = port;
    location.user = user;
    return location;
}

} // namespace cropdesk::core
