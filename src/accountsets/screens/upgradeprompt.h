#pragma once

#include "db/serverlocation.h"

#include <QString>

class QWidget;

namespace cropdesk::ui {
class Messages;
}

namespace cropdesk::accountsets {

// Makes the account set `name` one of this program's version before a window works in it: an
// older one is backed up and upgraded with a progress window, and the user is told where the
// backup went; one that cannot be used (made by a newer program, damaged, failed to upgrade) is
// explained. Returns whether it may be opened.
bool prepareAccountSet(ui::Messages& messages, QWidget* parent, const db::ServerLocation& location,
                       const QString& name);

} // namespace cropdesk::accountsets
