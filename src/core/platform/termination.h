#pragma once

#include <atomic>
#include <functional>

// How the program ends when the system asks it to (SIGTERM, SIGINT, SIGHUP): at once every
// window is hidden and every event loop ends as after the "終了" command (no close
// handling), so an open question or message closes unanswered; a running copy is
// cancelled and cleans up, and the program ends with the exit code 128 + the signal. A
// worker held in a system call by a file system that does not answer is left where it is
// (abandonWorkersAndEnd), not waited for. A second such signal ends the process the
// system's way.
//
// Also catches SIGXFSZ, so a write past the file-size limit fails with EFBIG and the
// copy cleans up and reports it instead of the process dying. It is caught by an empty
// handler rather than ignored, so programs started from the window get it back as the
// system's default.
namespace platform {

// Call once on the window thread, after the application object exists. beforeQuit runs on
// that thread just before the event loop is ended (the windows hide themselves there).
void installTerminationHandling(std::function<void()> beforeQuit = {});

// The signal that asked the program to end, or 0.
int terminationSignal();

// Ends the process at once with 128 + the termination signal (1 without one), without
// joining or destroying anything: for a worker that cannot be stopped, as one held by a
// dead mount. Standard output and error are flushed first.
[[noreturn]] void abandonWorkersAndEnd();

// Once the event loop has ended: the process ends with code within ms, whatever is still
// being torn down then (a destructor that waits for a worker held by a dead mount). A
// process that ends sooner ends as usual.
void endProcessWithin(int ms, int code);

// While one lives, a termination signal sets flag at once (from the signal handler, so
// also while the window thread waits) and the program quits only when the guard goes.
// A signal that came before sets flag when the guard is made.
class CancelOnTermination
{
public:
    explicit CancelOnTermination(std::atomic<bool> &flag);
    ~CancelOnTermination();
    CancelOnTermination(const CancelOnTermination &) = delete;
    CancelOnTermination &operator=(const CancelOnTermination &) = delete;

private:
    std::atomic<bool> *m_previous = nullptr;
};

} // namespace platform
