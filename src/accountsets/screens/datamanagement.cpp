#include "accountsets/screens/datamanagement.h"

#include "accountsets/backup.h"
#include "accountsets/screens/progresswindow.h"
#include "core/clock.h"
#include "ui/actionrunner.h"
#include "ui/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace cropdesk::accountsets {

namespace {

QString startFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

DataManagement::DataManagement(ui::AppContext& context, QWidget* window)
    : QObject(window), m_context(context), m_window(window)
{
    setObjectName(QStringLiteral("DataManagement"));
    m_pickSaveFile = [this](const QString& suggested) {
        QFileDialog dialog(m_window, QStringLiteral("备份当前帐套数据"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("数据库文件 (*.db)"));
        dialog.setDefaultSuffix(QStringLiteral("db"));
        dialog.selectFile(suggested);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    m_pickOpenFile = [this] {
        return QFileDialog::getOpenFileName(m_window, QStringLiteral("恢复当前帐套数据"), startFolder(),
                                            QStringLiteral("所有文件 (*)"));
    };
    m_end = [] { QCoreApplication::quit(); };
}

QString DataManagement::restoreQuestion()
{
    return QStringLiteral("请在服务端计算机运行此功能！\n\n请先确认现在没有任何客户端正在使用数据库！\n\n"
                          "请选择你当前帐套的相应备份文件！\n\n是否现在进行恢复？");
}

void DataManagement::backUp()
{
    ui::runAction(m_context.messages, m_window, [this] {
        db::Connection& connection = m_context.session.MainConnection;
        const QString suggested =
            QDir(startFolder()).filePath(defaultBackupName(connection.databaseName(), core::Clock::now()));
        const QString path = m_pickSaveFile(suggested);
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
        if (!m_context.messages.askOkCancel(m_window, restoreQuestion(), QStringLiteral("恢复数据库？")))
            return;
        const QString path = m_pickOpenFile();
        if (path.isEmpty())
            return;
        RestoreOutcome outcome;
        {
            ProgressWindow progress(m_window, QStringLiteral("恢复当前帐套数据"));
            outcome = accountsets::restore(m_context.session.MainConnection, path, std::ref(progress));
        }
        m_context.messages.information(m_window, outcome.message);
        if (outcome.status != RestoreOutcome::Status::Refused)
            m_end();
    });
}

} // namespace cropdesk::accountsets
