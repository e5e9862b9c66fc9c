#pragma once

#include <QGuiApplication>

namespace cropdesk::accountsets {

// The wait cursor while work that spans account sets runs, restored however it ends.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace cropdesk::accountsets
