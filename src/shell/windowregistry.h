#pragma once

#include "ui/appcontext.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace cropdesk::shell {

class Tdlf;
class Tmanin;

// Creates every window of the main program once, at start, in a fixed order, all hidden; they
// live until the program ends and opening a screen only shows its window.
class WindowRegistry
{
public:
    explicit WindowRegistry(ui::AppContext& context);
    ~WindowRegistry();

    void createAll();

    Tdlf* login() const { return m_login; }
    Tmanin* mainWindow() const { return m_main; }
    QWidget* window(const QString& objectName) const;
    QStringList creationOrder() const;

private:
    template <class T, class... Args> T* create(const QString& name, Args&&... args);
    void openFrom(const QString& menuPath, QWidget* window);

    ui::AppContext& m_context;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    Tdlf* m_login = nullptr;
    Tmanin* m_main = nullptr;
};

} // namespace cropdesk::shell
