/*
 * Runs work on a new QThread while this thread calls tick every 100 ms until it ends, then
 * rethrows any db::Error from work as DbError.
 */
#include "accountsets/besidethread.h"

#include "db/dberror.h"

#include <QDeadlineTimer>
#include <QThread>
#include <memory>

namespace cropdesk::accountsets {

namespace {
constexpr int kTickMs = 100;
}

void runBeside(const std::function<void()>& work, const std::function<void()>& tick)
{
    QString failure;
    bool failed = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (const db::Error& error) {
            failure = error.message();
            failed = true;
        }
    }));
    if (tick)
        tick();
    thread->start();
    // wait returns false each time 100 ms pass with the thread still running, so failure and
    // failed are read only after it has finished.
    while (!thread->wait(QDeadlineTimer(kTickMs))) {
        if (tick)
            tick();
    }
    if (failed)
        throw db::DbError(failure);
}

} // namespace cropdesk::accountsets
