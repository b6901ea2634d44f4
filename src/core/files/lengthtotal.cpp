/*
 * Runs each sum on a detached thread that shares State with the object through a shared pointer,
 * so the thread keeps valid state after the object is gone. Each request raises a generation, and
 * a thread stops summing once the generation has moved on. A finished sum is stored for a waiting
 * request() and also queued to the owner's thread, where deliver() emits ready() once for the
 * latest generation.
 */
#include "core/files/lengthtotal.h"

#include "core/platform/fs.h"

#include <QMetaObject>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace files {

namespace {

struct Job
{
    quint64 generation = 0;
    QString dir;
    platform::ListedNames names;
};

} // namespace

// Shared with the threads, which may outlive the object while a file system holds them.
struct LengthTotal::State
{
    std::mutex mutex;
    std::condition_variable done;
    LengthTotal *owner = nullptr; // null once the object is gone
    quint64 latest = 0;           // generation of the latest request
    quint64 answered = 0;         // generation of the latest sum
    qint64 total = 0;             // that sum
    // Holds one job only: a newer request replaces an older waiting one, which is then never
    // summed.
    std::optional<Job> waiting;   // a request no thread was free for
    int threads = 0;

    void serve(Job job);
};

void LengthTotal::State::serve(Job job)
{
    for (;;) {
        const quint64 generation = job.generation;
        const std::optional<qint64> sum =
            platform::sumOfFileLengths(job.dir, job.names, [this, generation] {
                const std::lock_guard lock(mutex);
                return latest != generation;
            });
        const std::lock_guard lock(mutex);
        // A stopped sum, or one that finished after a newer request, is dropped.
        if (sum && generation == latest) {
            answered = generation;
            total = *sum;
            done.notify_all();
            if (owner) {
                // The owner pointer is read under the lock that the destructor takes to null it.
                QMetaObject::invokeMethod(
                    owner, [owner = owner, generation, t = *sum] { owner->deliver(generation, t); },
                    Qt::QueuedConnection);
            }
        }
        // A thread with nothing waiting ends; otherwise it takes over the waiting job, so threads
        // never exceeds MaxThreads.
        if (!waiting) {
            --threads;
            return;
        }
        job = std::move(*waiting);
        waiting.reset();
    }
}

LengthTotal::LengthTotal(QObject *parent) : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->owner = this;
}

LengthTotal::~LengthTotal()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->owner = nullptr;
    // Stops a running sum at its next look.
    ++m_state->latest;
    m_state->waiting.reset();
}

std::optional<qint64> LengthTotal::request(const QString &dir, platform::ListedNames names,
                                           std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_state->mutex);
    const quint64 generation = ++m_state->latest;
    Job job{generation, dir, std::move(names)};
    if (m_state->threads < MaxThreads) {
        ++m_state->threads;
        std::thread([state = m_state, job = std::move(job)]() mutable {
            state->serve(std::move(job));
        }).detach();
    } else {
        m_state->waiting = std::move(job);
    }
    // Returns nullopt unless this exact generation was answered within wait.
    if (!m_state->done.wait_for(lock, wait, [&] { return m_state->answered == generation; }))
        return std::nullopt;
    // Marks the sum as handed out, so the queued deliver() for the same generation emits nothing.
    m_delivered = generation;
    return m_state->total;
}

bool LengthTotal::pending() const
{
    const std::lock_guard lock(m_state->mutex);
    // Pending until the latest sum has both arrived and been handed out, by request() or by
    // ready().
    return m_state->answered != m_state->latest || m_delivered != m_state->latest;
}

void LengthTotal::deliver(quint64 generation, qint64 total)
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (generation != m_state->latest || generation == m_delivered)
            return;
    }
    m_delivered = generation;
    Q_EMIT ready(total);
}

} // namespace files
