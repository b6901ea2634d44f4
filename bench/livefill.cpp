// A folder filled by another program at full speed while a pane shows it: the longest
// stall of the window, how many times the pane read the folder, and whether the list
// ends equal to the folder.
#include "measure.h"

#include "core/platform/namecodec.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/livelisting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

// The wait in runLiveFill ends only when the model shows exactly this many rows, and the final
// comparison expects this many names.
constexpr int FillCount = 100000;

// i = 0 gives "fill-000000.dat", i = 1 "Fill_007919.dat".
QByteArray fillName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%06d.dat", i % 2 ? "Fill_" : "fill-", (i * 7919) % 1000003);
    return QByteArray(name);
}

// Another process makes the files, one after the other, as fast as it can.
pid_t startFilling(const QByteArray &dir)
{
    // fork returns the child's pid to the parent, which returns at once; only the child runs on.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // If the folder cannot be opened the loop is skipped and the child exits with 1.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; dirFd >= 0 && i < FillCount; ++i) {
        const int fd =
            ::openat(dirFd, fillName(i).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // _exit ends the child without running atexit handlers or flushing the stdio buffers it
        // copied from the parent.
        if (fd < 0)
            ::_exit(1);
        ::close(fd);
    }
    ::_exit(dirFd >= 0 ? 0 : 1);
}

} // namespace

// work: an empty folder.
void runLiveFill(const QString &work)
{
    const QString dir = work + QStringLiteral("/live");
    QDir().mkpath(dir);
    mainwindow::MainWindow form;
    form.show();
    QCoreApplication::processEvents();
    panes::Pane &p = form.pane(panes::PaneSide::Left);
    if (!p.dir->setPath(dir))
        fail(QStringLiteral("cannot show %1").arg(dir));
    panes::LiveListing *live = form.liveListing(panes::PaneSide::Left);
    QElapsedTimer waited;
    waited.start();
    // Waits up to ten seconds for the listing to watch and settle, so the baseline below is not
    // taken in the middle of a read.
    while (!(live->isWatching() && live->isQuiet()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!live->isWatching())
        fail(QStringLiteral("the pane does not watch %1").arg(dir));
    // Rereads made before the fill are subtracted from the reported count.
    const int before = live->rereads();

    bool filled = false;
    const StallFigure figure = runWithStallWatch([&] {
        const pid_t child = startFilling(platform::encodeName(dir));
        int status = -1;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300000) {
            // WNOHANG only polls; once the child is reaped, filled stays true and it is not waited
            // on again.
            if (!filled && ::waitpid(child, &status, WNOHANG) == child)
                filled = true;
            // The loop stops only when the child is done, the listing is quiet and the model holds
            // every file.
            if (filled && live->isQuiet() && p.file->fileModel()->rowCount() == FillCount)
                break;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        // status starts at -1; a run that reaches the 300-second cap without reaping the child
        // also fails here.
        if (!filled || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail(QStringLiteral("the filling process failed"));
    });

    std::vector<QByteArray> made;
    made.reserve(FillCount);
    for (int i = 0; i < FillCount; ++i)
        made.push_back(fillName(i));
    // Both lists are sorted so the comparison ignores the order the pane shows entries in.
    std::sort(made.begin(), made.end());
    std::vector<QByteArray> shown;
    shown.reserve(static_cast<std::size_t>(p.file->entryCount()));
    // Entries are encoded back to bytes to compare with the names the child made.
    for (int i = 0; i < p.file->entryCount(); ++i)
        shown.push_back(platform::encodeName(p.file->entry(i)));
    std::sort(shown.begin(), shown.end());

    report("stall_live_100k", figure.longest);
    report("took_live_100k", figure.took);
    report("rereads_live_100k", live->rereads() - before);
    report("equal_live_100k", shown == made);
    QDir(dir).removeRecursively();
}

} // namespace bench
