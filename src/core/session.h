#pragma once

#include "db/connection.h"
#include "db/serverlocation.h"

#include <QString>
#include <QStringList>

namespace cropdesk::core {

// The six permission flags of the logged-in user's department; each is granted only when its
// bm column holds exactly "是".
struct Permissions
{
    bool personnel = false;            // 人员管理权限
    bool funds = false;                // 资金管理权限
    bool productionData = false;       // 生产数据权限
    bool productionManagement = false; // 生产管理权限
    bool stockAndSales = false;        // 进销存管理权限
    bool customerRelations = false;    // 客户关系管理权限

    bool operator==(const Permissions&) const = default;
};

// The login state of one run, filled at login and read by every screen.
struct Session
{
    QString AccountSet;
    QStringList AccountSetList;
    QString CurrentDepartment;
    QString CurrentUser;
    Permissions permissions;
    QString ServerIp;
    QString ServerName;
    db::Connection MainConnection;
    // The server without an account set (the restore works on it).
    db::ServerLocation ServerConnectionString;

    bool isLoggedIn() const { return !CurrentUser.isEmpty(); }
};

} // namespace cropdesk::core
