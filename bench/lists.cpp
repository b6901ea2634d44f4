// Listing and sizing figures, each next to its floor: a bare readdir or stat loop on the
// same folder, and for the file list also what QFileSystemModel + QListView take.
#include "fixtures.h"
#include "measure.h"

#include "core/platform/namecodec.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QLocale>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace bench {

namespace {

constexpr int Runs = 11;

// The floor for listing: every name of the folder read, nothing kept.
std::size_t readdirLoop(const QByteArray &dir)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        fail(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(dir)));
    std::size_t count = 0;
    while (const dirent *e = ::readdir(d))
        count += e->d_name[0] != 0;
    ::closedir(d);
    return count;
}

std::vector<QByteArray> regularNames(const QByteArray &dir)
{
    std::vector<QByteArray> names;
    DIR *d = ::opendir(dir.constData());
    if (!d)
        fail(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(dir)));
    while (const dirent *e = ::readdir(d)) {
        if (e->d_type == DT_REG)
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

double readdirFloor(const QString &dir, int runs = Runs)
{
    const QByteArray path = platform::encodeName(dir);
    volatile std::size_t sink = 0;
    return medianSeconds(runs, nullptr, [&] { sink = sink + readdirLoop(path); });
}

// The bytes of all names of a folder, as the floor of what a listing must hold.
qint64 nameBytes(const QString &dir)
{
    qint64 total = 0;
    for (const QByteArray &name : regularNames(platform::encodeName(dir)))
        total += name.size();
    return total;
}

// Setting Path until the view can paint, from an empty folder each time.
double fileListFigure(const QString &dir, const QString &empty, const QString &pattern,
                      int expected, int runs)
{
    panes::FileListBox list;
    list.resize(400, 600);
    list.setPattern(pattern);
    list.show();
    paintNow(&list);
    const double seconds = medianSeconds(
        runs,
        [&] {
            list.setPath(empty);
            paintNow(&list);
        },
        [&] {
            list.setPath(dir);
            paintNow(&list);
        });
    if (list.entryCount() != expected)
        fail(QStringLiteral("file list shows %1 files, not %2")
                 .arg(list.entryCount())
                 .arg(expected));
    return seconds;
}

double fileListFigure(const QString &root, const QString &pattern)
{
    const int expected = pattern == QLatin1String("*.txt") ? FileCount / 2 : FileCount;
    return fileListFigure(filesDir(root), emptyDir(root), pattern, expected, Runs);
}

// What a Qt developer would reach for: a QFileSystemModel of files under a QListView,
// timed until every row is in and the view has painted. Slow, so run twice only.
double fileSystemModelFigure(const QString &root)
{
    return medianSeconds(2, nullptr, [&] {
        QFileSystemModel model;
        model.setFilter(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QListView view;
        view.setModel(&model);
        view.setUniformItemSizes(true);
        view.resize(400, 600);
        view.show();
        const QModelIndex rootIndex = model.setRootPath(filesDir(root));
        view.setRootIndex(rootIndex);
        QElapsedTimer timeout;
        timeout.start();
        while (model.rowCount(rootIndex) < FileCount) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timeout.elapsed() > 300000)
                fail(QStringLiteral("QFileSystemModel did not finish listing"));
        }
        paintNow(&view);
    });
}

double dirListFigure(const QString &root)
{
    panes::DirListBox list;
    list.resize(400, 600);
    list.show();
    paintNow(&list);
    const double seconds = medianSeconds(
        Runs,
        [&] {
            list.setPath(emptyDir(root));
            paintNow(&list);
        },
        [&] {
            list.setPath(dirsDir(root));
            paintNow(&list);
        });
    if (list.entryCount() != SubdirCount)
        fail(QStringLiteral("directory list shows %1 entries").arg(list.entryCount()));
    return seconds;
}

// The floor for sizing: one fstatat per name on an open directory.
double statFloor(const QString &dir, qint64 *total)
{
    const QByteArray path = platform::encodeName(dir);
    const std::vector<QByteArray> names = regularNames(path);
    return medianSeconds(Runs, nullptr, [&] {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        qint64 sum = 0;
        struct stat st;
        for (const QByteArray &name : names) {
            if (::fstatat(fd, name.constData(), &st, 0) == 0)
                sum += st.st_size;
        }
        ::close(fd);
        *total = sum;
    });
}

// Every file of the left pane selected, then the window's handling of a click on it, up to
// the moment the label shows the total (it is summed away from the window's thread).
double selectedSizeFigure(const QString &root, qint64 expectedTotal)
{
    mainwindow::MainWindow form;
    panes::Pane &pane = form.pane(panes::PaneSide::Left);
    pane.dir->setPath(filesDir(root));
    pane.file->selectAll();
    if (pane.file->entryCount() != FileCount)
        fail(QStringLiteral("left pane shows %1 files").arg(pane.file->entryCount()));
    const double seconds = medianSeconds(
        Runs, [&] { pane.sizeLabel->clear(); },
        [&] {
            form.selectedSizeTotal(panes::PaneSide::Left);
            while (pane.sizeLabel->text().isEmpty() || !pane.sizeLabel->isEnabled())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
    const QString expected = QLocale().toString(expectedTotal) + QStringLiteral("bytes");
    if (pane.sizeLabel->text() != expected)
        fail(QStringLiteral("size total shows %1, not %2").arg(pane.sizeLabel->text(), expected));
    return seconds;
}

// One file comes and goes between runs; Refresh until the view can paint.
double refreshFigure(const QString &root)
{
    panes::FileListBox list;
    list.resize(400, 600);
    list.setPath(filesDir(root));
    list.show();
    paintNow(&list);
    const QByteArray changed = platform::encodeName(filesDir(root)) + "/changed.txt";
    bool present = false;
    const double seconds = medianSeconds(
        Runs,
        [&] {
            if (present) {
                ::unlink(changed.constData());
            } else {
                const int fd = ::open(changed.constData(), O_WRONLY | O_CREAT, 0644);
                ::close(fd);
            }
            present = !present;
        },
        [&] {
            list.refresh();
            paintNow(&list);
        });
    if (list.entryCount() != FileCount + (present ? 1 : 0))
        fail(QStringLiteral("Refresh shows %1 files").arg(list.entryCount()));
    if (present)
        ::unlink(changed.constData());
    return seconds;
}

} // namespace

void runListingFigures(const QString &root, const QString &only)
{
    // A figure's name as the second argument runs that figure alone, for profiling.
    const auto wanted = [&](const char *key) {
        return only.isEmpty() || only == QLatin1String(key);
    };
    if (wanted("readdir_files"))
        report("readdir_files", readdirFloor(filesDir(root)));
    if (wanted("filelist"))
        report("filelist", fileListFigure(root, QStringLiteral("*.*")));
    if (wanted("filelist_txt"))
        report("filelist_txt", fileListFigure(root, QStringLiteral("*.txt")));
    if (wanted("refresh"))
        report("refresh", refreshFigure(root));
    if (wanted("readdir_dirs"))
        report("readdir_dirs", readdirFloor(dirsDir(root)));
    if (wanted("dirlist"))
        report("dirlist", dirListFigure(root));
    if (wanted("stat_files") || wanted("selsize")) {
        qint64 total = 0;
        const double floor = statFloor(filesDir(root), &total);
        if (wanted("stat_files"))
            report("stat_files", floor);
        if (wanted("selsize"))
            report("selsize", selectedSizeFigure(root, total));
    }
}

// The folder of a million files: fewer runs, as each takes a good part of a second.
void runScaleListing(const QString &dir, const QString &empty, const char *suffix)
{
    constexpr int ScaleRuns = 5;
    const auto key = [suffix](const char *figure) { return QByteArray(figure) + suffix; };
    report(key("readdir_1m").constData(), readdirFloor(dir, ScaleRuns));
    report(key("names_1m").constData(), double(nameBytes(dir)));
    report(key("filelist_1m").constData(),
           fileListFigure(dir, empty, QStringLiteral("*.*"), MillionCount, ScaleRuns));
}

void runFileSystemModelFigure(const QString &root)
{
    report("qfsm_files", fileSystemModelFigure(root));
}

} // namespace bench
