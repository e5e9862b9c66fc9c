#pragma once

#include "ui/appcontext.h"

#include <QObject>
#include <functional>

class QWidget;

namespace cropdesk::accountsets {

// The main window's "备份当前帐套数据" and "恢复当前帐套数据": the file dialogs, the questions
// and messages and a progress window for long runs around the backup service. While a restore
// runs no other window of the program takes input. After a restore (done or failed and rolled
// back) the program ends, since every open window shows data that has been replaced; a file
// refused before anything changed leaves the program running.
class DataManagement : public QObject
{
    Q_OBJECT

public:
    DataManagement(ui::AppContext& context, QWidget* window);

    void backUp();
    void restore();

    // The file dialogs and the end of the program; tests put their own in.
    void setSaveFilePicker(std::function<QString(const QString& suggested)> picker)
    {
        m_pickSaveFile = std::move(picker);
    }
    void setOpenFilePicker(std::function<QString()> picker) { m_pickOpenFile = std::move(picker); }
    void setEnding(std::function<void()> ending) { m_end = std::move(ending); }

    static QString restoreQuestion();
    // Asked before a restore while other workstations work in the account set.
    static QString othersConnectedQuestion(int others);

private:
    ui::AppContext& m_context;
    QWidget* m_window;
    std::function<QString(const QString&)> m_pickSaveFile;
    std::function<QString()> m_pickOpenFile;
    std::function<void()> m_end;
};

} // namespace cropdesk::accountsets
