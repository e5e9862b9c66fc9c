#pragma once

#include "ui/appcontext.h"

#include <QMainWindow>

class QLabel;
class QTimer;

namespace cropdesk::shell {

// The main window, shown after login.
class Tmanin : public QMainWindow
{
    Q_OBJECT

public:
    explicit Tmanin(ui::AppContext& context, QWidget* parent = nullptr);

    // Login steps 6 to 9 on this side: permissions, title, status bar, shown maximised.
    void showAfterLogin();

    QString accountSetPane() const;
    QString userPane() const;

private:
    void updateClock();

    ui::AppContext& m_context;
    QLabel* m_accountSet = nullptr;
    QLabel* m_user = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
};

} // namespace cropdesk::shell
