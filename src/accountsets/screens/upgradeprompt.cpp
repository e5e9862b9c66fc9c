/*
 * Runs the upgrade of one account set under a progress window, then shows any message it returns
 * and reports whether the set may be opened.
 */
#include "accountsets/screens/upgradeprompt.h"

#include "accountsets/screens/progresswindow.h"
#include "accountsets/upgrade.h"
#include "ui/messages.h"

namespace cropdesk::accountsets {

bool prepareAccountSet(ui::Messages& messages, QWidget* parent, const db::ServerLocation& location,
                       const QString& name)
{
    UpgradeOutcome outcome;
    {
        ProgressWindow progress(parent, QStringLiteral("升级帐套数据"));
        outcome = upgradeAccountSet(location, name, upgradeBackupFolder(location), std::ref(progress));
    }
    if (!outcome.message.isEmpty())
        messages.information(parent, outcome.message);
    return outcome.usable();
}

} // namespace cropdesk::accountsets
