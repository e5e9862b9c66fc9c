/*
 * Runs database reads on one shared worker thread and hands results back on the application
 * thread. post packs the work into a Job with the connection's location, its database name and a
 * generation number. Each new post on the same BackgroundRead raises that number, so the worker
 * skips, and delivery ignores, all but the newest request. The worker reuses its connection while
 * location and database match, and closes it whenever the queue is empty or held. m_outstanding
 * counts each job from enqueue until it is skipped or handed back, and settle waits on that count.
 */
#include "ui/backgroundread.h"

#include "db/connection.h"
#include "db/dberror.h"

#include <QCoreApplication>
#include <QLabel>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace cropdesk::ui {

namespace {

struct Job
{
    db::ServerLocation location;
    QString database;
    std::function<bool()> wanted;
    std::function<void(db::Connection&)> work;
    // Called on the worker thread with the failure message (empty when the work succeeded).
    std::function<void(const QString&)> finished;
};

// The password is compared too, so changed credentials force the connection to reopen.
bool sameLocation(const db::ServerLocation& a, const db::ServerLocation& b)
{
    return a.backend == b.backend && a.dataFolder == b.dataFolder && a.host == b.host && a.port == b.port &&
           a.user == b.user && a.password == b.password;
}

// The one worker thread. Its connection lives while reads keep coming and is closed whenever the
// queue runs empty, so it never outlives a deleted or replaced account set for long.
class Worker
{
public:
    static Worker& instance()
    {
        // The worker is never deleted; the post routine stops its thread when the application
        // object goes.
        static Worker* worker = [] {
            auto* made = new Worker;
            // Stop before the application (and the SQL drivers) go.
            qAddPostRoutine([] { instance().stop(); });
            return made;
        }();
        return *worker;
    }

    void enqueue(Job job)
    {
        {
            const std::lock_guard lock(m_mutex);
            // The thread starts on the first job.
            if (!m_thread.joinable() && !m_stopping)
                m_thread = std::thread([this] { loop(); });
            m_jobs.push_back(std::move(job));
            ++m_outstanding;
        }
        m_wake.notify_all();
    }

    // One read finished its way: run (or skipped) and handed over (or dropped).
    void done() { --m_outstanding; }
    int outstanding() const { return m_outstanding.load(); }

    // While any hold is active the worker takes no job and closes its connection.
    void hold()
    {
        const std::lock_guard lock(m_mutex);
        ++m_holds;
    }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            --m_holds;
        }
        m_wake.notify_all();
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_holds = 0;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void loop()
    {
        std::optional<db::Connection> connection;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                // The connection is closed outside the lock, so enqueue is not blocked while a
                // close is slow.
                if (m_jobs.empty() || m_holds > 0) {
                    lock.unlock();
                    connection.reset();
                    lock.lock();
                }
                // Wakes only for a stop, or for a queued job when no hold is active.
                m_wake.wait(lock, [this] { return m_stopping || (!m_jobs.empty() && m_holds == 0); });
                if (m_stopping)
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // A superseded job is counted done here, because no finished callback will run for it.
            if (!job.wanted()) {
                done();
                continue;
            }
            QString failure;
            try {
                if (!connection || !sameLocation(connection->location(), job.location) ||
                    connection->databaseName() != job.database)
                    connection = db::Connection::open(job.location, job.database);
                job.work(*connection);
            } catch (const db::Error& error) {
                failure = error.message();
                // After a failure the connection is dropped, so the next job opens a fresh one.
                connection.reset();
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
                connection.reset();
            }
            // Runs after success and after failure alike, outside the lock.
            job.finished(failure);
        }
        connection.reset();
        const std::lock_guard lock(m_mutex);
        // Jobs discarded at stop never reach done, so they are removed from the count here.
        m_outstanding -= static_cast<int>(m_jobs.size());
        m_jobs.clear();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::thread m_thread;
    std::atomic<int> m_outstanding{0};
    int m_holds = 0;
    bool m_stopping = false;
};

} // namespace

QString countingPlaceholder()
{
    return QStringLiteral("正在统计…");
}

BackgroundRead::BackgroundRead(QObject* owner, std::function<void(const QString& message)> failed)
    : QObject(owner), m_failed(std::move(failed)), m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

BackgroundRead::~BackgroundRead() = default;

void BackgroundRead::post(const db::Connection& like, std::function<void(db::Connection&)> work,
                          std::function<void()> deliver)
{
    // The first post gets generation 1 and the next gets 2; from then on, job 1 fails wanted() if
    // it has not started, or is ignored on delivery.
    const quint64 generation = ++*m_latest;
    // The worker asks whether the request is still the newest before running it.
    const std::shared_ptr<std::atomic<quint64>> newest = m_latest;

    QPointer<BackgroundRead> self(this);
    Job job;
    job.location = like.location();
    job.database = like.databaseName();
    job.wanted = [newest, generation] { return newest->load() == generation; };
    job.work = std::move(work);
    // This callback runs on the worker, and invokeMethod queues the hand-over to qApp's thread.
    // The QPointer turns the hand-over into a no-op if this BackgroundRead was deleted in the
    // meantime.
    job.finished = [self, newest, generation, deliver = std::move(deliver)](const QString& failure) {
        QMetaObject::invokeMethod(
            qApp,
            [self, newest, generation, deliver, failure] {
                if (self && newest->load() == generation) {
                    // Recording the delivered generation lets pending() report false once the
                    // newest request has arrived.
                    self->m_shown = generation;
                    if (failure.isEmpty())
                        deliver();
                    else if (self->m_failed)
                        self->m_failed(failure);
                }
                // done is called even when the result is ignored, so the count can reach zero.
                Worker::instance().done();
            },
            Qt::QueuedConnection);
    };
    Worker::instance().enqueue(std::move(job));
}

void BackgroundRead::requestText(QLabel* label, const db::Connection& like,
                                 std::function<QString(db::Connection&)> read)
{
    label->setText(countingPlaceholder());
    request<QString>(like, std::move(read), [label](const QString& text) { label->setText(text); });
}

void BackgroundRead::drop()
{
    // Raising the generation makes every request in flight stale, and marking it shown keeps
    // pending() false.
    m_shown = ++*m_latest;
}

bool BackgroundRead::pending() const
{
    return m_shown != *m_latest;
}

bool BackgroundRead::settle(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The count covers every BackgroundRead sharing the worker. Events are processed so that
    // queued deliveries can run and lower the count; the result is false if the deadline passes
    // first.
    while (Worker::instance().outstanding() > 0) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (Worker::instance().outstanding() > 0)
            QThread::msleep(1);
    }
    return true;
}

std::shared_ptr<void> BackgroundRead::holdWorker()
{
    Worker::instance().hold();
    // The deleter runs when the last copy of the returned pointer is destroyed, even though it
    // holds null, and that ends the hold.
    return std::shared_ptr<void>(nullptr, [](void*) { Worker::instance().release(); });
}

} // namespace cropdesk::ui
