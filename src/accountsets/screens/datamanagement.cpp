/*
 * Drives the main window's backup and restore. Each action runs inside ui::runAction, asks its
 * questions through the context's messages, picks a file through a replaceable picker, and calls
 * accountsets::backUp or accountsets::restore with a ProgressWindow passed by reference as the
 * progress callback. The pickers and the ending are std::function members set in the constructor,
 * so tests can run the whole flow without dialogs and without ending the program. During a restore
 * OtherWindowsBlocked disables the other top-level windows until the service returns.
 */
#include "accountsets/screens/datamanagement.h"

#include "accountsets/backup.h"
#include "accountsets/screens/progresswindow.h"
#include "core/clock.h"
#include "ui/actionrunner.h"
#include "ui/messages.h"

#include "db/dialect.h"
#include "ui/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

namespace cropdesk::accountsets {

namespace {

// The Documents folder is where both dialogs start, and it is the folder backUp creates and clears
// of stale work folders.
QString startFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Every window of the program but `kept` takes no input while the book is replaced; a refused
// restore gives them back.
class OtherWindowsBlocked
{
public:
    // Only windows that are enabled at this moment are recorded, so a window that was already
    // disabled stays disabled when the destructor runs.
    explicit OtherWindowsBlocked(QWidget* kept)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != kept && window->isEnabled()) {
                window->setEnabled(false);
                m_blocked.append(window);
            }
        }
    }
    ~OtherWindowsBlocked()
    {
        // A QPointer becomes null if its window is deleted while blocked, so the destructor skips
        // that window instead of touching a freed widget.
        for (const QPointer<QWidget>& window : std::as_const(m_blocked)) {
            if (window)
                window->setEnabled(true);
        }
    }
    // A copy would re-enable the same windows a second time when it ends, so copying is refused.
    OtherWindowsBlocked(const OtherWindowsBlocked&) = delete;
    OtherWindowsBlocked& operator=(const OtherWindowsBlocked&) = delete;

private:
    QList<QPointer<QWidget>> m_blocked;
};

} // namespace

DataManagement::DataManagement(ui::AppContext& context, QWidget* window)
    : QObject(window), m_context(context), m_window(window)
{
    setObjectName(QStringLiteral("DataManagement"));
    // Both pickers capture this and parent their dialogs to m_window.
    m_pickSaveFile = [this](const QString& suggested) {
        return ui::askSaveFile(m_window, QStringLiteral("备份当前帐套数据"), suggested,
                               QStringLiteral("数据库文件 (*.db)"), QStringLiteral("db"));
    };
    m_pickOpenFile = [this] {
        return ui::askOpenFile(m_window, QStringLiteral("恢复当前帐套数据"), startFolder(),
                               QStringLiteral("所有文件 (*)"));
    };
    // Ends the program whatever its windows say: the main window refuses a plain close.
    m_end = [] { QCoreApplication::exit(0); };
}

QString DataManagement::restoreQuestion()
{
    return QStringLiteral("请在服务端计算机运行此功能！\n\n请先确认现在没有任何客户端正在使用数据库！\n\n"
                          "请选择你当前帐套的相应备份文件！\n\n是否现在进行恢复？");
}

QString DataManagement::othersConnectedQuestion(int others)
{
    return QStringLiteral("还有 %1 个其他连接（其他工作站或程序）正在使用本帐套！\n\n"
                          "恢复将替换它们正在使用的数据，请先让它们退出本系统。\n\n是否仍然进行恢复？")
        .arg(others);
}

void DataManagement::backUp()
{
    ui::runAction(m_context.messages, m_window, [this] {
        db::Connection& connection = m_context.session.MainConnection;
        const QString folder = startFolder();
        // The folder is made before the dialog opens, so the suggested path exists even when
        // Documents is missing.
        QDir().mkpath(folder);
        removeStaleWorkFolders(folder);
        // The name comes from the database name and the current time; with the tests' clock it
        // reads "<name>_20260615_093000.db".
        const QString suggested =
            QDir(folder).filePath(defaultBackupName(connection.databaseName(), core::Clock::now()));
        const QString path = m_pickSaveFile(suggested);
        // An empty path means the dialog was cancelled, and then no message is shown at all.
        if (path.isEmpty())
            return;
        db::Outcome outcome;
        {
            ProgressWindow progress(m_window, QStringLiteral("备份当前帐套数据"));
            outcome = accountsets::backUp(connection, path, std::ref(progress));
        }
        m_context.messages.information(m_window, outcome.accepted() ? outcome.done : outcome.refusal);
    });
}

void DataManagement::restore()
{
    ui::runAction(m_context.messages, m_window, [this] {
        // Declining the first question returns before any file dialog opens.
        if (!m_context.messages.askOkCancel(m_window, restoreQuestion(), QStringLiteral("恢复数据库？")))
            return;
        const QString path = m_pickOpenFile();
        if (path.isEmpty())
            return;
        db::Connection& connection = m_context.session.MainConnection;
        // The second question is asked only when other sessions exist; with zero it is skipped.
        if (const int others = connection.dialect().otherSessions(connection);
            others > 0 && !m_context.messages.askOkCancel(m_window, othersConnectedQuestion(others),
                                                          QStringLiteral("恢复数据库？")))
            return;
        RestoreOutcome outcome;
        {
            const OtherWindowsBlocked blocked(m_window);
            ProgressWindow progress(m_window, QStringLiteral("恢复当前帐套数据"));
            outcome = accountsets::restore(connection, path, std::ref(progress));
        }
        m_context.messages.information(m_window, outcome.message);
        // A Refused status means nothing changed, so only then does the program keep running;
        // tests count these m_end calls.
        if (outcome.status != RestoreOutcome::Status::Refused)
            m_end();
    });
}

} // namespace cropdesk::accountsets
