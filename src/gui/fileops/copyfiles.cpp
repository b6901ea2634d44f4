#include "gui/fileops/operations.h"

#include "core/files/copyprogress.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/selectionjob.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/jobrunner.h"
#include "gui/widgets/messagebox.h"

#include <optional>

namespace fileops {

namespace {

using files::SelectionFailure;
using panes::PaneSide;

const QString ErrorTitle = QStringLiteral("エラー");

void reportExisting(Workspace &ws, const QString &name)
{
    widgets::tell(ws.ownerWindow(), widgets::Tell::Warning,
                  platform::displayNameInText(name) +
                      QStringLiteral("がディレクトリの中にあります"),
                  ErrorTitle);
}

bool updateBothPanels(Workspace &ws)
{
    return ws.updateDiskStatus(PaneSide::Left) && ws.updateDiskStatus(PaneSide::Right);
}

struct Failure
{
    SelectionFailure kind = SelectionFailure::FullDisk;
    QString path;
    int error = 0;
};

// The copy's events on the window: an existing name is told at once, in the run's order;
// a failure is kept for the end; the panels are filled after every file.
class CopyEvents : public files::SelectionEvents
{
public:
    CopyEvents(Workspace &ws, widgets::WindowQueue &window) : m_ws(ws), m_window(window) {}

    void targetExists(const QString &name) override
    {
        widgets::runOnWindowThread([&] { reportExisting(m_ws, name); });
    }
    bool confirmDelete(const QString &) override { return true; }
    void failed(SelectionFailure kind, const QString &path, int error) override
    {
        m_failure = Failure{kind, path, error};
    }
    bool fileDone(const files::PaneFigures &figures) override
    {
        // Figures of both drives always fill the panels: the next file need not wait for
        // them. Without, the window's answer decides whether the run goes on.
        if (figures.known()) {
            m_window.post([this, figures] {
                m_ws.showDiskFigures(PaneSide::Left, figures.left);
                m_ws.showDiskFigures(PaneSide::Right, figures.right);
            });
            return true;
        }
        bool updated = false;
        widgets::runOnWindowThread([&] {
            updated = m_ws.showDiskFigures(PaneSide::Left, figures.left) &&
                      m_ws.showDiskFigures(PaneSide::Right, figures.right);
        });
        return updated;
    }

    const std::optional<Failure> &failure() const { return m_failure; }

private:
    Workspace &m_ws;
    widgets::WindowQueue &m_window;
    std::optional<Failure> m_failure;
};

} // namespace

void copySelectedFiles(Workspace &ws, PaneSide side)
{
    // The panes follow the disk again after the run's own refreshes.
    const LiveRefreshHold hold(ws);
    const PaneSide targetSide = panes::opposite(side);
    const files::SelectionJob job = selectionJob(ws, side);
    files::CopyProgress progress;
    files::RunResult result;
    std::optional<Failure> failure;
    if (!job.names.entries.empty())
        widgets::runWithProgress(ws.ownerWindow(), QStringLiteral("ファイルコピー"), progress,
                                 widgets::RunShowDelayMs, [&] {
                                     widgets::WindowQueue window;
                                     CopyEvents events(ws, window);
                                     result = files::copySelection(job, progress, events);
                                     failure = events.failure();
                                     // The panels of the last files are filled before
                                     // the run's own end refreshes anything.
                                     window.drain();
                                 });

    files::RunEnd end = result.end;
    if (end == files::RunEnd::Done) {
        // Only the left-to-right direction fills the panels once more at the end, from the
        // run's last figures (a run that had nothing to copy reads them now).
        ws.refreshFiles(targetSide);
        if (side == PaneSide::Left &&
            !(job.names.entries.empty()
                  ? updateBothPanels(ws)
                  : ws.showDiskFigures(PaneSide::Left, result.figures.left) &&
                        ws.showDiskFigures(PaneSide::Right, result.figures.right)))
            end = files::RunEnd::Stopped;
    }
    if (end == files::RunEnd::Done)
        return;
    if (end == files::RunEnd::Cancelled)
        widgets::tell(ws.ownerWindow(), widgets::Tell::Information,
                      QStringLiteral("コピーを中止しました。") +
                          platform::displayNameInText(result.path) +
                          QStringLiteral("以降のファイルはコピーされていません"),
                      QStringLiteral("ファイルコピー"));
    else if (failure && failure->kind == SelectionFailure::NotRegular)
        reportChangeFailure(ws.ownerWindow(), Change::CopyFile, failure->path,
                            QStringLiteral("通常のファイルではありません"));
    else if (failure && failure->kind != SelectionFailure::FullDisk)
        reportChangeFailure(ws.ownerWindow(), Change::CopyFile, failure->path, failure->error);
    else
        // A copy that failed for want of space, or whose panels could not be filled, is
        // told with the designed message.
        widgets::tell(ws.ownerWindow(), widgets::Tell::Warning,
                      QStringLiteral("ディスクがいっぱいです。") +
                          platform::displayNameInText(result.path) +
                          QStringLiteral("のファイルコピーは途中で終了しました"),
                      ErrorTitle);
    ws.refreshFiles(PaneSide::Left);
    ws.refreshFiles(PaneSide::Right);
    ws.updateDiskStatus(PaneSide::Left);
    ws.updateDiskStatus(PaneSide::Right);
}

} // namespace fileops
