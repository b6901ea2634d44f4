// The program the real-fault tests start in a process of its own. It makes a fault real
// (its own mount namespace with a small tmpfs or a read-only bind mount, a file-size
// limit, the unprivileged user 65534), starts as the application does, runs one copy and
// prints what happened, one line each:
//
//   faultchild [--tmpfs DIR BYTES] [--readonly DIR] [--fsize BYTES] [--user] [--slow]
//              [--list DIR] CASE...
//   file SOURCE TARGET     "result OUTCOME ERRNO" (CopyOutcome as a number)
//   tree SOURCE TARGETDIR  "message TEXT" for each message shown (line breaks as " | ")
//   idle                   "ready", then waits for the event loop to end
// --slow prints "midway" after the first chunk of a copy and lets each later chunk take
// a while, so that a signal can arrive in the middle. After the event loop has ended:
// "left PATH SIZE" for every entry under --list DIR (directories with size -1), and the
// exit code is the event loop's. Exit code 77 with the reason on stderr: the machine
// refused to set the fault up.
#include "app/application.h"
#include "platform/copyprogress.h"
#include "platform/filecopy.h"
#include "platform/messagebox.h"
#include "platform/termination.h"
#include "platform/treecopy.h"

#include <QApplication>
#include <QDirIterator>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::exit(77);
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool namespaceMade = false;

void ownMountNamespace()
{
    if (namespaceMade)
        return;
    if (::unshare(CLONE_NEWNS) != 0)
        refuse("unshare(CLONE_NEWNS)");
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        refuse("mount --make-rprivate /");
    namespaceMade = true;
}

void listTree(const QString &dir)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        lines << QStringLiteral("left ") + info.filePath().mid(dir.size() + 1) + QLatin1Char(' ') +
                     QString::number(info.isDir() ? -1 : info.size());
    }
    lines.sort();
    for (const QString &line : lines)
        say(line);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    bool slow = false;
    bool user = false;
    QString listDir;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--tmpfs")) {
            const QByteArray dir = args.takeFirst().toLocal8Bit();
            const QByteArray size = "size=" + args.takeFirst().toLocal8Bit();
            ownMountNamespace();
            if (::mount("tmpfs", dir.constData(), "tmpfs", 0, size.constData()) != 0)
                refuse("mount -t tmpfs");
            ::chmod(dir.constData(), 0755);
        } else if (option == QLatin1String("--readonly")) {
            const QByteArray dir = args.takeFirst().toLocal8Bit();
            ownMountNamespace();
            if (::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                        nullptr) != 0)
                refuse("mount --bind -o ro");
        } else if (option == QLatin1String("--fsize")) {
            const rlim_t bytes = args.takeFirst().toULongLong();
            const struct rlimit limit = {bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                refuse("setrlimit(RLIMIT_FSIZE)");
        } else if (option == QLatin1String("--user")) {
            user = true;
        } else if (option == QLatin1String("--slow")) {
            slow = true;
        } else if (option == QLatin1String("--list")) {
            listDir = args.takeFirst();
        }
    }
    // Last, so that the mounts are made with the rights to make them.
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                 ::setresuid(65534, 65534, 65534) != 0))
        refuse("setresuid(65534)");

    QApplication application(argc, argv);
    app::setUpApplication(application);
    platform::MessageBoxTest::startRecording();
    if (slow) {
        platform::FileCopyTest::setFaultHook(
            [](const QByteArray &, const QByteArray &, qint64 done) {
                if (done == platform::CopyChunkSize)
                    say(QStringLiteral("midway"));
                if (done >= platform::CopyChunkSize)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return 0;
            });
    }

    QTimer::singleShot(0, &application, [&] {
        const QString kind = args.value(0);
        if (kind == QLatin1String("file")) {
            const platform::CopyResult r =
                platform::copyFileShowingProgress(nullptr, args.value(1), args.value(2));
            say(QStringLiteral("result %1 %2").arg(int(r.outcome)).arg(r.error));
        } else if (kind == QLatin1String("tree")) {
            platform::ShellFileOperation(nullptr, args.value(1), args.value(2), 2);
        } else if (kind == QLatin1String("idle")) {
            say(QStringLiteral("ready"));
            return;
        }
        for (const platform::ShownMessage &m : platform::MessageBoxTest::shown()) {
            QString text = m.text;
            say(QStringLiteral("message ") + text.replace(QLatin1Char('\n'), QLatin1String(" | ")));
        }
        // A signal that came during the copy has already ended the loop with its code.
        if (!platform::terminationSignal())
            QCoreApplication::exit(0);
    });
    const int code = application.exec();
    if (!listDir.isEmpty())
        listTree(listDir);
    return code;
}
