/*
 * Moves a pane's selected files to the trash in a run with a progress window. trashSelectedFiles
 * first captures the selection, the pane's path prefix, the encoded directory and whether to ask
 * before each file. It then runs trashFiles, and TrashMessages turns the run's events into
 * questions, failure reports and posted disk-status updates on the window's thread. Afterwards
 * both panes' file lists are refreshed, whatever the outcome.
 */
#include "core/files/trashfiles.h"

#include "core/platform/drives.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/jobrunner.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

namespace {

// The questions and failures of the run, on the window's thread in the run's order; asked
// as the delete of files asks.
class TrashMessages : public files::TrashEvents
{
public:
    TrashMessages(Workspace &ws, const QString &prefix, const QList<QString> &names, bool ask,
                  widgets::WindowQueue &window)
        : m_ws(ws), m_prefix(prefix), m_names(names), m_ask(ask), m_window(window)
    {
    }
    // With confirmation turned off in the record, every file is accepted without a question.
    // Otherwise the question defaults to No, and a refusal returns false to the run.
    bool confirm(qsizetype index) override
    {
        if (!m_ask)
            return true;
        bool confirmed = false;
        // The answer is read from confirmed once runOnWindowThread returns.
        widgets::runOnWindowThread([&] {
            confirmed = widgets::ask(m_ws.ownerWindow(),
                                     platform::displayNameInText(path(index)) +
                                         QStringLiteral("をごみ箱へ移動します"),
                                     QStringLiteral("ごみ箱へ移動"), widgets::Default::No);
        });
        return confirmed;
    }
    void trashed(qsizetype) override
    {
        // Only the workspace reference is captured, so the posted update does not need this object
        // when the queue runs it.
        m_window.post([&ws = m_ws] {
            ws.updateDiskStatus(panes::PaneSide::Left);
            ws.updateDiskStatus(panes::PaneSide::Right);
        });
    }
    void failed(qsizetype index, int error) override
    {
        widgets::runOnWindowThread([&] {
            // Each failure is told with the file's full path from path() and the run's error code.
            reportChangeFailure(m_ws.ownerWindow(), Change::TrashFile, path(index), error);
        });
    }

private:
    // The index points into the names decoded for the run. For example, prefix "/home/u/" and name
    // "a.txt" give "/home/u/a.txt".
    QString path(qsizetype index) const { return m_prefix + m_names.at(index); }

    Workspace &m_ws;
    const QString &m_prefix;
    const QList<QString> &m_names;
    bool m_ask;
    widgets::WindowQueue &m_window;
};

} // namespace

void trashSelectedFiles(Workspace &ws, panes::PaneSide side)
{
    const platform::ListedNames selected = ws.selectedNames(side);
    if (selected.entries.empty())
        return;
    QList<QString> names;
    const QString prefix = ws.filePath(side, QString());
    const QByteArray dirPath = platform::encodeName(ws.directory(side));
    // This is read once before the run, so a change of the setting during the run does not change
    // the asking.
    const bool ask = !ws.record().deleteWithoutConfirmation;
    // The panes follow the disk again after the run's own refreshes.
    const LiveRefreshHold hold(ws);

    files::CopyProgress progress;
    progress.filesTotal.store(static_cast<qint64>(selected.entries.size()));
    // The byte total is set to -1, so only the file count is known to the progress.
    progress.bytesTotal.store(-1);
    progress.setNameList(&names);
    widgets::runWithProgress(ws.ownerWindow(), QStringLiteral("ごみ箱へ移動"), progress,
                             widgets::RunShowDelayMs, [&] {
                                 names = selected.decoded();
                                 widgets::WindowQueue window;
                                 TrashMessages messages(ws, prefix, names, ask, window);
                                 files::trashFiles(dirPath, selected, progress, messages);
                                 // The posted updates run here, before window and messages leave
                                 // scope.
                                 window.drain();
                             });
    // Both panes are refreshed, since a trashed file can also be listed in the other pane.
    ws.refreshFiles(panes::PaneSide::Left);
    ws.refreshFiles(panes::PaneSide::Right);
}

} // namespace fileops
