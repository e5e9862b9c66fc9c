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
// other, each backed up first; reports each ("种植业_测试：…"). `progress` follows the one being
// upgraded, `name` the account set it belongs to.
UpgradeReport upgradeAll(const core::HjpzConfig& config,
                         const std::function<void(const QString& name)>& starting = {},
                         const accountsets::Progress& progress = {});

} // namespace cropdesk::envsetup
