#pragma once

#include "core/hjpzconfig.h"

#include <QString>

namespace cropdesk::envsetup {

struct InitialSetupOptions
{
    QString folder; // where hjpz.ini is written: the tool's own folder
    db::Backend backend = db::Backend::Sqlite;
    QString dataFolder = QStringLiteral("data");
    QString host;
    int port = 5432;
    QString user;
};

struct InitialSetupResult
{
    bool ok = false;
    QString message; // the success text, or why it failed
};

QString initialAccountSet();

// The third server step ("第三步：建立初始账套"): writes hjpz.ini with this machine's address and
// name and the chosen store, then creates the first account set. hjpz.ini is written even when
// the creation fails, as on the old tool. An hjpz.ini that cannot be read, or whose 初始密码 is
// longer than the login takes, is refused and left as it is.
InitialSetupResult runInitialSetup(const InitialSetupOptions& options);

} // namespace cropdesk::envsetup
