/*
 * Lists the databases at the configured server location, keeps those that are listed account set
 * names, and upgrades each in turn with a backup folder taken from the same location. Each outcome
 * adds one line to the report and is passed to `tell` as it is added; a listing failure or an
 * empty list ends early with `ok` still false.
 */
#include "envsetup/upgradeall.h"

#include "accountsets/upgrade.h"
#include "db/dberror.h"
#include "db/dialect.h"
#include "schema/accountsetnames.h"
#include "schema/versions.h"

namespace cropdesk::envsetup {

UpgradeReport upgradeAll(const core::HjpzConfig& config, const std::function<void(const QString& line)>& tell,
                         const accountsets::Progress& progress)
{
    // Keeps `report.lines` and `tell` in step; the "checking" line further down goes only to
    // `tell` and is not kept in the report.
    const auto add = [&](UpgradeReport& report, const QString& line) {
        report.lines << line;
        if (tell)
            tell(line);
    };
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
        add(report, QStringLiteral("无法列出帐套：") + failure.message());
        return report;
    }
    if (names.isEmpty()) {
        add(report, QStringLiteral("没有找到任何帐套。"));
        return report;
    }
    // `ok` turns true only once at least one set exists; after that each outcome can only lower
    // it, so a single unusable set makes the whole report false.
    report.ok = true;
    for (const QString& name : names) {
        if (tell)
            tell(QStringLiteral("正在检查帐套“%1”……").arg(name));
        accountsets::UpgradeOutcome outcome;
        try {
            outcome = accountsets::upgradeAccountSet(location, name, accountsets::upgradeBackupFolder(location),
                                                     progress);
        } catch (const db::Error& failure) {
            // An open failure becomes a Failed outcome, so the loop goes on to the remaining sets.
            outcome = {Status::Failed, 0, QStringLiteral("帐套“%1”无法打开：%2").arg(name, failure.message()), {}};
        }
        report.ok = report.ok && outcome.usable();
        add(report, outcome.status == Status::Current
                        ? QStringLiteral("帐套“%1”的数据版本已是 %2，无需升级。").arg(name).arg(schema::kSchemaVersion)
                        : outcome.message);
    }
    return report;
}

} // namespace cropdesk::envsetup
