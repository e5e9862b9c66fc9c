#pragma once

#include "ui/appcontext.h"

#include <QWidget>
#include <functional>

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::ui {

class BackgroundRead;
class DataGrid;

// Base of the data screens: a fixed-size window with a single border and no maximise button
// that stays on top, opens centred over the main window and refreshes its data each time it is
// shown. The window is created once and only shown and hidden afterwards.
class DataScreen : public QWidget
{
    Q_OBJECT

public:
    DataScreen(AppContext& context, const QString& title, QWidget* parent = nullptr);

    // The window this one opens centred over (the main window).
    static void setCentreOver(QWidget* window);

protected:
    // Re-reads what the screen shows; runs on every show.
    virtual void refresh() {}

    AppContext& context() const { return m_context; }
    Messages& messages() const;
    db::Connection& connection() const;
    // Runs a handler through the action runner: refusals and failures end in a message box.
    bool run(const std::function<void()>& handler);
    // Shows the refusal of an action on a row the user picked in `grid`; when the row changed since
    // it was picked the grid is read again, so the user sees what it holds now.
    void showRefusal(const QString& refusal, DataGrid* grid);
    // A read off the user-interface thread for a figure over a whole table; a failure ends in the
    // usual error box.
    BackgroundRead* makeBackgroundRead();

    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_context;
    bool m_sized = false;
};

} // namespace cropdesk::ui
