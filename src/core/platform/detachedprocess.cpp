#include "core/platform/detachedprocess.h"

#include "core/platform/namecodec.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Only async-signal-safe calls happen between fork and exec: the program may have
// threads, and their locks are not ours to take in the child.
void reportAndExit(int pipeFd, int error)
{
    while (::write(pipeFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

} // namespace

int startDetachedProcess(const QString &program, const QStringList &arguments,
                         const QString &workingDirectory)
{
    // Everything the child needs is made before the fork.
    QList<QByteArray> bytes;
    bytes.reserve(arguments.size() + 1);
    bytes.append(encodeName(program));
    for (const QString &argument : arguments)
        bytes.append(encodeName(argument));
    std::vector<char *> argv;
    argv.reserve(static_cast<size_t>(bytes.size()) + 1);
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray directory = encodeName(workingDirectory);

    // The grandchild writes the errno of a failed exec here; a successful exec closes
    // the pipe unwritten.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return error;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            reportAndExit(fds[1], errno);
        if (grandchild > 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            if (null != STDIN_FILENO)
                ::close(null);
        }
        if (!directory.isEmpty() && ::chdir(directory.constData()) != 0)
            reportAndExit(fds[1], errno);
        ::execv(argv[0], argv.data());
        reportAndExit(fds[1], errno);
    }

    ::close(fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(fds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

} // namespace platform
