// A run of 200,000 small files through the real main window, as a user would make it:
// the left pane on them, the first entry highlighted, Shift+End to select them all (key
// events into the file list), the copy to the right pane's folder, then the delete of all
// of them in the left pane with check1=1. Each step is timed with the longest stall of the
// window's event loop; the trees are compared by the content of every file.
#include "gui/widgets/testseam.h"
#include "measure.h"

#include "core/platform/namecodec.h"
#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/livelisting.h"
#include "gui/widgets/messagebox.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace bench {

namespace {

using panes::PaneSide;

constexpr int RunFileCount = 200000;
constexpr std::size_t MaxFileSize = 4096;

std::uint64_t next(std::uint64_t &state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Mixed-case names, so that the list's order is not the order they were made in; random
// bytes of 0 to 4,096 per file, so that a file cut short or swapped with another shows.
void makeRunFiles(const QString &dir)
{
    static const char *const stems[] = {"Photo_", "doc-", "Report ", "zz", "a"};
    static const char *const exts[] = {".txt", ".DAT", ".jpg", ""};
    QDir().mkpath(dir);
    const int dirFd =
        ::open(platform::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        fail(QStringLiteral("cannot open %1").arg(dir));
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::vector<std::uint64_t> block(MaxFileSize / sizeof(std::uint64_t));
    char name[64];
    for (int i = 0; i < RunFileCount; ++i) {
        std::snprintf(name, sizeof name, "%s%06d%s", stems[i % 5], (i * 7919) % 1000003,
                      exts[(i / 5) % 4]);
        for (auto &word : block)
            word = next(state);
        const std::size_t size = next(state) % (MaxFileSize + 1);
        const int fd = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, block.data(), size) != static_cast<ssize_t>(size))
            fail(QStringLiteral("cannot make %1 in %2").arg(QLatin1String(name), dir));
        ::close(fd);
    }
    ::close(dirFd);
}

// Every entry of a folder as its name and a hash of its bytes, in the order of the names.
using TreeHashes = std::vector<std::pair<QByteArray, QByteArray>>;

TreeHashes hashTree(const QString &dir)
{
    TreeHashes entries;
    const QByteArray path = platform::encodeName(dir);
    DIR *d = ::opendir(path.constData());
    if (!d)
        fail(QStringLiteral("cannot open %1").arg(dir));
    while (const dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            entries.emplace_back(QByteArray(e->d_name), QByteArray());
    }
    std::sort(entries.begin(), entries.end());
    const int dirFd = dirfd(d);
    std::vector<char> buffer(1 << 16);
    for (auto &[name, hash] : entries) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            hash = QByteArrayLiteral("unreadable");
            continue;
        }
        ssize_t n = 0;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            h.addData(QByteArrayView(buffer.data(), n));
        ::close(fd);
        hash = n < 0 ? QByteArrayLiteral("unreadable") : h.result();
    }
    ::closedir(d);
    return entries;
}

// The number of entries in which the two trees differ: a name on one side only, or the
// same name with other bytes.
int differences(const TreeHashes &a, const TreeHashes &b)
{
    int count = 0;
    auto i = a.cbegin();
    auto j = b.cbegin();
    while (i != a.cend() || j != b.cend()) {
        if (j == b.cend() || (i != a.cend() && i->first < j->first)) {
            ++count, ++i;
        } else if (i == a.cend() || j->first < i->first) {
            ++count, ++j;
        } else {
            count += i->second != j->second;
            ++i, ++j;
        }
    }
    return count;
}

void show(mainwindow::MainWindow &form, PaneSide side, const QString &dir)
{
    panes::Pane &p = form.pane(side);
    if (!p.dir->setPath(dir) || !p.file->setPath(dir))
        fail(QStringLiteral("cannot show %1").arg(dir));
}

// Home highlights the first entry; Shift+End then selects from it to the last.
void pressHome(panes::FileListBox *list)
{
    QTest::keyClick(list, Qt::Key_Home);
    QCoreApplication::processEvents();
    if (list->currentIndex().row() != 0)
        fail(QStringLiteral("Home left the highlight on row %1").arg(list->currentIndex().row()));
}

void checkAllSelected(panes::FileListBox *list)
{
    const auto rows = list->selectedRows();
    if (static_cast<int>(rows.size()) != RunFileCount || list->entryCount() != RunFileCount)
        fail(QStringLiteral("Shift+End selected %1 of %2 entries")
                 .arg(rows.size())
                 .arg(list->entryCount()));
}

// No step of the run asks or tells anything; a message means it went wrong.
void checkNoMessage(const char *step)
{
    const auto shown = widgets::TestSeam::shown();
    if (!shown.isEmpty())
        fail(QStringLiteral("the %1 showed a message: %2")
                 .arg(QLatin1String(step), shown.first().text));
}

// Until both panes show what the run left: the run's own refreshes, read on a worker, and
// the one read of each pane's watch after the run are in.
void waitUntilShown(mainwindow::MainWindow &form)
{
    QElapsedTimer clock;
    clock.start();
    const auto busy = [&] {
        for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
            if (form.pane(side).file->fileModel()->isReadPending() ||
                !form.liveListing(side)->isQuiet())
                return true;
        }
        return false;
    };
    while (busy() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void reportStep(const char *step, const StallFigure &figure)
{
    report((QByteArray("took_") + step).constData(), figure.took);
    report((QByteArray("stall_") + step).constData(), figure.longest);
}

} // namespace

// work: an empty folder for the two trees.
void runTwoHundredThousand(const QString &work)
{
    const QString left = work + QStringLiteral("/left");
    const QString right = work + QStringLiteral("/right");
    makeRunFiles(left);
    QDir().mkpath(right);
    const TreeHashes source = hashTree(left);
    if (static_cast<int>(source.size()) != RunFileCount)
        fail(QStringLiteral("the run's folder holds %1 files").arg(source.size()));

    widgets::TestSeam::startRecording();
    mainwindow::MainWindow form;
    form.show();
    QCoreApplication::processEvents();
    show(form, PaneSide::Left, left);
    show(form, PaneSide::Right, right);
    panes::FileListBox *list = form.pane(PaneSide::Left).file;
    list->setFocus();
    QCoreApplication::processEvents();

    pressHome(list);
    reportStep("select_200k", runWithStallWatch([&] {
                   QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
                   QCoreApplication::processEvents();
               }));
    checkAllSelected(list);
    checkNoMessage("selection");

    reportStep("copy_200k", runWithStallWatch([&] {
                   fileops::copySelectedFiles(form, PaneSide::Left);
                   waitUntilShown(form);
               }));
    checkNoMessage("copy");
    const int copyMisses = differences(source, hashTree(right));
    const int sourceMisses = differences(source, hashTree(left));

    // The copy's end refresh drops the selection; select again as the user would.
    pressHome(list);
    QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    checkAllSelected(list);
    form.record().deleteWithoutConfirmation = true;
    reportStep("delete_200k", runWithStallWatch([&] {
                   fileops::deleteSelectedFiles(form, PaneSide::Left);
                   waitUntilShown(form);
               }));
    checkNoMessage("delete");
    const int leftAfter = static_cast<int>(hashTree(left).size());
    const int copyMissesAfter = differences(source, hashTree(right));
    widgets::TestSeam::stopRecording();

    report("copied_differ_200k", copyMisses);
    report("source_differ_200k", sourceMisses);
    report("left_after_delete_200k", leftAfter);
    report("copies_differ_after_delete_200k", copyMissesAfter);
    report("hash_200k",
           copyMisses == 0 && sourceMisses == 0 && leftAfter == 0 && copyMissesAfter == 0);
    QDir(left).removeRecursively();
    QDir(right).removeRecursively();
}

} // namespace bench
