#include "core/files/copyprogress.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/selectionjob.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/jobrunner.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

namespace {

using panes::PaneSide;

// The delete's events on the window: its questions and failures are shown at once, in
// the run's order; the panels are handed over without waiting (a failed update changes
// nothing in a delete run).
class DeleteEvents : public files::SelectionEvents
{
public:
    DeleteEvents(Workspace &ws, widgets::WindowQueue &window) : m_ws(ws), m_window(window) {}

    void targetExists(const QString &) override {}
    bool confirmDelete(const QString &path) override
    {
        bool confirmed = false;
        widgets::runOnWindowThread([&] {
            confirmed =
                widgets::ask(m_ws.ownerWindow(),
                             platform::displayNameInText(path) + QStringLiteral("を削除します"),
                             QStringLiteral("ファイル削除"), widgets::Default::No);
        });
        return confirmed;
    }
    void failed(files::SelectionFailure, const QString &path, int error) override
    {
        // Told, and the next selected file is still offered.
        widgets::runOnWindowThread(
            [&] { reportChangeFailure(m_ws.ownerWindow(), Change::DeleteFile, path, error); });
    }
    bool fileDone(const files::PaneFigures &figures) override
    {
        m_window.post([this, figures] {
            m_ws.showDiskFigures(PaneSide::Left, figures.left);
            m_ws.showDiskFigures(PaneSide::Right, figures.right);
        });
        return true;
    }

private:
    Workspace &m_ws;
    widgets::WindowQueue &m_window;
};

} // namespace

void deleteSelectedFiles(Workspace &ws, PaneSide side)
{
    // The panes follow the disk again after the run's own refreshes.
    const LiveRefreshHold hold(ws);
    files::SelectionJob job = selectionJob(ws, side);
    // Check1 cannot change during the run: every window is blocked while it goes on.
    job.confirmEach = !ws.record().deleteWithoutConfirmation;
    files::CopyProgress progress;
    if (!job.names.entries.empty())
        widgets::runWithProgress(ws.ownerWindow(), QStringLiteral("ファイル削除"), progress,
                                 widgets::RunShowDelayMs, [&] {
                                     widgets::WindowQueue window;
                                     DeleteEvents events(ws, window);
                                     files::deleteSelection(job, progress, events);
                                     // The last panels are filled before the lists are
                                     // refreshed.
                                     window.drain();
                                 });

    ws.refreshFiles(PaneSide::Left);
    ws.refreshFiles(PaneSide::Right);
}

} // namespace fileops
