#pragma once

#include "core/session.h"

#include <QStringList>
#include <functional>

namespace cropdesk::shell {

// Which main-window items a department's flags open: each gate names menu items (by their path
// of captions, "进销存管理|生产资料入库") and side-panel buttons, and the rule that enables them.
struct Gate
{
    QStringList menuItems;
    QStringList buttons;
    std::function<bool(const core::Permissions&)> rule;
};

const QList<Gate>& permissionGates();

// The purchase-request screen's "同意采购", "不予采购" and "已采购".
bool canDecidePurchases(const core::Permissions& flags);

} // namespace cropdesk::shell
