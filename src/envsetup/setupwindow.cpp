/*
 * Runs the installation dialog, where each button starts one step. A step either runs a child
 * program through run(), starts a detached chat server and watches its log, or runs
 * runInitialSetup or upgradeAll on a worker thread. m_process, m_creation and m_chatWatch mark the
 * task in progress. setBusy disables every step button meanwhile, and each completion path clears
 * its pointer, enables the buttons again and reports through ui::Messages. finishStep hands a
 * child's exit code to the callback that run() stored.
 */
#include "envsetup/setupwindow.h"

#include "envsetup/upgradeall.h"
#include "core/hjpzconfig.h"
#include "core/inifile.h"
#include "ui/controls.h"
#include "ui/filedialogs.h"
#include "ui/messages.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace cropdesk::envsetup {

namespace {

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    label->setWordWrap(true);
    return label;
}

QString stepFailed(const QString& step, const QString& program, int exitCode)
{
    // A negative code means the program never ran or ended abnormally, since finishStep passes -1
    // for both.
    if (exitCode < 0)
        return QStringLiteral("%1未完成：%2 无法运行或异常中止！").arg(step, program);
    return QStringLiteral("%1未完成：%2 退出码为 %3，请查看窗口中的输出！").arg(step, program).arg(exitCode);
}

} // namespace

Launcher Launcher::desktop()
{
    // The chat server is started detached, so it keeps running after this dialog ends; its output
    // and errors are appended to the log, which watchChatServer reads from the size the log had
    // before.
    return {[](const QString& program, const QString& log) {
                QProcess process;
                process.setProgram(program);
                process.setWorkingDirectory(QFileInfo(program).path());
                process.setStandardOutputFile(log, QIODevice::Append);
                process.setStandardErrorFile(log, QIODevice::Append);
                return process.startDetached();
            },
            [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }};
}

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the system buttons, so
// the dialog is left through its quit button or Escape, both ending in close or reject.
SetupWindow::SetupWindow(ui::Messages& messages, Launcher launcher, const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_messages(messages)
    , m_launcher(std::move(launcher))
    , m_programFolder(programFolder)
{
    setWindowTitle(QStringLiteral("Tillora软件安装程序"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note(QStringLiteral("1、请按顺序执行以下操作！否则可能无法正常使用本软件！！"), this));
    layout->addWidget(
        note(QStringLiteral("2、请用本程序安装完服务端后，完整复制此程序目录到客户端计算机安装客户端程序！！"), this));
    layout->addWidget(makeServerGroup());
    layout->addWidget(makeClientGroup());

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0); // busy: how long an installation takes is not known
    m_progress->setAccessibleName(QStringLiteral("进度"));
    m_progress->hide();
    layout->addWidget(m_progress);
    m_output = new QPlainTextEdit(this);
    m_output->setReadOnly(true);
    m_output->setAccessibleName(QStringLiteral("输出"));
    // At most 2000 blocks are kept; older lines are dropped while a long installer prints.
    m_output->setMaximumBlockCount(2000);
    m_output->setFixedHeight(110);
    layout->addWidget(m_output);

    auto* quit = ui::makeButton(QStringLiteral("退    出"), this);
    quit->setDefault(true);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(quit);
    layout->addLayout(bottom);

    ui::nameControlsByText(this);
    // Sets which fields are enabled for the default SQLite choice before the fixed height is
    // measured.
    updateBackendFields();
    // Fixed in both directions: as high as its contents need at its width.
    setFixedWidth(620);
    setFixedHeight(layout->hasHeightForWidth() ? layout->totalHeightForWidth(620) : sizeHint().height());
}

SetupWindow::~SetupWindow()
{
    // Signals to this window are cut first, so a finished() during teardown cannot reach
    // finishStep; the child then gets up to three seconds to end.
    if (m_process) {
        m_process->disconnect(this);
        m_process->terminate();
        m_process->waitForFinished(3000);
    }
    // A creation cut short would leave only its work name behind, but it ends soon on its own.
    if (m_creation) {
        // Disconnected so the finished handler, which would deleteLater this thread and touch the
        // window, never runs; the thread is waited for and deleted here instead.
        m_creation->disconnect(this);
        m_creation->wait();
        delete m_creation;
    }
}

bool SetupWindow::isBusy() const
{
    // The chat watch counts as busy as well, although no child of this window is running then.
    return m_process || m_creation || m_chatWatch;
}

void SetupWindow::reject()
{
    // Only a running child asks for confirmation; a creation thread or chat watch lets the dialog
    // close, and the destructor then waits for the thread.
    if (m_process
        && !m_messages.askYesNo(this,
                                QStringLiteral("%1 仍在运行，现在退出会中止它。确定要退出吗？").arg(m_process->program()),
                                windowTitle()))
        return;
    QDialog::reject();
}

QWidget* SetupWindow::makeBackendGroup()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    m_sqlite = new QRadioButton(QStringLiteral("嵌入式数据库（SQLite）"), box);
    m_postgresql = new QRadioButton(QStringLiteral("PostgreSQL 数据库服务器"), box);
    m_sqlite->setChecked(true);
    grid->addWidget(m_sqlite, 0, 0, 1, 2);
    grid->addWidget(m_postgresql, 0, 2, 1, 4);

    // Starts from the default data folder: "data" beside hjpz.ini, or the user's data folder for
    // an installed package.
    m_dataFolder = new QLineEdit(QDir::toNativeSeparators(defaultOptions(m_programFolder).dataFolder), box);
    ui::placeCaptioned(grid, m_dataFolder, QStringLiteral("数据目录"), 1, 0, 5);
    m_host = new QLineEdit(box);
    m_host->setPlaceholderText(QStringLiteral("本机地址"));
    ui::placeCaptioned(grid, m_host, QStringLiteral("主机"), 2, 0);
    m_port = new QSpinBox(box);
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    ui::placeCaptioned(grid, m_port, QStringLiteral("端口"), 2, 2);
    m_user = new QLineEdit(QStringLiteral("cropdesk"), box);
    ui::placeCaptioned(grid, m_user, QStringLiteral("登录名"), 3, 0);
    m_password = new QLineEdit(box);
    m_password->setEchoMode(QLineEdit::Password);
    ui::placeCaptioned(grid, m_password, QStringLiteral("密码"), 3, 2);

    // One signal is enough: the two radio buttons share a parent and are exclusive, so choosing
    // either one toggles m_sqlite.
    connect(m_sqlite, &QRadioButton::toggled, this, &SetupWindow::updateBackendFields);
    return box;
}

QWidget* SetupWindow::makeServerGroup()
{
    auto* group = new QGroupBox(QStringLiteral("一、服务端安装（只需在一台做服务器的计算机上安装）"), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(makeBackendGroup());

    auto* notice = new QLabel(
        QStringLiteral("请先给服务器设置固定的IP地址；安装时如果杀毒软件询问，请选择允许。请按顺序执行以下三步，"
                       "每一步都等它完成后再进行下一步。如果第三步失败，请检查数据服务是否已经启动并设为开机自动启动。"
                       "安装完成后不要再更改服务器的IP地址和计算机名称！"),
        group);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("background-color: #ffffc0; padding: 4px;"));
    layout->addWidget(notice);

    auto* help = ui::makeButton(QStringLiteral("怎样设置固定IP地址？"), group);
    help->setFlat(true);
    help->setCursor(Qt::PointingHandCursor);
    help->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline; border: none; text-align: left;"));
    connect(help, &QPushButton::clicked, this, &SetupWindow::showFixedIpHelp);
    layout->addWidget(help, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    // Member function pointers let one loop make the four buttons; each joins m_stepButtons, so
    // setBusy disables it during any step.
    const std::pair<QString, void (SetupWindow::*)()> steps[] = {
        {QStringLiteral("第一步：安装数据库"), &SetupWindow::installDatabase},
        {QStringLiteral("第二步：启动数据服务"), &SetupWindow::startDataService},
        {QStringLiteral("第三步：建立初始账套"), &SetupWindow::createInitialAccountSet},
        {QStringLiteral("升级全部帐套"), &SetupWindow::upgradeAccountSets},
    };
    for (const auto& [caption, action] : steps) {
        auto* button = ui::makeButton(caption, group);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
        m_stepButtons << button;
    }
    layout->addLayout(buttons);
    return group;
}

QWidget* SetupWindow::makeClientGroup()
{
    auto* group = new QGroupBox(QStringLiteral("二、客户端安装（所有用到本软件的计算机都需安装）"), this);
    auto* layout = new QVBoxLayout(group);

    auto* folderRow = new QHBoxLayout;
    m_mainProgramFolder = new QLineEdit(QDir::toNativeSeparators(m_programFolder), group);
    folderRow->addWidget(ui::captionFor(m_mainProgramFolder, QStringLiteral("主程序目录"), group));
    folderRow->addWidget(m_mainProgramFolder, 1);
    auto* choose = ui::makeButton(QStringLiteral("选择…"), group);
    connect(choose, &QPushButton::clicked, this, &SetupWindow::chooseMainProgramFolder);
    folderRow->addWidget(choose);
    layout->addLayout(folderRow);

    auto* buttons = new QHBoxLayout;
    auto* install = ui::makeButton(QStringLiteral("第一步：安装客户端程序"), group);
    connect(install, &QPushButton::clicked, this, &SetupWindow::installClient);
    auto* configure = ui::makeButton(QStringLiteral("第二步：自动环境配置"), group);
    connect(configure, &QPushButton::clicked, this, &SetupWindow::configureWorkstation);
    buttons->addWidget(install);
    buttons->addWidget(configure);
    // The client buttons join the same list, so a server step in progress blocks them too.
    m_stepButtons << install << configure;
    layout->addLayout(buttons);
    return group;
}

void SetupWindow::updateBackendFields()
{
    const bool sqlite = sqliteChosen();
    m_dataFolder->setEnabled(sqlite);
    // Host, port, login and password matter only for PostgreSQL, and the data folder only for
    // SQLite.
    for (QWidget* field : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_user),
                           static_cast<QWidget*>(m_password)})
        field->setEnabled(!sqlite);
}

bool SetupWindow::sqliteChosen() const
{
    return m_sqlite->isChecked();
}

InitialSetupOptions SetupWindow::options() const
{
    // Starts from defaultOptions, so the folder for hjpz.ini follows where the program may write;
    // only the store fields come from the form.
    InitialSetupOptions options = defaultOptions(m_programFolder);
    options.backend = sqliteChosen() ? db::Backend::Sqlite : db::Backend::Postgresql;
    options.dataFolder = QDir::fromNativeSeparators(m_dataFolder->text().trimmed());
    options.host = m_host->text().trimmed();
    options.port = m_port->value();
    options.user = m_user->text().trimmed();
    // The password is taken untrimmed, so leading and trailing blanks are part of it.
    options.password = m_password->text();
    return options;
}

QString SetupWindow::programPath(const QString& name) const
{
    return QDir(m_programFolder).absoluteFilePath(name);
}

void SetupWindow::installDatabase()
{
    // Nothing is installed for SQLite, yet the chat server is still started, as on every
    // successful path of this step.
    if (sqliteChosen()) {
        report(true, QStringLiteral("嵌入式数据库（SQLite）随程序一起工作，不需要安装。"));
        startChatServer();
        return;
    }
    const InitialSetupOptions chosen = options();
    // serverProblem gives nothing when the server already accepts this login, so an existing
    // server is kept instead of installed.
    if (!serverProblem(chosen)) {
        // An empty host means this machine, so its own address is shown.
        report(true, QStringLiteral("数据库服务器 %1 已经可以连接，不需要安装。")
                         .arg(chosen.host.isEmpty() ? localIpAddress() : chosen.host));
        startChatServer();
        return;
    }
    const QString script = programPath(prepareServerScript());
    if (!QFileInfo::exists(script)) {
        report(false, QStringLiteral("找不到服务器准备脚本 %1，无法安装数据库！").arg(script));
        return;
    }
    // The role's password travels on the script's input, never on its command line.
    run(script, {QStringLiteral("install"), chosen.user}, chosen.password.toUtf8() + '\n', [this, script](int exitCode) {
        if (exitCode != 0) {
            report(false, stepFailed(QStringLiteral("第一步"), script, exitCode));
            return;
        }
        report(true, QStringLiteral("第一步成功完成！"));
        startChatServer();
    });
}

void SetupWindow::startChatServer()
{
    const QString program = programPath(chatServerProgram());
    if (!QFileInfo(program).isExecutable()) {
        report(false, QStringLiteral("找不到聊天服务器程序 %1，聊天服务器没有启动！").arg(program));
        return;
    }
    // The log's size before launch is the offset from which the new server's lines are read, so
    // lines from earlier runs are skipped; a missing log gives 0.
    const QString folder = core::HjpzConfig::writableFolder(m_programFolder, chatServerLog());
    const QString log = QDir(folder).filePath(chatServerLog());
    QDir().mkpath(folder);
    const qint64 offset = QFileInfo(log).size();
    if (!m_launcher.startProgram(program, log)) {
        report(false, QStringLiteral("无法启动聊天服务器 %1！").arg(program));
        return;
    }
    watchChatServer(log, offset);
}

// The server prints the port it listens on, or why it cannot listen (a port already taken) and
// ends: its first line after `offset` in the log tells which.
void SetupWindow::watchChatServer(const QString& log, qint64 offset)
{
    // Polls the log every 50 ms, since the detached server gives no signal to this window and its
    // log is the only answer.
    m_chatWatch = new QTimer(this);
    m_chatWatch->setInterval(50);
    // Shared so every call of the timer's lambda sees the same elapsed time.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    setBusy(true);
    connect(m_chatWatch, &QTimer::timeout, this, [this, log, offset, waited] {
        QByteArray said;
        // Each tick rereads up to 64 KiB from the offset; until a newline appears and time
        // remains, the answer is incomplete and the tick returns.
        if (QFile file(log); file.open(QIODevice::ReadOnly) && file.seek(offset))
            said = file.read(64 * 1024);
        const qsizetype end = said.indexOf('\n');
        const bool timedOut = waited->hasExpired(kChatServerAnswerMs);
        if (end < 0 && !timedOut)
            return;
        // deleteLater, because this code runs inside the timer's own timeout signal.
        m_chatWatch->deleteLater();
        m_chatWatch = nullptr;
        setBusy(false);
        // With no newline, end is -1 and is clamped to 0, giving an empty line that is no port and
        // leads to the timeout message. A first line "5555" parses as a port, while any other
        // first line is quoted as the reason.
        const QString line = QString::fromLocal8Bit(said.left(std::max<qsizetype>(end, 0))).trimmed();
        bool isPort = false;
        line.toUShort(&isPort);
        if (isPort) {
            report(true, QStringLiteral("聊天服务器已经启动，以后可以从 %1 打开聊天服务器！").arg(m_programFolder));
        } else if (end < 0) {
            report(false, QStringLiteral("聊天服务器没有启动：%1 秒内没有报告它监听的端口，请查看 %2！")
                              .arg(kChatServerAnswerMs / 1000)
                              .arg(QDir::toNativeSeparators(log)));
        } else {
            m_output->appendPlainText(line);
            report(false, QStringLiteral("聊天服务器没有启动：%1").arg(line));
        }
    });
    m_chatWatch->start();
}

void SetupWindow::startDataService()
{
    if (sqliteChosen()) {
        report(true, QStringLiteral("嵌入式数据库（SQLite）没有单独的数据服务，不需要启动。"));
        return;
    }
    const QString script = programPath(prepareServerScript());
    if (!QFileInfo::exists(script)) {
        report(false, QStringLiteral("找不到服务器准备脚本 %1，无法启动数据服务！").arg(script));
        return;
    }
    // The start step sends no input; run() closes the write channel at once, so the script sees
    // end of input.
    run(script, {QStringLiteral("start")}, {}, [this, script](int exitCode) {
        if (exitCode == 0)
            report(true, QStringLiteral("第二步成功完成！"));
        else
            report(false, stepFailed(QStringLiteral("第二步"), script, exitCode));
    });
}

void SetupWindow::createInitialAccountSet()
{
    // The creation opens its own connections, so it can run beside the window; a remote server
    // may take a while.
    auto result = std::make_shared<InitialSetupResult>();
    // options() reads the widgets here, on the window's thread, and the copy goes to the worker,
    // which touches no widget.
    m_creation = QThread::create([chosen = options(), result] { *result = runInitialSetup(chosen); });
    connect(m_creation, &QThread::finished, this, [this, result] {
        m_creation->deleteLater();
        m_creation = nullptr;
        setBusy(false);
        if (result->ok) {
            QString text = result->message;
            // An installed package keeps hjpz.ini in the user's folder; the user is told which.
            if (QFileInfo(result->file).absolutePath() != QFileInfo(m_programFolder).absoluteFilePath())
                text += QLatin1Char('\n') + writtenTo(result->file);
            m_messages.information(this, text, windowTitle());
        } else {
            m_messages.error(this, result->message, windowTitle());
        }
    });
    setBusy(true);
    m_creation->start();
}

void SetupWindow::upgradeAccountSets()
{
    const core::HjpzConfig config = core::HjpzConfig::load(m_programFolder);
    // A configuration with a problem reports that problem; a missing one asks for step three
    // first.
    if (!config.problem.isEmpty() || !config.isPresent()) {
        report(false, config.problem.isEmpty() ? QStringLiteral("没有找到环境配置信息，请先完成第三步！") : config.problem);
        return;
    }
    // Each account set is backed up and upgraded on connections of its own, beside the window.
    auto result = std::make_shared<UpgradeReport>();
    // The upgrade reuses m_creation, so isBusy and the destructor treat it like a creation.
    m_creation = QThread::create([config, result] { *result = upgradeAll(config); });
    connect(m_creation, &QThread::finished, this, [this, result] {
        m_creation->deleteLater();
        m_creation = nullptr;
        setBusy(false);
        for (const QString& line : std::as_const(result->lines))
            m_output->appendPlainText(line);
        // Each line goes to the output pane and, joined, into one message.
        report(result->ok, result->lines.join(QLatin1Char('\n')));
    });
    setBusy(true);
    m_creation->start();
}

void SetupWindow::installClient()
{
    const QString installer = programPath(clientInstaller());
    if (!QFileInfo(installer).isExecutable()) {
        report(false, QStringLiteral("找不到客户端安装程序 %1！请把服务器上的整个程序目录复制到本机后再安装，"
                                     "或者直接在复制来的目录中运行主程序。")
                          .arg(installer));
        return;
    }
    m_messages.information(this, QStringLiteral("完成'1、安装客户端'后，请运行'2、自动环境配置！'"), windowTitle());
    run(installer, {}, {}, [this, installer](int exitCode) {
        if (exitCode == 0)
            report(true, QStringLiteral("客户端程序安装完成！"));
        else
            report(false, stepFailed(QStringLiteral("安装客户端程序"), installer, exitCode));
    });
}

void SetupWindow::chooseMainProgramFolder()
{
    const QString folder = ui::askFolder(this, QStringLiteral("选择主程序目录"),
                                         QDir::fromNativeSeparators(m_mainProgramFolder->text()));
    if (!folder.isEmpty())
        m_mainProgramFolder->setText(QDir::toNativeSeparators(folder));
}

void SetupWindow::configureWorkstation()
{
    const QString fileName = core::HjpzConfig::fileName();
    const QString source = programPath(fileName);
    const QString folder = QDir::fromNativeSeparators(m_mainProgramFolder->text().trimmed());
    // The main program of an installed package reads the user's hjpz.ini, since its own folder
    // cannot take one.
    const QString targetFolder = core::HjpzConfig::writableFolder(folder);
    const QString target = QDir(targetFolder).absoluteFilePath(fileName);
    QFile in(source);
    // The source is the hjpz.ini beside this program, which step three writes on the server before
    // the folder is copied here.
    if (!in.exists()) {
        report(false, QStringLiteral("找不到 %1！请先在服务器上执行“第三步：建立初始账套”，再把整个程序目录复制到本机。")
                          .arg(source));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        report(false, QStringLiteral("主程序目录 %1 不存在，请选择主程序所在的目录！").arg(folder));
        return;
    }
    // Only a file the main program would take is handed to it; a pipe or a device in its place
    // is refused at once instead of being read without end.
    if (const QString problem = core::HjpzConfig::read(source).problem; !problem.isEmpty()) {
        report(false, problem);
        return;
    }
    // When target and source name the same file, nothing is copied and the step still reports
    // success.
    if (QFileInfo(target) != QFileInfo(source)) {
        if (QFileInfo::exists(target)
            && !m_messages.askYesNo(this, QStringLiteral("%1 已经存在，要用本程序目录中的 %2 替换它吗？").arg(target, fileName),
                                    windowTitle())) {
            report(false, QStringLiteral("没有复制 %1，主程序目录中原有的文件保持不变。").arg(fileName));
            return;
        }
        // Written whole or not at all: a main program starting meanwhile never reads half a file.
        QDir().mkpath(targetFolder);
        QSaveFile out(target);
        // The read stops at IniFile::kMaxBytes. QSaveFile replaces the target only on a successful
        // commit, so a failed open, write or commit leaves the old target as it was.
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)
            || out.write(in.read(core::IniFile::kMaxBytes)) < 0 || !out.commit()) {
            // The source's error is shown when it has one, otherwise the save file's.
            const QString why = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
            report(false, QStringLiteral("无法把 %1 复制到 %2：%3").arg(source, target, why));
            return;
        }
    }
    QString done = QStringLiteral("已完成自动环境配置，现在可以使用系统了！");
    // As in step three, the file is named only when it went outside the chosen folder.
    if (targetFolder != QFileInfo(folder).absoluteFilePath())
        done += QLatin1Char('\n') + writtenTo(target);
    report(true, done);
}

void SetupWindow::showFixedIpHelp()
{
    const QString document = programPath(fixedIpHelp());
    if (!QFileInfo::exists(document)) {
        m_messages.warning(this, QStringLiteral("找不到说明文档 %1！").arg(document), windowTitle());
        return;
    }
    if (!m_launcher.openDocument(document))
        m_messages.warning(this, QStringLiteral("无法打开说明文档 %1！").arg(document), windowTitle());
}

void SetupWindow::run(const QString& program, const QStringList& arguments, const QByteArray& input,
                      std::function<void(int)> done)
{
    // The callback waits here until finishStep takes it; the step buttons stay disabled meanwhile,
    // so no second run replaces it.
    m_done = std::move(done);
    m_process = new QProcess(this);
    m_process->setWorkingDirectory(m_programFolder);
    // Merged channels put the program's errors into the same output pane, read by the
    // readyReadStandardOutput handler.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        m_output->moveCursor(QTextCursor::End);
        m_output->insertPlainText(QString::fromLocal8Bit(m_process->readAllStandardOutput()));
        // Inserted at the end, so partial lines continue the previous text, then scrolled so the
        // newest output stays visible.
        m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());
    });
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // A crash is reported as -1, like a program that never started.
        finishStep(status == QProcess::NormalExit ? exitCode : -1);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only FailedToStart ends the step here, since no finished() follows it.
        if (error == QProcess::FailedToStart)
            finishStep(-1);
    });

    m_output->appendPlainText(QStringLiteral("> %1 %2").arg(program, arguments.join(QLatin1Char(' '))));
    setBusy(true);
    // The input is written after start and the write channel is then closed, so the script reads
    // the password line and then end of input; QProcess buffers the write until the program runs.
    m_process->start(program, arguments);
    if (!input.isEmpty())
        m_process->write(input);
    m_process->closeWriteChannel();
}

void SetupWindow::finishStep(int exitCode)
{
    // The null check makes any later signal for a process already finished do nothing.
    if (!m_process)
        return;
    m_process->deleteLater();
    m_process = nullptr;
    setBusy(false);
    m_output->appendPlainText(exitCode < 0 ? QStringLiteral("（未能运行）") : QStringLiteral("（退出码 %1）").arg(exitCode));
    // The callback is moved out before it runs, so a callback that starts another step through
    // run() can store that step's callback without replacing the one still running.
    const auto done = std::move(m_done);
    m_done = {};
    done(exitCode);
}

void SetupWindow::setBusy(bool busy)
{
    m_progress->setVisible(busy);
    // Server and client step buttons change together; the quit button is not in the list and stays
    // enabled.
    for (QPushButton* button : std::as_const(m_stepButtons))
        button->setEnabled(!busy);
}

void SetupWindow::report(bool ok, const QString& text)
{
    if (ok)
        m_messages.information(this, text, windowTitle());
    else
        m_messages.warning(this, text, windowTitle());
}

} // namespace cropdesk::envsetup
