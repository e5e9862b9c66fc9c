#pragma once

#include "db/serverlocation.h"

#include <QString>
#include <QTime>
#include <functional>
#include <optional>

namespace cropdesk::core {

class IniFile;

// hjpz.ini: where the account sets are. The two sections of the old setup tool keep their
// names and keys; the section "数据库" chooses the backend and says what it needs:
//
//   [服务器ip]            ip=192.168.1.10
//   [SQL服务器名称]        服务器名称=NONGCHANG\HOME
//   [数据库]              类型=SQLite | PostgreSQL
//                         数据目录=data          (SQLite; relative to the file's folder)
//                         主机=  端口=5432  用户=  (PostgreSQL; 主机 defaults to ip)
//                         初始密码=1             (password of a new account set's administrator
//                                                and of new staff; at most 6 characters)
//
//   [自动备份]            目录=backup  时间=22:30  保留份数=7
//                         (while the main program runs it backs the current account set up
//                         once a day at or after 时间 into 目录, relative to the file's folder,
//                         keeping the newest 保留份数 of its own files; off without the section)
//
// A file without the section "数据库" names a PostgreSQL server at `ip`, as the old setup
// tool's file did. Once the section is there, 类型 must say which store is meant.
//
// The server login's password is never kept here: libpq takes it from PGPASSWORD or the
// standard password file (~/.pgpass, or the file PGPASSFILE names).
//
// An installed package cannot write into its programs' folder, so the file is looked for there
// first (a build, or a copied programs' folder), then in the user's configuration folder, then
// in /etc; see locate().
// The daily backup of [自动备份].
struct BackupSchedule
{
    QString folder;
    QTime time;
    int keep = 7;
};

struct HjpzConfig
{
    QString serverIp;
    QString serverName;
    db::Backend backend = db::Backend::Postgresql;
    QString dataFolder;
    QString host;
    int port = 5432;
    QString user;
    QString initialPassword = defaultInitialPassword();
    std::optional<BackupSchedule> backupSchedule; // none: no scheduled backups
    // Why the file cannot be used, naming the file and the key at fault; empty when it can.
    QString problem;
    // The file read; relative folders in it are taken from its folder().
    QString file;

    // The login window's password field takes no more.
    static constexpr int kMaxPasswordLength = 6;

    static QString defaultInitialPassword();
    static QString fileName();

    // ~/.config/cropdesk/hjpz.ini (XDG_CONFIG_HOME is honoured).
    static QString userFile();
    // /etc/cropdesk/hjpz.ini, one file for every user of the machine.
    static QString systemFile();
    // ~/.local/share/cropdesk (XDG_DATA_HOME is honoured): where the account-set files of an
    // installed package go unless told otherwise.
    static QString userDataFolder();

    // The hjpz.ini the programs in `programFolder` use: the one in that folder when it is there,
    // else userFile(), else `machineFile`. With none of them, the programs' folder's, which reads
    // as missing.
    static QString locate(const QString& programFolder, const QString& machineFile = systemFile());
    static HjpzConfig load(const QString& programFolder) { return read(locate(programFolder)); }

    // Where the setup tool writes hjpz.ini (or the main window another settings file `file`): the
    // programs' folder when it may write there, else the user's configuration folder (an
    // installed package).
    static QString writableFolder(const QString& programFolder, const QString& file = fileName());

    // Reads `path`; a missing file or key reads as empty. An unreadable or UTF-16 file, an unknown
    // 类型, a 端口 that is no port number, an SQLite store without 数据目录 or an 初始密码 nobody
    // could type at the login, or a [自动备份] without 目录, with a 时间 that is no hh:mm or a
    // 保留份数 outside 1 to 999 set `problem` (the first of them) instead of falling back quietly.
    static HjpzConfig read(const QString& path);

    // Why `initialPassword` cannot be used, naming `path` and the key; nothing when it can.
    std::optional<QString> initialPasswordProblem(const QString& path) const;

    // Writes the settings into `path`, keeping whatever else the file holds. On failure `error`
    // says "无法读取 …" or "无法写入 …" with the path and why. `written`: see IniFile::save().
    bool write(const QString& path, QString* error = nullptr, const std::function<void()>& written = {}) const;

    // Why the file that write(path) would leave could not be used by the programs (by the rules
    // of read(): what the settings do not cover, a 端口 or [自动备份], stays in it); empty when it
    // could.
    QString problemOnceWritten(const QString& path) const;

    // The configuration check of the login window: the server address is known.
    bool isPresent() const { return !serverIp.isEmpty(); }

    // The folder of `file`, which relative folders in it are taken from.
    QString folder() const;

    // The folder of the scheduled backups; a relative one is taken from `baseFolder`.
    QString backupFolder(const QString& baseFolder) const;

    // Where the account sets are; a relative data folder is taken from `baseFolder`.
    db::ServerLocation location(const QString& baseFolder) const;

private:
    static HjpzConfig fromIni(const IniFile& ini, const QString& path);
    void putInto(IniFile& ini) const;
};

} // namespace cropdesk::core
