#pragma once

#include "envsetup/initialsetup.h"

#include <QDialog>
#include <QProcess>
#include <functional>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QThread;
class QTimer;

namespace cropdesk::ui {
class Messages;
}

namespace cropdesk::envsetup {

// How the window reaches the desktop; tests record the calls instead.
struct Launcher
{
    // Starts a program by its absolute path and lets it run on its own, what it prints appended
    // to the file `log`.
    std::function<bool(const QString& program, const QString& log)> startProgram;
    // Opens a document with whatever the desktop opens it with.
    std::function<bool(const QString& file)> openDocument;

    static Launcher desktop();
};

// "Tillora软件安装程序": walks an administrator through preparing the server (database, chat
// server, hjpz.ini and the first account set) and each workstation (client installer, hjpz.ini
// in the main program's folder). The programs it starts are looked for in `programFolder`; the
// ones it waits for run asynchronously, their output shown as they go.
class SetupWindow final : public QDialog
{
    Q_OBJECT

public:
    SetupWindow(ui::Messages& messages, Launcher launcher, const QString& programFolder, QWidget* parent = nullptr);
    ~SetupWindow() override;

    static QString prepareServerScript() { return QStringLiteral("prepare-server.sh"); }
    static QString chatServerProgram() { return QStringLiteral("聊天服务器"); }
    static QString clientInstaller() { return QStringLiteral("cropinst"); }
    static QString fixedIpHelp() { return QStringLiteral("设置固定IP地址.html"); }
    static QString chatServerLog() { return QStringLiteral("聊天服务器.log"); }
    // How long the chat server has to say that it listens before the start counts as failed.
    static constexpr int kChatServerAnswerMs = 5000;

    // True while a step waits for a program it started or for the creation of the first account set.
    bool isBusy() const;

    // Leaving while a step runs would stop its program half-way, so the user is asked first.
    void reject() override;

private:
    QWidget* makeBackendGroup();
    QWidget* makeServerGroup();
    QWidget* makeClientGroup();

    void installDatabase();
    void startDataService();
    void createInitialAccountSet();
    // Every account set of the configured store brought to this program's version, each reported.
    void upgradeAccountSets();
    void installClient();
    void configureWorkstation();
    void showFixedIpHelp();
    void chooseMainProgramFolder();

    // Starts the chat server and reports what it said: the port it listens on, or why not.
    void startChatServer();
    void watchChatServer(const QString& log, qint64 offset);
    InitialSetupOptions options() const;
    bool sqliteChosen() const;
    QString programPath(const QString& name) const;
    // Runs `program` with `arguments`, showing its output; `done` gets its exit code, or -1
    // when it could not be started or crashed.
    void run(const QString& program, const QStringList& arguments, const QByteArray& input,
             std::function<void(int)> done);
    void finishStep(int exitCode);
    void setBusy(bool busy);
    void report(bool ok, const QString& text);
    void updateBackendFields();

    ui::Messages& m_messages;
    Launcher m_launcher;
    QString m_programFolder;
    QRadioButton* m_sqlite = nullptr;
    QRadioButton* m_postgresql = nullptr;
    QLineEdit* m_dataFolder = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_mainProgramFolder = nullptr;
    QList<QPushButton*> m_stepButtons;
    QProgressBar* m_progress = nullptr;
    QPlainTextEdit* m_output = nullptr;
    QProcess* m_process = nullptr;
    QThread* m_creation = nullptr;
    QTimer* m_chatWatch = nullptr; // while the chat server just started has not answered
    std::function<void(int)> m_done;
};

} // namespace cropdesk::envsetup
