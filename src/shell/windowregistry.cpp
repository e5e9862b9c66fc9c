/*
 * Creates every window of the program once, owns them, and ties each to its main-window menu item
 * through setOpener. Registered windows get an object name from create, which is also their F1
 * section in the manual, and they start hidden. Some windows are wired to one another after
 * creation, so the order of creation matters. window() and creationOrder() read the owned list
 * back in the order it was filled.
 */
#include "shell/windowregistry.h"

#include "accountsets/screens/datamanagement.h"
#include "accountsets/screens/tsjdrf.h"
#include "accountsets/screens/txxhzf.h"
#include "accountsets/screens/tztglf.h"
#include "assets/screens/tgdzc_c.h"
#include "assets/screens/tgdzc_m.h"
#include "assets/screens/tgdzc_r.h"
#include "finance/screens/tcbglf.h"
#include "finance/screens/tcbysf.h"
#include "finance/screens/tcwf.h"
#include "land/screens/tcpdcf.h"
#include "land/screens/tcpzzf.h"
#include "land/screens/tgzrzf.h"
#include "land/screens/tgzzlf.h"
#include "land/screens/trctxf.h"
#include "land/screens/ttdfpf.h"
#include "land/screens/ttdxxf.h"
#include "land/screens/tzhxxf.h"
#include "personnel/screens/tlggzf.h"
#include "personnel/screens/tlgxxf.h"
#include "office/screens/tcktzf.h"
#include "office/screens/tltf.h"
#include "office/screens/tmmxxf.h"
#include "office/screens/ttzf.h"
#include "personnel/screens/trsdaf.h"
#include "personnel/screens/trylxf.h"
#include "sales/screens/tcpkcf.h"
#include "sales/screens/tdwkhlxgl.h"
#include "sales/screens/tkhglf.h"
#include "shell/aboutbox.h"
#include "shell/tbmqxf.h"
#include "shell/tdlf.h"
#include "shell/tmanin.h"
#include "shell/trjsmsf.h"
#include "shell/twnlf.h"
#include "shell/txgmm.h"
#include "stock/screens/tcgsqf.h"
#include "stock/screens/tcprkf.h"
#include "stock/screens/tgysf.h"
#include "stock/screens/trkf.h"
#include "stock/screens/tspckf.h"

#include <QShortcut>

namespace cropdesk::shell {

WindowRegistry::WindowRegistry(ui::AppContext& context) : m_context(context) {}

WindowRegistry::~WindowRegistry()
{
    // Later windows may refer to earlier ones; take them down in reverse.
    while (!m_windows.empty())
        m_windows.pop_back();
}

template <class T, class... Args> T* WindowRegistry::create(const QString& name, Args&&... args)
{
    // The window stays owned by m_windows, so the returned raw pointer lives as long as the
    // registry.
    auto window = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = window.get();
    raw->setObjectName(name);
    raw->hide();
    m_windows.push_back(std::move(window));
    return raw;
}

void WindowRegistry::createAll()
{
    // The login window comes first but needs the main window, so the main window is made
    // just before it and listed after it.
    auto main = std::make_unique<Tmanin>(m_context);
    m_main = main.get();
    m_login = create<Tdlf>(QStringLiteral("Tdlf"), m_context, *m_main);
    // creationOrder therefore lists Tdlf before the main window.
    m_windows.push_back(std::move(main));

    auto* about = create<AboutBox>(QStringLiteral("AboutBox"));
    // The about box runs modally through exec() instead of being shown.
    m_main->setOpener(QStringLiteral("系统|关于"), [about] { about->exec(); });

    auto* personnel = create<personnel::Trsdaf>(QStringLiteral("Trsdaf"), m_context);
    openFrom(QStringLiteral("人事类基础信息|人事工资管理"), personnel);
    QObject::connect(m_main, &Tmanin::loggedIn, personnel,
                     [this, personnel] { personnel->applyPermissions(m_context.session.permissions); });

    openFrom(QStringLiteral("人事类基础信息|部门及权限设置"), create<Tbmqxf>(QStringLiteral("Tbmqxf"), m_context));
    openFrom(QStringLiteral("进销存管理|生产资料入库"), create<stock::Trkf>(QStringLiteral("Trkf"), m_context));
    openFrom(QStringLiteral("人事类基础信息|供应商管理"), create<stock::Tgysf>(QStringLiteral("Tgysf"), m_context));
    openFrom(QStringLiteral("生产类基础信息|土地信息"), create<land::Ttdxxf>(QStringLiteral("Ttdxxf"), m_context));
    openFrom(QStringLiteral("生产类基础信息|土地分配"), create<land::Ttdfpf>(QStringLiteral("Ttdfpf"), m_context));
    auto* planting = create<land::Tcpzzf>(QStringLiteral("Tcpzzf"), m_context);
    openFrom(QStringLiteral("生产劳动|产品种植"), planting);
    openFrom(QStringLiteral("生产劳动|规格和产量变化记录"), create<land::Tcpdcf>(QStringLiteral("Tcpdcf"), m_context));
    openFrom(QStringLiteral("生产类基础信息|日常维护提醒设置"), create<land::Trctxf>(QStringLiteral("Trctxf"), m_context));
    openFrom(QStringLiteral("生产类基础信息|土地综合信息查看"), create<land::Tzhxxf>(QStringLiteral("Tzhxxf"), m_context));
    openFrom(QStringLiteral("人事类基础信息|客户管理|客户管理"), create<sales::Tkhglf>(QStringLiteral("Tkhglf"), m_context));
    openFrom(QStringLiteral("人事类基础信息|职工类型设置"), create<personnel::Trylxf>(QStringLiteral("Trylxf"), m_context));
    auto* productInbound = create<stock::Tcprkf>(QStringLiteral("Tcprkf"), m_context);
    // This item calls openForHarvest instead of the plain show of openFrom; the sales screen
    // reaches the same window through openForProcessing for a lot.
    m_main->setOpener(QStringLiteral("进销存管理|产品入库（采收/出圃）"), [productInbound] { productInbound->openForHarvest(); });
    auto* sales = create<sales::Tcpkcf>(QStringLiteral("Tcpkcf"), m_context);
    sales->setProcessingOpener([productInbound](qint64 lot) { return productInbound->openForProcessing(lot); });
    openFrom(QStringLiteral("进销存管理|产品出库（销售）"), sales);
    openFrom(QStringLiteral("进销存管理|生产资料出库"), create<stock::Tspckf>(QStringLiteral("Tspckf"), m_context));
    openFrom(QStringLiteral("进销存管理|生产资料采购申请"), create<stock::Tcgsqf>(QStringLiteral("Tcgsqf"), m_context));
    openFrom(QStringLiteral("网络通讯|发布通知"), create<office::Ttzf>(QStringLiteral("Ttzf"), m_context));
    openFrom(QStringLiteral("网络通讯|查看通知"), create<office::Tcktzf>(QStringLiteral("Tcktzf"), m_context));
    openFrom(QStringLiteral("资金管理"), create<finance::Tcwf>(QStringLiteral("Tcwf"), m_context));
    openFrom(QStringLiteral("网络通讯|文字聊天"), create<office::Tltf>(QStringLiteral("Tltf"), m_context));
    openFrom(QStringLiteral("生产劳动|个人备忘录"), create<office::Tmmxxf>(QStringLiteral("Tmmxxf"), m_context));
    openFrom(QStringLiteral("人事类基础信息|临工管理|临工信息"),
             create<personnel::Tlgxxf>(QStringLiteral("Tlgxxf"), m_context));
    auto* wages = create<personnel::Tlggzf>(QStringLiteral("Tlggzf"), m_context);
    openFrom(QStringLiteral("人事类基础信息|临工管理|临工工资"), wages);
    openFrom(QStringLiteral("数据管理|帐套管理"), create<accountsets::Tztglf>(QStringLiteral("Tztglf"), m_context));
    auto* workRecords = create<land::Tgzrzf>(QStringLiteral("Tgzrzf"), m_context);
    // The wage and work-record windows both exist before these openers are set; the planting
    // window reaches both of them by plot.
    workRecords->setWageOpener([wages](const QString& plot) { wages->openForPlot(plot); });
    planting->setPlotOpeners([wages](const QString& plot) { wages->openForPlot(plot); },
                             [workRecords](const QString& plot) { workRecords->openForPlot(plot); });
    openFrom(QStringLiteral("生产劳动|工作情况记录"), workRecords);
    openFrom(QStringLiteral("数据管理|导入帐套基本数据"), create<accountsets::Tsjdrf>(QStringLiteral("Tsjdrf"), m_context));
    openFrom(QStringLiteral("信息汇总"), create<accountsets::Txxhzf>(QStringLiteral("Txxhzf"), m_context));
    openFrom(QStringLiteral("成本管理|种植成本管理"), create<finance::Tcbglf>(QStringLiteral("Tcbglf"), m_context));
    openFrom(QStringLiteral("成本管理|成本预算设置"), create<finance::Tcbysf>(QStringLiteral("Tcbysf"), m_context));
    auto* assetList = create<assets::Tgdzc_m>(QStringLiteral("Tgdzc_m"), m_context);
    // The form takes the list by reference and the list takes the form and the Tgdzc_c window, so
    // all three are made before setWindows.
    auto* assetForm = create<assets::Tgdzc_r>(QStringLiteral("Tgdzc_r"), m_context, *assetList);
    assetList->setWindows(assetForm, create<assets::Tgdzc_c>(QStringLiteral("Tgdzc_c"), m_context));
    openFrom(QStringLiteral("固定资产管理"), assetList);
    openFrom(QStringLiteral("人事类基础信息|修改当前登陆用户密码"), create<Txgmm>(QStringLiteral("Txgmm"), m_context));
    openFrom(QStringLiteral("人事类基础信息|客户管理|客户类型/单位管理"),
             create<sales::Tdwkhlxgl>(QStringLiteral("Tdwkhlxgl"), m_context));
    openFrom(QStringLiteral("生产类基础信息|工作种类"), create<land::Tgzzlf>(QStringLiteral("Tgzzlf"), m_context));
    openFrom(QStringLiteral("常用工具|万年历"), create<Twnlf>(QStringLiteral("Twnlf"), m_context));
    // Parented to the main window and left out of m_windows, so it gets no F1 shortcut and appears
    // in neither window() nor creationOrder().
    auto* data = new accountsets::DataManagement(m_context, m_main);
    m_main->setOpener(QStringLiteral("数据管理|备份当前帐套数据"), [data] { data->backUp(); });
    m_main->setOpener(QStringLiteral("数据管理|恢复当前帐套数据"), [data] { data->restore(); });
    auto* manual = create<Trjsmsf>(QStringLiteral("Trjsmsf"), m_context);
    m_main->setOpener(QStringLiteral("系统|软件说明书"), [manual] { manual->openAt(QString()); });

    // F1 in a window opens the manual at that window's section; in the main window F1 stays
    // "生产资料入库".
    for (const auto& window : m_windows) {
        // Every other owned window gets a shortcut, the manual included, where F1 opens the
        // section "Trjsmsf".
        if (window.get() == m_main)
            continue;
        auto* help = new QShortcut(QKeySequence(Qt::Key_F1), window.get());
        // WindowShortcut makes F1 act only in the window that is active.
        help->setContext(Qt::WindowShortcut);
        // The section is copied now, from the name create() set.
        const QString section = window->objectName();
        QObject::connect(help, &QShortcut::activated, manual, [manual, section] { manual->openAt(section); });
    }
}

void WindowRegistry::openFrom(const QString& path, QWidget* window)
{
    // Each opener shows the same window again; it is never made twice.
    m_main->setOpener(path, [window] {
        window->show();
        window->raise();
        window->activateWindow();
    });
}

QWidget* WindowRegistry::window(const QString& objectName) const
{
    for (const auto& window : m_windows) {
        // The first match wins; nullptr when none has the name.
        if (window->objectName() == objectName)
            return window.get();
    }
    return nullptr;
}

QStringList WindowRegistry::creationOrder() const
{
    QStringList names;
    // Follows m_windows, the order in which windows were registered.
    for (const auto& window : m_windows)
        names << window->objectName();
    return names;
}

} // namespace cropdesk::shell
