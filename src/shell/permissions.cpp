/*
 * Holds the table that maps a department's permission flags to the main-window menu items and
 * side-panel buttons they enable. The table is built once on first call and returned by reference.
 * Purchase decisions have a separate rule.
 */
#include "shell/permissions.h"

namespace cropdesk::shell {

const QList<Gate>& permissionGates()
{
    using P = core::Permissions;
    static const QList<Gate> gates = {
        {{"人事类基础信息|部门及权限设置"}, {"部门及权限设置"}, [](const P& p) { return p.personnel; }},
        {{"人事类基础信息|职工类型设置"}, {"职工类型设置"}, [](const P& p) { return p.personnel; }},
        {{"人事类基础信息|临工管理|临工信息"}, {"临工管理"}, [](const P& p) { return p.personnel; }},
        {{"人事类基础信息|人事工资管理"}, {"人事工资管理"}, [](const P& p) { return p.personnel || p.funds; }},
        {{"人事类基础信息|临工管理|临工工资"}, {}, [](const P& p) { return p.funds; }},
        {{"资金管理"}, {}, [](const P& p) { return p.funds; }},
        {{"固定资产管理"}, {}, [](const P& p) { return p.funds; }},
        {{"成本管理|成本预算设置"}, {"成本预算设置"}, [](const P& p) { return p.funds; }},
        {{"进销存管理|产品出库（销售）"}, {"产品出库"}, [](const P& p) { return p.funds; }},
        {{"进销存管理|生产资料入库"}, {"生产资料入库"}, [](const P& p) { return p.stockAndSales; }},
        {{"进销存管理|生产资料出库"}, {}, [](const P& p) { return p.stockAndSales; }},
        {{"进销存管理|生产资料采购申请"}, {}, [](const P& p) { return p.productionManagement; }},
        {{"进销存管理|产品入库（采收/出圃）"}, {"产品入库"}, [](const P& p) { return p.productionManagement; }},
        {{"生产劳动|产品种植", "生产劳动|工作情况记录", "生产劳动|规格和产量变化记录"},
         {"产品种植", "工作情况记录", "规格和产量变化记录"},
         [](const P& p) { return p.productionManagement; }},
        {{"生产类基础信息|工作种类", "生产类基础信息|土地信息", "生产类基础信息|土地分配"},
         {"工作种类", "土地信息", "土地分配"},
         [](const P& p) { return p.productionData; }},
        {{"网络通讯|发布通知"}, {"发布通知"}, [](const P& p) { return p.productionData; }},
        {{"数据管理"}, {}, [](const P& p) { return p.productionData; }},
        {{"生产类基础信息|日常维护提醒设置"},
         {"日常维护提醒设置"},
         [](const P& p) { return p.productionManagement || p.productionData || !p.customerRelations; }},
        {{"人事类基础信息|供应商管理"}, {"供应商管理"}, [](const P& p) { return p.customerRelations; }},
        {{"人事类基础信息|客户管理"}, {"客户管理"}, [](const P& p) { return p.customerRelations; }},
    };
    return gates;
}

bool canDecidePurchases(const core::Permissions& flags)
{
    // Decisions follow productionData alone, while the request menu item itself follows
    // productionManagement.
    return flags.productionData;
}

} // namespace cropdesk::shell
