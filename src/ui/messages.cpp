#include "ui/messages.h"

#include "ui/appcontext.h"

#include <QMessageBox>

namespace cropdesk::ui {

namespace {

// The program sets no application display name: on X11 Qt would append it to every window's
// title. Boxes without a title of their own carry the program's title instead.
QString titleOr(const QString& title)
{
    return title.isEmpty() ? applicationTitle() : title;
}

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, titleOr(title), text, buttons, parent);
    // Data screens stay on top; their boxes must not open behind them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void QtMessages::information(QWidget* parent, const QString& text, const QString& title)
{
    show(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

void QtMessages::warning(QWidget* parent, const QString& text, const QString& title)
{
    show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void QtMessages::error(QWidget* parent, const QString& text, const QString& title)
{
    show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool QtMessages::askOkCancel(QWidget* parent, const QString& text, const QString& title)
{
    return show(parent, QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtMessages::askYesNo(QWidget* parent, const QString& text, const QString& title)
{
    return show(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace cropdesk::ui
