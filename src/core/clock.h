#pragma once

#include <QDate>
#include <QDateTime>

namespace cropdesk::core {

// "Today" and "now" for the whole program; tests fix them.
namespace Clock {

QDateTime now();
QDate today();

void setFixed(const QDateTime& moment);
void reset();

} // namespace Clock

} // namespace cropdesk::core
