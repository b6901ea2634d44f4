#pragma once

#include <atomic>
#include <functional>

// How the program ends when the system asks it to (SIGTERM, SIGINT, SIGHUP): a running
// copy is cancelled and cleans up, then the event loop ends as after the "終了" command
// (every window hidden, no close handling), with the exit code 128 + the signal. With
// nothing running the program quits at once. A second such signal ends the process the
// system's way, for a copy that cannot stop (a dead mount).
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
