#include "fileops/changefailure.h"
#include "fileops/operations.h"
#include "fileops/workspace.h"
#include "panes/dirlistbox.h"
#include "platform/fs.h"
#include "platform/fsops.h"
#include "platform/messagebox.h"
#include "platform/namecodec.h"

namespace fileops {

void deleteDirectory(Workspace &ws, panes::PaneSide side)
{
    const panes::Pane &pane = ws.pane(side);
    // With the selected-file field empty the test path ends in the separator and asks
    // whether the directory holds any normal file at all.
    const QString testPath = panes::PaneFilePath(pane, *pane.selectedFile);
    const QString dir = panes::paneDirectory(pane);

    if (platform::normalFileExists(testPath)) {
        platform::MessageBox(ws.ownerWindow(),
                             QStringLiteral("フォルダー内にファイルが残っています。"
                                            "ファイルを削除してディレクトリを削除して下さい"),
                             platform::MbIconQuestion, QStringLiteral("エラー"));
        return;
    }
    const int answer = platform::MessageBox(
        ws.ownerWindow(), platform::displayName(dir) + QStringLiteral(" を削除します"),
        platform::MbYesNo | platform::MbIconQuestion | platform::MbDefaultButton2,
        QStringLiteral("ディレクトリの削除"));
    if (answer != platform::IdYes)
        return;

    if (const int error = platform::removeDirectory(dir)) {
        // Hidden files or subdirectories the test does not see, a drive root, no rights:
        // the directory stays and so does the pane.
        reportChangeFailure(ws.ownerWindow(), Change::RemoveDirectory, dir, error);
        return;
    }
    // Off the removed directory to its parent; failures here are passed over.
    if (!pane.dir->setPath(dir))
        pane.dir->setPath(dir + platform::Separator + QStringLiteral(".."));
}

} // namespace fileops
