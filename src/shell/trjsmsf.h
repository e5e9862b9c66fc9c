#pragma once

#include "ui/appcontext.h"

#include <QWidget>

class QTextBrowser;

namespace cropdesk::shell {

// "软件说明书": the user manual, manual/index.html beside the programs, read in a window of its
// own. Each window of the program has a section named after the window's object name, where F1
// in that window opens the manual.
class Trjsmsf : public QWidget
{
    Q_OBJECT

public:
    explicit Trjsmsf(ui::AppContext& context, QWidget* parent = nullptr);

    static QString indexFile(const QString& programFolder);
    static QString missingText();

    // Shows the manual at `section` (empty: its beginning); when it is not installed, says so and
    // returns false.
    bool openAt(const QString& section);
    QString section() const;
    QTextBrowser* browser() const { return m_browser; }

private:
    ui::AppContext& m_context;
    QTextBrowser* m_browser = nullptr;
};

} // namespace cropdesk::shell
