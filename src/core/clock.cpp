/*
 * Keeps a settable clock: while a valid moment is fixed, now and today return it, and reset
 * returns to system time.
 */
#include "core/clock.h"

namespace cropdesk::core::Clock {

namespace {
QDateTime& fixed()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime now()
{
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime& moment)
{
    fixed() = moment;
}

void reset()
{
    fixed() = QDateTime();
}

} // namespace cropdesk::core::Clock
