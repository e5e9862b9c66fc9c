#pragma once

#include "core/reminders.h"
#include "core/session.h"
#include "db/outcome.h"
#include "shell/scheduledbackup.h"
#include "ui/appcontext.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QPushButton;
class QTextBrowser;
class QThread;
class QTimer;

namespace cropdesk::shell {

class Background;

// The main window: menus, the side panel of the suggested order of work, the background picture,
// today's reminders, the status bar and the launchers. It stays until the program ends; only
// "退出" closes it.
class Tmanin : public QMainWindow
{
    Q_OBJECT

public:
    explicit Tmanin(ui::AppContext& context, QWidget* parent = nullptr);
    ~Tmanin() override;

    // Login steps 6 to 9 on this side: permissions, title, status bar, shown maximised.
    void showAfterLogin();
    void applyPermissions(const core::Permissions& flags);

    // A menu item by its path of captions ("进销存管理|生产资料入库"); a menu without items is
    // reached by its own caption ("资金管理").
    QAction* action(const QString& path) const;
    QStringList actionPaths() const;
    QPushButton* panelButton(const QString& caption) const;
    QDockWidget* sidePanel() const { return m_panel; }

    // What a menu item does once its screen exists.
    void setOpener(const QString& path, std::function<void()> open);

    void refreshReminders();
    // The once-a-minute check of hjpz.ini's [自动备份], started after login. A due backup is made
    // on a thread of its own; the reminder panel shows its progress, and a failure until a later
    // backup succeeds.
    void checkScheduledBackup();
    bool scheduledBackupRunning() const;

    QString reminderText() const;
    QLabel* slogan() const { return m_slogan; }

    void changeBackground();
    // The picture dialog of "背景设置"; tests put their own answer here.
    void setPicturePicker(std::function<QString()> picker) { m_pickPicture = std::move(picker); }
    QImage backgroundImage() const;
    void loadBackgroundSetting();

    // "退出": asks, and on OK ends the program.
    void exitProgram();

    QString accountSetPane() const;
    QString userPane() const;
    QString clockPane() const;

Q_SIGNALS:
    // After login, once the main window shows: screens set themselves up for the session.
    void loggedIn();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const QString& path, const QKeySequence& shortcut = {});
    QAction* addTopItem(const QString& caption);
    void buildMenus();
    void buildSidePanel();
    void buildBackground();
    void placeFloatingLabels();
    void updateClock();
    // Starts a program, document or web page; says `missing` when it could not.
    void launch(const QString& name, const QString& missing);
    void open(const QString& path);
    QString bjtpPath() const;
    static QString backupProgressLine(int stage, qint64 done, qint64 total);
    void finishScheduledBackup(const ScheduledBackup::Run& run, const db::Outcome& outcome);
    void showBackupLine(const QString& line);
    void showReminders();

    ui::AppContext& m_context;
    QHash<QString, QAction*> m_actions;
    QStringList m_paths;
    QHash<QString, std::function<void()>> m_openers;
    QHash<QString, QPushButton*> m_buttons;
    QDockWidget* m_panel = nullptr;
    Background* m_background = nullptr;
    QLabel* m_slogan = nullptr;
    QLabel* m_webAddress = nullptr;
    QTextBrowser* m_reminders = nullptr;
    QLabel* m_updateReminders = nullptr;
    QLabel* m_accountSet = nullptr;
    QLabel* m_user = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
    QTimer* m_sloganTimer = nullptr;
    QTimer* m_backupTimer = nullptr;
    std::unique_ptr<ScheduledBackup> m_scheduledBackup;
    QThread* m_backupThread = nullptr;
    QString m_backupLine; // the scheduled backup's progress or failure
    core::DueToday m_due;
    std::function<QString()> m_pickPicture;
    bool m_exiting = false;
};

} // namespace cropdesk::shell
