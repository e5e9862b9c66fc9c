#pragma once

#include "db/serverlocation.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace cropdesk::db {
class Connection;
}

namespace cropdesk::ui {

// A figure that needs an aggregate over a whole table (ledger totals, wage sums) is read here, off
// the user-interface thread and on a connection of its own to the same account set, so a window
// shows its first page at once and fills the figure when it arrives. Reads run one after another
// on one worker thread. A result is handed over on the user-interface thread only while its
// BackgroundRead still exists and no newer request of it (nor a drop()) came since; a request that
// is already out of date when its turn comes is not run at all.
// What a label shows while its figure is still being read.
QString countingPlaceholder();

class BackgroundRead : public QObject
{
    Q_OBJECT

public:
    // `failed` shows the message of a read that failed (a dropped read fails silently).
    BackgroundRead(QObject* owner, std::function<void(const QString& message)> failed);
    ~BackgroundRead() override;

    // Reads with `read` on a connection to the account set `like` is open on, then calls `show`
    // with the result. `read` runs on the worker thread: it must touch nothing but the connection
    // it is given and what it captured by value.
    template <class Result>
    void request(const db::Connection& like, std::function<Result(db::Connection&)> read,
                 std::function<void(const Result&)> show)
    {
        auto result = std::make_shared<std::optional<Result>>();
        post(
            like,
            [read = std::move(read), result](db::Connection& connection) { *result = read(connection); },
            [show = std::move(show), result] { show(**result); });
    }

    // A text line over a whole table: `label` says countingPlaceholder() until the text `read`
    // returns replaces it.
    void requestText(QLabel* label, const db::Connection& like, std::function<QString(db::Connection&)> read);

    // Forgets the request still out: its result will not be shown.
    void drop();
    // Whether a request is out whose result has not been shown yet.
    bool pending() const;

    // Runs the user-interface thread's events until every read asked for so far has been run and
    // handed over, or `timeoutMs` passed; false on the timeout. For tests and benchmarks.
    static bool settle(int timeoutMs = 30000);
    // Holds the worker before its next read until the returned gate is released (destroyed), so a
    // test can change the view while a read is "still running".
    static std::shared_ptr<void> holdWorker();

private:
    void post(const db::Connection& like, std::function<void(db::Connection&)> work,
              std::function<void()> deliver);

    std::function<void(const QString&)> m_failed;
    // The newest request; written on the user-interface thread only, read by the worker too.
    std::shared_ptr<std::atomic<quint64>> m_latest;
    quint64 m_shown = 0;
};

} // namespace cropdesk::ui
