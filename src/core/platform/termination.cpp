/*
 * Turns SIGTERM, SIGINT and SIGHUP into an orderly quit. The handler only records the first
 * signal, sets the flag of the innermost CancelOnTermination guard and writes a byte to a pipe. A
 * socket notifier on the window thread reads that byte and ends the event loop with 128 + the
 * signal. The guards form a chain through m_previous, so they must be destroyed in the reverse
 * order of their making.
 */
#include "core/platform/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_signal{0};
std::atomic<std::atomic<bool> *> g_cancel{nullptr};
int g_pipe[2] = {-1, -1};
std::function<void()> g_beforeQuit;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<std::atomic<bool> *>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// Only async-signal-safe work here; the rest happens on the window thread.
void onTermination(int sig)
{
    int none = 0;
    // Only the first signal is recorded; a second one finds g_signal set, restores the default
    // action and raises itself, so the process ends the system's way.
    if (!g_signal.compare_exchange_strong(none, sig)) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    if (std::atomic<bool> *flag = g_cancel.load())
        flag->store(true);
    // write may change errno, and the interrupted code may still be reading errno.
    const int saved = errno;
    const char byte = static_cast<char>(sig);
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void onFileSizeLimit(int)
{
    // Nothing: the write that went past the limit fails with EFBIG.
}

void quitForSignal()
{
    if (g_beforeQuit)
        g_beforeQuit();
    // SIGTERM (15), for example, gives exit code 143.
    QCoreApplication::exit(128 + g_signal.load());
}

} // namespace

void installTerminationHandling(std::function<void()> beforeQuit)
{
    g_beforeQuit = std::move(beforeQuit);
    struct sigaction limit = {};
    limit.sa_handler = onFileSizeLimit;
    sigemptyset(&limit.sa_mask);
    limit.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &limit, nullptr);

    // A second call only replaces beforeQuit and the SIGXFSZ handler. The pipe is non-blocking, so
    // the handler's write never stalls and the drain loop below stops at EAGAIN; O_CLOEXEC keeps
    // it out of started programs.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        // Every event loop ends now, those of an open question or message too, which
        // then close unanswered; a running operation still cleans up before the program
        // goes (see CancelOnTermination).
        quitForSignal();
    });
    struct sigaction term = {};
    term.sa_handler = onTermination;
    sigemptyset(&term.sa_mask);
    term.sa_flags = SA_RESTART;
    for (const int sig : Signals)
        ::sigaction(sig, &term, nullptr);
}

int terminationSignal()
{
    return g_signal.load();
}

void abandonWorkersAndEnd()
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int sig = g_signal.load();
    ::_exit(sig ? 128 + sig : 1);
}

void endProcessWithin(int ms, int code)
{
    std::thread([ms, code] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }).detach();
}

CancelOnTermination::CancelOnTermination(std::atomic<bool> &flag)
    : m_previous(g_cancel.exchange(&flag))
{
    if (g_signal.load())
        flag.store(true);
}

CancelOnTermination::~CancelOnTermination()
{
    g_cancel.store(m_previous);
    // Only the outermost guard quits, and only after its operation has cleaned up.
    if (g_signal.load() && !m_previous)
        quitForSignal();
}

} // namespace platform
