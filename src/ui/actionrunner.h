#pragma once

#include <functional>

class QWidget;

namespace cropdesk::ui {

class Messages;

// Runs a screen's handler. Input the program refuses (db::InputError) is shown as a plain
// message; any other failure (a database error, say) is shown in the default error box. Either
// way the handler's transaction has rolled back on the way out and the window stays. Returns
// whether the handler finished.
bool runAction(Messages& messages, QWidget* parent, const std::function<void()>& handler);

} // namespace cropdesk::ui
