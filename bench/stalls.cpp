// Stalls of the window: the longest time the window's event loop went without running
// while a long operation of the main window was under way, found by a timer that ticks
// every 2 ms on the window's thread. Each operation runs as the command would run it,
// through the real main window, with the message boxes answered by the test seam.
#include "fixtures.h"
#include "gui/widgets/testseam.h"
#include "measure.h"

#include "core/platform/namecodec.h"
#include "core/platform/shellopen.h"
#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QItemSelectionModel>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace bench {

namespace {

using panes::PaneSide;

constexpr int FlatFileCount = 20000;

// Reports the longest gap of the event loop while op runs, and how long op took.
void measureStall(const char *key, const std::function<void()> &op)
{
    const StallFigure figure = runWithStallWatch(op);
    report((QByteArray("stall_") + key).constData(), figure.longest);
    report((QByteArray("took_") + key).constData(), figure.took);
}

void show(mainwindow::MainWindow &form, PaneSide side, const QString &dir)
{
    panes::Pane &p = form.pane(side);
    if (!p.dir->setPath(dir) || !p.file->setPath(dir))
        fail(QStringLiteral("cannot show %1").arg(dir));
}

void selectAll(mainwindow::MainWindow &form, PaneSide side)
{
    // One range, as Shift+End gives it: row by row would total the sizes once a row.
    panes::FileListBox *list = form.pane(side).file;
    QAbstractItemModel *model = list->model();
    list->selectionModel()->select(
        QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
        QItemSelectionModel::Select);
}

int entryCount(const QString &dir)
{
    return int(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size());
}

} // namespace

// root: the fixtures; work: an empty folder for what the operations write; only, when
// not empty, names the figures to run ("copyfiles_20k,delete_20k"), which for the 20,000
// selected files need no fixtures.
void runStalls(const QString &root, const QString &work, const QString &only)
{
    const QStringList chosen = only.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto wanted = [&](const char *figure) {
        return chosen.isEmpty() || chosen.contains(QLatin1String(figure));
    };
    widgets::TestSeam::startRecording();
    mainwindow::MainWindow form;
    form.show();
    QCoreApplication::processEvents();

    // A tree of 20,000 files (the directory copy, answered Yes).
    if (wanted("copytree_20k")) {
        const QString treeTarget = work + QStringLiteral("/tree-copy");
        QDir().mkpath(treeTarget);
        show(form, PaneSide::Left, treeDir(root));
        show(form, PaneSide::Right, treeTarget);
        widgets::TestSeam::queueAnswer(widgets::IdYes);
        measureStall("copytree_20k", [&] { fileops::copyDirectoryTree(form, PaneSide::Left); });
        QDir(treeTarget).removeRecursively();
    }

    // One file of 1 GiB (the file copy).
    if (wanted("copy_1gib")) {
        const QString big = bigFile(root);
        const QString bigFolder = work + QStringLiteral("/big");
        const QString bigTarget = work + QStringLiteral("/big-copy");
        QDir().mkpath(bigFolder);
        QDir().mkpath(bigTarget);
        const QString bigName = big.mid(big.lastIndexOf(QLatin1Char('/')) + 1);
        if (::link(platform::encodeName(big).constData(),
                   platform::encodeName(bigFolder + QLatin1Char('/') + bigName).constData()) != 0)
            fail(QStringLiteral("cannot link %1").arg(big));
        show(form, PaneSide::Left, bigFolder);
        show(form, PaneSide::Right, bigTarget);
        selectAll(form, PaneSide::Left);
        measureStall("copy_1gib", [&] { fileops::copySelectedFiles(form, PaneSide::Left); });
        if (entryCount(bigTarget) != 1)
            fail(QStringLiteral("the 1 GiB copy did not end with one file"));
        QDir(bigTarget).removeRecursively();
        QDir(bigFolder).removeRecursively();
    }

    // 20,000 small files in one folder: copied, then the copies deleted (Check1 on).
    const QString flat = work + QStringLiteral("/flat");
    const QString flatTarget = work + QStringLiteral("/flat-copy");
    QDir().mkpath(flat);
    QDir().mkpath(flatTarget);
    for (int i = 0; i < FlatFileCount; ++i) {
        const QByteArray path = platform::encodeName(flat + QStringLiteral("/f%1.txt").arg(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "0123456789abcdef", 16) != 16)
            fail(QStringLiteral("cannot make %1").arg(QString::fromUtf8(path)));
        ::close(fd);
    }
    if (wanted("copyfiles_20k") || wanted("delete_20k")) {
        // The delete works on the copies, so it needs the copy before it.
        show(form, PaneSide::Left, flat);
        show(form, PaneSide::Right, flatTarget);
        selectAll(form, PaneSide::Left);
        measureStall("copyfiles_20k", [&] { fileops::copySelectedFiles(form, PaneSide::Left); });
        if (entryCount(flatTarget) != FlatFileCount)
            fail(QStringLiteral("the copy of 20,000 files left %1").arg(entryCount(flatTarget)));
    }
    if (wanted("delete_20k")) {
        show(form, PaneSide::Right, flatTarget);
        selectAll(form, PaneSide::Right);
        form.record().deleteWithoutConfirmation = true;
        measureStall("delete_20k", [&] { fileops::deleteSelectedFiles(form, PaneSide::Right); });
        if (entryCount(flatTarget) != 0)
            fail(QStringLiteral("the delete of 20,000 files left %1").arg(entryCount(flatTarget)));
    }

    // Opening a document: the default program is looked up, none is found (the desktop
    // folders point into work), so nothing starts and the message goes to the seam.
    if (wanted("open")) {
        const QString xdg = work + QStringLiteral("/xdg");
        QDir().mkpath(xdg + QStringLiteral("/data"));
        QDir().mkpath(xdg + QStringLiteral("/config"));
        QDir().mkpath(xdg + QStringLiteral("/system"));
        // The system's MIME database and nothing else of the system's: no program to start.
        if (::symlink("/usr/share/mime",
                      platform::encodeName(xdg + QStringLiteral("/system/mime")).constData()) != 0)
            fail(QStringLiteral("cannot link the MIME database"));
        qputenv("XDG_DATA_HOME", platform::encodeName(xdg + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", platform::encodeName(xdg + QStringLiteral("/config")));
        qputenv("XDG_DATA_DIRS", platform::encodeName(xdg + QStringLiteral("/system")));
        qputenv("XDG_CONFIG_DIRS", platform::encodeName(xdg + QStringLiteral("/config")));
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        show(form, PaneSide::Left, flat);
        form.setSelectedFile(PaneSide::Left, QStringLiteral("f1.txt"));
        measureStall("open", [&] {
            fileops::openSelectedFile(form, PaneSide::Left);
            // The lookup goes on after the command has returned; the figure covers it.
            while (platform::opensInProgress() > 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        });
        if (widgets::TestSeam::shown().isEmpty())
            fail(QStringLiteral("the open of a file with no program gave no message"));
    }
    QDir(flat).removeRecursively();
    widgets::TestSeam::stopRecording();
}

} // namespace bench
