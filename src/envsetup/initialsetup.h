#pragma once

#include "core/hjpzconfig.h"

#include <QString>
#include <optional>

namespace cropdesk::envsetup {

struct InitialSetupOptions
{
    QString folder; // where hjpz.ini is written
    db::Backend backend = db::Backend::Sqlite;
    QString dataFolder = QStringLiteral("data"); // relative to `folder`
    QString host;
    int port = 5432;
    QString user;
    QString password; // used for this run only, never written to hjpz.ini
};

struct InitialSetupResult
{
    bool ok = false;
    QString message; // the success text, or why it failed
    QString file;    // the hjpz.ini written
};

// Where a setup started from `programFolder` writes: hjpz.ini into that folder with the account
// sets in its "data" when it may write there; otherwise (an installed package) hjpz.ini into the
// user's configuration folder and the account sets into the user's data folder.
InitialSetupOptions defaultOptions(const QString& programFolder);

// "已写入配置文件 …": where the setup put hjpz.ini.
QString writtenTo(const QString& file);

QString initialAccountSet();

// The third server step ("第三步：建立初始账套"): creates the first account set on the chosen
// store, then writes hjpz.ini with this machine's address and name and that store, keeping the
// file's other keys. A failed creation leaves hjpz.ini as it was, so the programs never point at a
// store without the account set. An hjpz.ini that the programs would refuse, before or after this
// run's keys are put in (by the rules of HjpzConfig::read()), is refused with their message
// before anything is created. A missing folder is made.
InitialSetupResult runInitialSetup(const InitialSetupOptions& options);

// Why the server of `options` cannot be reached with its login; nothing when it answers. The
// embedded store always answers.
std::optional<QString> serverProblem(const InitialSetupOptions& options);

// This machine's first IPv4 address on an interface that is up and not the loopback; the
// loopback address when there is none, so a lone machine still finds itself.
QString localIpAddress();

} // namespace cropdesk::envsetup
