#pragma once

#include "accountsets/backup.h"
#include "core/hjpzconfig.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace cropdesk::envsetup {

struct UpgradeReport
{
    bool ok = false;   // every account set is now of this program's version
    QStringList lines; // one per account set, or why none could be listed
};

// Brings every account set of the store `config` names to this program's version, one after the
// other, each backed up first, and reports each. `tell` hears each line as it comes: the account
// set being checked ("正在检查帐套“…”……"), then what became of it. `progress` follows the
// one being upgraded.
UpgradeReport upgradeAll(const core::HjpzConfig& config, const std::function<void(const QString& line)>& tell = {},
                         const accountsets::Progress& progress = {});

} // namespace cropdesk::envsetup
