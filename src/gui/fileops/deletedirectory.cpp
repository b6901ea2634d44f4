#include "core/platform/encodedfs.h"
#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"
#include "core/platform/opendirectory.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/messagebox.h"

#include <cerrno>

namespace fileops {

namespace {

// Removes the empty folder name of parent when it is still the folder chosen (its status
// when the command started): 0 or the errno. A folder that could not be opened is left
// to the system's own answer.
int removeChosen(const platform::OpenDirectory &parent, const QByteArray &name, int chosenError,
                 const platform::EntryStatus &chosen)
{
    if (name.isEmpty())
        return platform::removeDirectory(QStringLiteral("/")); // the root: the system says why not
    if (!parent.isOpen())
        return parent.openError();
    platform::EntryStatus now;
    if (!chosenError && platform::statusAt(parent, name, &now, false) == 0 &&
        now.kind == platform::EntryKind::Directory && !now.sameEntry(chosen))
        return ENOENT; // another folder stands there now; the chosen one has gone
    return platform::removeDirectoryAt(parent, name);
}

} // namespace

void deleteDirectory(Workspace &ws, panes::PaneSide side)
{
    // With the selected-file field empty the test path ends in the separator and asks
    // whether the directory holds any normal file at all.
    const QString testPath = ws.filePath(side, ws.selectedFile(side));
    const QString dir = ws.directory(side);
    // The folder and the one holding it are opened as the command starts; the removal
    // acts on that folder and only while it still stands under its name there, so a
    // folder above swapped for a link meanwhile cannot turn it on another folder.
    const QByteArray encoded = platform::encodeName(dir);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray name = encoded.mid(slash + 1);
    platform::OpenDirectory parent;
    platform::OpenDirectory::open(slash <= 0 ? QByteArray("/") : encoded.left(slash), &parent);
    platform::OpenDirectory self;
    platform::OpenDirectory::open(encoded, &self);
    platform::EntryStatus chosen;
    const int chosenError = platform::statusAt(self, QByteArray("."), &chosen, false);

    if (platform::normalFileExists(testPath)) {
        widgets::tell(ws.ownerWindow(), widgets::Tell::QuestionMark,
                      QStringLiteral("フォルダー内にファイルが残っています。"
                                     "ファイルを削除してディレクトリを削除して下さい"),
                      QStringLiteral("エラー"));
        return;
    }
    if (!widgets::ask(ws.ownerWindow(),
                      platform::displayNameInText(dir) + QStringLiteral(" を削除します"),
                      QStringLiteral("ディレクトリの削除"), widgets::Default::No))
        return;

    if (const int error = removeChosen(parent, name, chosenError, chosen)) {
        // Hidden files or subdirectories the test does not see, a drive root, no rights:
        // the directory stays and so does the pane.
        reportChangeFailure(ws.ownerWindow(), Change::RemoveDirectory, dir, error);
        return;
    }
    // Off the removed directory to its parent; failures here are passed over.
    if (!ws.showDirectory(side, dir))
        ws.showDirectory(side, dir + platform::Separator + QStringLiteral(".."));
}

} // namespace fileops
