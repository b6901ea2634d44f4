// Copies through the real main window, each beside its command-line baseline in the same
// run: the fixtures' tree (20,000 files in 2,000 folders) with the tree copy, started by
// its key (Ctrl+E) and its question answered Yes by the test seam, beside cp -r; the 1 GiB
// file with the file copy, started by its key (Ctrl+C) on the selected file, beside cp.
// A run is timed from the key until the window has nothing left to do for it: the progress
// window is gone, both panes show what the run left and a turn of the event loop finds no
// work. The two sides alternate with the same untimed preparation (the copy removed, the
// panes settled, sync), both on a warm cache.
#include "fixtures.h"
#include "gui/widgets/testseam.h"
#include "measure.h"

#include "core/platform/namecodec.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/livelisting.h"
#include "gui/widgets/messagebox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace bench {

namespace {

using panes::PaneSide;

void show(mainwindow::MainWindow &form, PaneSide side, const QString &dir)
{
    panes::Pane &p = form.pane(side);
    if (!p.dir->setPath(dir) || !p.file->setPath(dir))
        fail(QStringLiteral("cannot show %1").arg(dir));
}

bool progressWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmCopyProgress") && w->isVisible())
            return true;
    return false;
}

// Until the window has nothing left to do: no progress window, no read of a pane pending
// or due, and the event loop finds no work (no event, due timer or ready descriptor).
void waitUntilQuiet(mainwindow::MainWindow &form)
{
    const auto busy = [&] {
        if (progressWindowShown())
            return true;
        for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
            if (form.pane(side).file->fileModel()->isReadPending() ||
                !form.liveListing(side)->isQuiet())
                return true;
        }
        return false;
    };
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Wakes a wait that nothing else would end; every event ends it sooner.
    QTimer wake;
    wake.start(10);
    for (;;) {
        if (busy())
            dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        else if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

// Gives the main window the activation and focus a user's keys need (untimed): offscreen,
// nothing gives it back once a progress window has come and gone.
void activate(mainwindow::MainWindow &form, QWidget *focus)
{
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form))
        fail(QStringLiteral("the main window did not become active"));
    focus->setFocus();
    if (QApplication::focusWidget() != focus)
        fail(QStringLiteral("%1 did not take the focus").arg(focus->objectName()));
}

// Presses Ctrl+key where the user's keys arrive; the command runs to its end inside.
void press(QWidget *focus, Qt::Key key)
{
    QTest::keyClick(focus, key, Qt::ControlModifier);
}

// Empties dir (a pane may show it, so it stays), lets the panes take that in and writes
// everything out.
void clearAndSync(mainwindow::MainWindow &form, const QString &dir)
{
    const QDir d(dir);
    for (const QString &name :
         d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = d.filePath(name);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    waitUntilQuiet(form);
    ::sync();
}

qint64 sizeOf(const QString &path)
{
    struct stat st;
    return ::stat(platform::encodeName(path).constData(), &st) == 0 ? st.st_size : -1;
}

void checkMessages(const QList<widgets::ShownMessage> &expected, const char *what)
{
    const auto shown = widgets::TestSeam::shown();
    if (shown != expected)
        fail(QStringLiteral("the %1 showed %2 messages, the first: %3")
                 .arg(QLatin1String(what))
                 .arg(shown.size())
                 .arg(shown.isEmpty() ? QString() : shown.first().text));
    widgets::TestSeam::clear();
}

// The medians, and every run as "ours/theirs" in seconds (key ours_runs), for a reader
// who wants to see how much the machine moved them.
void reportPair(const char *ours, const char *theirs, const std::vector<double> &oursSamples,
                const std::vector<double> &theirsSamples)
{
    report(ours, median(oursSamples));
    report(theirs, median(theirsSamples));
    QByteArray runs;
    for (std::size_t i = 0; i < oursSamples.size(); ++i)
        runs += (i ? "," : "") + QByteArray::number(oursSamples[i], 'f', 3) + '/' +
                QByteArray::number(theirsSamples[i], 'f', 3);
    std::printf("%s_runs %s\n", ours, runs.constData());
    std::fflush(stdout);
}

} // namespace

// root: the fixtures; work: an empty folder for the copies; only, when not empty, "tree"
// or "file" for one of the two.
void runWindowCopies(const QString &root, const QString &work, int runs, const QString &only)
{
    const bool tree = only.isEmpty() || only == QLatin1String("tree");
    const bool file = only.isEmpty() || only == QLatin1String("file");
    widgets::TestSeam::startRecording();
    mainwindow::MainWindow form;
    form.show();

    const QString ours = work + QStringLiteral("/ours");
    const QString theirs = work + QStringLiteral("/theirs");
    QDir().mkpath(ours);
    QDir().mkpath(theirs);

    if (tree) {
        const QString source = treeDir(root);
        const QString copied = ours + QStringLiteral("/tree");
        const int files = countFiles(source);
        show(form, PaneSide::Left, source);
        show(form, PaneSide::Right, ours);
        QWidget *focus = form.pane(PaneSide::Left).file;
        const QList<widgets::ShownMessage> question{
            {platform::displayNameInText(source) + QStringLiteral("を") +
                 platform::displayNameInText(ours) + QStringLiteral("にコピーしてもいいですか？"),
             widgets::MbYesNo | widgets::MbIconQuestion, QStringLiteral("フォルダコピー")}};
        const std::vector<QByteArray> cp{"cp", "-r", platform::encodeName(source),
                                         platform::encodeName(theirs + QStringLiteral("/tree"))};
        // Warm: the source's folders and files in the cache for both sides alike.
        runCommand(cp);
        clearAndSync(form, theirs);
        widgets::TestSeam::clear();
        std::vector<double> oursSamples, theirsSamples;
        for (int i = 0; i < runs; ++i) {
            activate(form, focus);
            widgets::TestSeam::queueAnswer(widgets::IdYes);
            oursSamples.push_back(secondsOf([&] {
                press(focus, Qt::Key_E);
                waitUntilQuiet(form);
            }));
            checkMessages(question, "tree copy");
            if (countFiles(copied) != files)
                fail(QStringLiteral("the tree copy left %1 files of %2")
                         .arg(countFiles(copied))
                         .arg(files));
            clearAndSync(form, ours);
            theirsSamples.push_back(secondsOf([&] { runCommand(cp); }));
            clearAndSync(form, theirs);
        }
        reportPair("window_tree", "window_cp_r", oursSamples, theirsSamples);
    }

    if (file) {
        // The file alone in a folder of its own (a second name of the fixture).
        const QString big = bigFile(root);
        const QString folder = work + QStringLiteral("/big");
        QDir().mkpath(folder);
        const QString source = folder + QStringLiteral("/big.bin");
        if (::link(platform::encodeName(big).constData(),
                   platform::encodeName(source).constData()) != 0)
            fail(QStringLiteral("cannot link %1").arg(big));
        show(form, PaneSide::Left, folder);
        show(form, PaneSide::Right, ours);
        panes::FileListBox *list = form.pane(PaneSide::Left).file;
        const std::vector<QByteArray> cp{"cp", platform::encodeName(source),
                                         platform::encodeName(theirs + QStringLiteral("/big.bin"))};
        runCommand(cp);
        clearAndSync(form, theirs);
        std::vector<double> oursSamples, theirsSamples;
        for (int i = 0; i < runs; ++i) {
            // Selected as the user would: one row, the list's only one.
            list->selectionModel()->select(list->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect);
            if (list->selectedRows().size() != 1)
                fail(QStringLiteral("the 1 GiB file is not selected"));
            activate(form, list);
            waitUntilQuiet(form);
            oursSamples.push_back(secondsOf([&] {
                press(list, Qt::Key_C);
                waitUntilQuiet(form);
            }));
            checkMessages({}, "file copy");
            if (sizeOf(ours + QStringLiteral("/big.bin")) != BigFileSize)
                fail(QStringLiteral("the file copy did not give a whole copy of the 1 GiB file"));
            clearAndSync(form, ours);
            theirsSamples.push_back(secondsOf([&] { runCommand(cp); }));
            clearAndSync(form, theirs);
        }
        reportPair("window_file", "window_cp", oursSamples, theirsSamples);
        QDir(folder).removeRecursively();
    }
    QDir(ours).removeRecursively();
    QDir(theirs).removeRecursively();
    widgets::TestSeam::stopRecording();
}

} // namespace bench
