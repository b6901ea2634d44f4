// Start-up as a user meets it: the program started in a folder of 100,000 files (or of a
// million, or none), so that both panes open on it; timed from constructing the main window until
// both file lists have painted. Run in a fresh process each time, so font and style set-up count
// too.
#include "fixtures.h"
#include "measure.h"

#include "core/platform/namecodec.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/filelistbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QListView>

#include <chrono>
#include <unistd.h>

namespace bench {

namespace {

// Notes the first paint event each watched widget receives.
class PaintWatch : public QObject
{
public:
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        ++m_waiting;
    }
    bool done() const { return m_waiting == 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            --m_waiting;
        }
        return false;
    }

private:
    int m_waiting = 0;
};

void waitUntil(const std::function<bool()> &condition, const char *what)
{
    QElapsedTimer timeout;
    timeout.start();
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timeout.elapsed() > 300000)
            fail(QStringLiteral("timed out waiting for %1").arg(QLatin1String(what)));
    }
}

void enter(const QString &dir)
{
    if (::chdir(platform::encodeName(dir).constData()) != 0)
        fail(QStringLiteral("cannot enter %1").arg(dir));
}

} // namespace

void runStartup(const QString &dir, int expected)
{
    enter(dir);
    const auto start = std::chrono::steady_clock::now();
    auto *form = new mainwindow::MainWindow;
    PaintWatch painted;
    painted.watch(form->pane(panes::PaneSide::Left).file->viewport());
    painted.watch(form->pane(panes::PaneSide::Right).file->viewport());
    form->show();
    // A folder that takes longer to read than the window waits for comes in afterwards.
    const auto shown = [&] {
        for (panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right}) {
            if (form->pane(side).file->entryCount() != expected)
                return false;
        }
        return true;
    };
    waitUntil([&] { return painted.done() && shown(); }, "the first paint of the folder");
    const auto end = std::chrono::steady_clock::now();
    report("startup", std::chrono::duration<double>(end - start).count());
    for (panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right}) {
        if (form->pane(side).file->entryCount() != expected)
            fail(QStringLiteral("a pane shows %1 files").arg(form->pane(side).file->entryCount()));
    }
    delete form;
}

// The same two lists as QFileSystemModel + QListView would give them: time and peak memory.
void runFileSystemModelPanes(const QString &dir)
{
    const auto start = std::chrono::steady_clock::now();
    QFileSystemModel models[2];
    QListView views[2];
    for (int i = 0; i < 2; ++i) {
        models[i].setFilter(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        views[i].setModel(&models[i]);
        views[i].setUniformItemSizes(true);
        views[i].resize(400, 600);
        views[i].show();
        views[i].setRootIndex(models[i].setRootPath(dir));
    }
    waitUntil(
        [&] {
            return models[0].rowCount(views[0].rootIndex()) >= FileCount &&
                   models[1].rowCount(views[1].rootIndex()) >= FileCount;
        },
        "QFileSystemModel");
    paintNow(&views[0]);
    paintNow(&views[1]);
    const auto end = std::chrono::steady_clock::now();
    report("qfsm_panes", std::chrono::duration<double>(end - start).count());
}

} // namespace bench
