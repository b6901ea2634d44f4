/*
 * Moves a pane's selected files into the other pane's directory in a run with a progress window,
 * then tells how the run ended. moveSelectedFiles takes the selection and both directories before
 * the run. Inside the run it decodes the names, and MoveMessages passes the move's events to the
 * window: a warning when a file already exists in the target, and a disk-status update after each
 * moved file. Afterwards the result's index and side choose the path named in the cancel or
 * failure message, and both panes are refreshed.
 */
#include "core/files/movefiles.h"

#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/jobrunner.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

namespace {

using panes::PaneSide;

// What the run tells as it goes: on the window's thread, in the run's order.
class MoveMessages : public files::MoveEvents
{
public:
    // Only references are held, so the workspace, the names and the queue must outlive every
    // event. The run guarantees this by draining the queue before they go out of scope.
    MoveMessages(Workspace &ws, const QList<QString> &names, widgets::WindowQueue &window)
        : m_ws(ws), m_names(names), m_window(window)
    {
    }
    // The warning goes through runOnWindowThread, while the status update in moved is only posted
    // to the queue.
    void targetExists(qsizetype index) override
    {
        // As the copy tells it: the file stays and the run goes on.
        widgets::runOnWindowThread([&] {
            widgets::tell(m_ws.ownerWindow(), widgets::Tell::Warning,
                          platform::displayNameInText(m_names.at(index)) +
                              QStringLiteral("がディレクトリの中にあります"),
                          QStringLiteral("エラー"));
        });
    }
    void moved(qsizetype) override
    {
        // Only the workspace reference is captured, not this, so the posted update needs no
        // MoveMessages when the queue runs it.
        m_window.post([&ws = m_ws] {
            ws.updateDiskStatus(PaneSide::Left);
            ws.updateDiskStatus(PaneSide::Right);
        });
    }

private:
    Workspace &m_ws;
    const QList<QString> &m_names;
    widgets::WindowQueue &m_window;
};

} // namespace

void moveSelectedFiles(Workspace &ws, PaneSide side)
{
    const PaneSide targetSide = panes::opposite(side);
    const platform::ListedNames selected = ws.selectedNames(side);
    if (selected.entries.empty())
        return;
    QList<QString> names;
    // Both directories are encoded to byte paths before the run, because moveFiles takes bytes.
    const QByteArray sourceDirPath = platform::encodeName(ws.directory(side));
    const QByteArray targetDirPath = platform::encodeName(ws.directory(targetSide));
    // filePath with an empty name gives the directory prefix. The messages after the run append a
    // name to it.
    const QString sourcePrefix = ws.filePath(side, QString());
    const QString targetPrefix = ws.filePath(targetSide, QString());
    // The panes follow the disk again after the run's own refreshes.
    const LiveRefreshHold hold(ws);

    files::CopyProgress progress;
    // The file count is known from the listing. The names list is attached by pointer and is
    // filled only inside the run.
    progress.filesTotal.store(static_cast<qint64>(selected.entries.size()));
    progress.setNameList(&names);
    files::MoveRunResult result;
    widgets::runWithProgress(
        ws.ownerWindow(), QStringLiteral("ファイル移動"), progress, widgets::RunShowDelayMs, [&] {
            names = selected.decoded();
            widgets::WindowQueue window;
            MoveMessages messages(ws, names, window);
            result = files::moveFiles(sourceDirPath, targetDirPath, selected, progress, messages);
            // The posted updates run here, before window and messages leave scope.
            window.drain();
        });

    // An index outside names, such as a negative one, falls back to the source directory. For
    // example, index 2 of {a, b, c} gives sourcePrefix + "c".
    const QString sourcePath = result.index >= 0 && result.index < names.size()
                                   ? sourcePrefix + names.at(result.index)
                                   : ws.directory(side);
    if (result.end == files::MoveEnd::Cancelled) {
        widgets::tell(ws.ownerWindow(), widgets::Tell::Information,
                      QStringLiteral("移動を中止しました。") +
                          platform::displayNameInText(sourcePath) +
                          QStringLiteral("以降のファイルは移動されていません"),
                      QStringLiteral("ファイル移動"));
    } else if (result.end == files::MoveEnd::Failed) {
        // targetSide tells whether the failing path is the destination. If so, the target prefix
        // and name are used, or the target directory when the index is out of range. Otherwise the
        // source path from above is used.
        const QString failedPath = result.targetSide
                                       ? (result.index >= 0 && result.index < names.size()
                                              ? targetPrefix + names.at(result.index)
                                              : ws.directory(targetSide))
                                       : sourcePath;
        // A NotRegular outcome is told with a fixed text instead of result.failure.error.
        if (result.failure.outcome == platform::CopyOutcome::NotRegular)
            reportChangeFailure(ws.ownerWindow(), Change::MoveFile, failedPath,
                                QStringLiteral("通常のファイルではありません"));
        else
            reportChangeFailure(ws.ownerWindow(), Change::MoveFile, failedPath,
                                result.failure.error);
    }
    // Both panes are refreshed on every ending (success, cancel or failure), so they list what the
    // move left on disk.
    ws.refreshFiles(PaneSide::Left);
    ws.refreshFiles(PaneSide::Right);
    ws.updateDiskStatus(PaneSide::Left);
    ws.updateDiskStatus(PaneSide::Right);
}

} // namespace fileops
