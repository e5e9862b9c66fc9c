/*
 * Runs a screen's handler and returns true only if it returns normally. The catch clauses are
 * tried in order, so db::InputError is matched before db::Error; exceptions of other types pass on
 * to the caller.
 */
#include "ui/actionrunner.h"

#include "db/dberror.h"
#include "ui/messages.h"

#include <QString>
#include <exception>

namespace cropdesk::ui {

bool runAction(Messages& messages, QWidget* parent, const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const db::InputError& refused) {
        messages.information(parent, refused.message());
    } catch (const db::Error& failure) {
        messages.error(parent, failure.message());
    } catch (const std::exception& failure) {
        // The exception text is read as local 8-bit encoding.
        messages.error(parent, QString::fromLocal8Bit(failure.what()));
    }
    return false;
}

} // namespace cropdesk::ui
