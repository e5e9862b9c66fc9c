#pragma once

#include "ui/appcontext.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace cropdesk::ui {
class PickList;
}

namespace cropdesk::shell {

class Tmanin;

// The login window: account set, department, person and password. It is the program's main
// window: shown first, hidden after login, and closing it ends the program.
class Tdlf : public QWidget
{
    Q_OBJECT

public:
    Tdlf(ui::AppContext& context, Tmanin& mainWindow, QWidget* parent = nullptr);

    static QString caption(const QString& initialPassword);

    // The handlers of the lists and buttons, also driven by the focus changes and clicks.
    void accountSetEntered();
    void accountSetLeft();
    void departmentEntered();
    void personEntered();
    void logIn();

private:
    // Opens the chosen account set as the session's connection, upgrading an older one first; false
    // when it cannot be used (the user was told why).
    bool openChosenAccountSet();

    ui::AppContext& m_context;
    Tmanin& m_mainWindow;
    bool m_opening = false;
    void (Tdlf::*m_enteredMeanwhile)() = nullptr;
    ui::PickList* m_accountSets = nullptr;
    ui::PickList* m_departments = nullptr;
    ui::PickList* m_people = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_logIn = nullptr;
    QPushButton* m_quit = nullptr;
    // Set once the window goes for good: closing and hiding move the focus through the lists,
    // which must not run their queries or messages then.
    bool m_ending = false;
};

} // namespace cropdesk::shell
