#include "shell/windowregistry.h"

#include "shell/aboutbox.h"
#include "shell/tbmqxf.h"
#include "shell/tdlf.h"
#include "shell/tmanin.h"
#include "shell/txgmm.h"

namespace cropdesk::shell {

WindowRegistry::WindowRegistry(ui::AppContext& context) : m_context(context) {}

WindowRegistry::~WindowRegistry()
{
    // Later windows may refer to earlier ones; take them down in reverse.
    while (!m_windows.empty())
        m_windows.pop_back();
}

template <class T, class... Args> T* WindowRegistry::create(Args&&... args)
{
    auto window = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = window.get();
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
    m_login = create<Tdlf>(m_context, *m_main);
    m_windows.push_back(std::move(main));

    auto* about = create<AboutBox>();
    m_main->setOpener(QStringLiteral("系统|关于"), [about] { about->exec(); });
    auto* departments = create<Tbmqxf>(m_context);
    openFrom(QStringLiteral("人事类基础信息|部门及权限设置"), departments);
    auto* password = create<Txgmm>(m_context);
    openFrom(QStringLiteral("人事类基础信息|修改当前登陆用户密码"), password);
}

void WindowRegistry::openFrom(const QString& path, QWidget* window)
{
    m_main->setOpener(path, [window] {
        window->show();
        window->raise();
        window->activateWindow();
    });
}

QWidget* WindowRegistry::window(const QString& objectName) const
{
    for (const auto& window : m_windows) {
        if (window->objectName() == objectName)
            return window.get();
    }
    return nullptr;
}

QStringList WindowRegistry::creationOrder() const
{
    QStringList names;
    for (const auto& window : m_windows)
        names << window->objectName();
    return names;
}

} // namespace cropdesk::shell
