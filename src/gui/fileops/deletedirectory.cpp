#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

void deleteDirectory(Workspace &ws, panes::PaneSide side)
{
    // With the selected-file field empty the test path ends in the separator and asks
    // whether the directory holds any normal file at all.
    const QString testPath = ws.filePath(side, ws.selectedFile(side));
    const QString dir = ws.directory(side);

    if (platform::normalFileExists(testPath)) {
        widgets::messageBox(ws.ownerWindow(),
                            QStringLiteral("フォルダー内にファイルが残っています。"
                                           "ファイルを削除してディレクトリを削除して下さい"),
                            widgets::MbIconQuestion, QStringLiteral("エラー"));
        return;
    }
    const int answer = widgets::messageBox(
        ws.ownerWindow(), platform::displayNameInText(dir) + QStringLiteral(" を削除します"),
        widgets::MbYesNo | widgets::MbIconQuestion | widgets::MbDefaultButton2,
        QStringLiteral("ディレクトリの削除"));
    if (answer != widgets::IdYes)
        return;

    if (const int error = platform::removeDirectory(dir)) {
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
