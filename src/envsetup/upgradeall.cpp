#include "envsetup/upgradeall.h"

#include "accountsets/upgrade.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "schema/accountsetnames.h"
#include "schema/versions.h"

namespace cropdesk::envsetup {

UpgradeReport upgradeAll(const core::HjpzConfig& config, const std::function<void(const QString& name)>& starting,
                         const accountsets::Progress& progress)
{
    using Status = accountsets::UpgradeOutcome::Status;
    UpgradeReport report;
    const db::ServerLocation location = config.location(config.folder());
    QStringList names;
    try {
        for (const QString& name : db::Dialect::of(location.backend).listDatabases(location)) {
            if (schema::AccountSetNames::isListed(name))
                names << name;
        }
    } catch (const db::Error& failure) {
        report.lines << QStringLiteral("无法列出帐套：") + failure.message();
        return report;
    }
    if (names.isEmpty()) {
        report.lines << QStringLiteral("没有找到任何帐套。");
        return report;
    }
    report.ok = true;
    for (const QString& name : names) {
        if (starting)
            starting(name);
        accountsets::UpgradeOutcome outcome;
        try {
            outcome = accountsets::upgradeAccountSet(location, name, accountsets::upgradeBackupFolder(location),
                                                     progress);
        } catch (const db::Error& failure) {
            outcome = {Status::Failed, 0, QStringLiteral("帐套“%1”无法打开：%2").arg(name, failure.message()), {}};
        }
        report.ok = report.ok && outcome.usable();
        if (outcome.status == Status::Current)
            report.lines << QStringLiteral("帐套“%1”的数据版本已是 %2，无需升级。").arg(name).arg(schema::kSchemaVersion);
        else
            report.lines << outcome.message;
    }
    return report;
}

} // namespace cropdesk::envsetup
