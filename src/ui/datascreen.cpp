/*
 * A base window for the data screens that sizes itself on its first show and centres on each show.
 * It centres over the window set by setCentreOver when that one is visible, otherwise over its own
 * screen. It then pulls the position back inside the target screen's available area. After a show
 * the program asked for, it runs refresh through the action runner.
 */
#include "ui/datascreen.h"

#include "ui/actionrunner.h"
#include "ui/backgroundread.h"
#include "db/pickedrow.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/messages.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

namespace cropdesk::ui {

namespace {
// One window shared by all screens; the QPointer turns null once that window is destroyed, so
// centring falls back to the screen.
QPointer<QWidget>& centreWindow()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

DataScreen::DataScreen(AppContext& context, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_context(context)
{
    setWindowTitle(title);
}

void DataScreen::setCentreOver(QWidget* window)
{
    centreWindow() = window;
}

Messages& DataScreen::messages() const
{
    return m_context.messages;
}

db::Connection& DataScreen::connection() const
{
    return m_context.session.MainConnection;
}

bool DataScreen::run(const std::function<void()>& handler)
{
    return runAction(m_context.messages, this, handler);
}

void DataScreen::showRefusal(const QString& refusal, DataGrid* grid)
{
    // Read first, so the message stands over what the row holds now.
    if (grid && refusal == db::rowChangedText())
        grid->reread();
    messages().information(this, refusal);
}

BackgroundRead* DataScreen::makeBackgroundRead()
{
    return new BackgroundRead(this, [this](const QString& message) { m_context.messages.error(this, message); });
}

void DataScreen::showEvent(QShowEvent* event)
{
    // Sizing happens once: later shows keep the fixed size.
    if (!m_sized) {
        // Captions are final once the window is first shown.
        nameControlsByText(this);
        // The fixed size is never below the minimum size set on the widget.
        setFixedSize(sizeHint().expandedTo(minimumSize()));
        m_sized = true;
    }
    QRect over;
    if (QWidget* main = centreWindow(); main && main->isVisible())
        over = main->frameGeometry();
    else if (const QScreen* screen = this->screen())
        over = screen->availableGeometry();
    if (over.isValid()) {
        // Centred, but never over a screen's edge: a big window on a small screen stays whole.
        QPoint topLeft = over.center() - rect().center();
        const QScreen* screen = QGuiApplication::screenAt(over.center());
        if (!screen)
            screen = this->screen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            // Clamped per axis: with room from x 0 to 1919 and a frame 800 wide, x stays within
            // 0..1120, so the window stays whole on that screen.
            topLeft.setX(qMax(room.left(), qMin(topLeft.x(), room.right() + 1 - frameGeometry().width())));
            topLeft.setY(qMax(room.top(), qMin(topLeft.y(), room.bottom() + 1 - frameGeometry().height())));
        }
        move(topLeft);
    }
    QWidget::showEvent(event);
    // A show that comes from the window system, such as a restore, does not read again; a refresh
    // failure ends in a message box through run.
    if (!event->spontaneous())
        run([this] { refresh(); });
}

} // namespace cropdesk::ui
