#include "gui/fileops/operations.h"

#include "core/platform/shellopen.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/messagebox.h"

#include <QWidget>

namespace fileops {

namespace {

// The shell's failure as the user reads it. 31 and 32 count as success: a type that has
// no program of its own (31) is passed over without a message.
void reportShellResult(QWidget *owner, int result)
{
    if (result >= platform::ShellNoAssociation)
        return;
    QString text;
    switch (result) {
    case platform::ShellOutOfResources:
        text = QStringLiteral("メモリ不足です。");
        break;
    case platform::ShellFileNotFound:
        text = QStringLiteral("ファイルが見つかりません。");
        break;
    case platform::ShellPathNotFound:
        text = QStringLiteral("ファイルのパスが見つかりません。");
        break;
    default:
        text = QString::number(result) + QStringLiteral("その他のエラー");
        break;
    }
    widgets::tell(owner, widgets::Tell::Plain, text, QStringLiteral("エラー"));
}

} // namespace

// The selected-file field, not the list's selection, names the file; with the field
// empty the pane's folder (with its separator) is opened. The lookup of the program
// runs off the window's thread; a failure is told when its answer comes.
void openSelectedFile(Workspace &ws, panes::PaneSide side)
{
    const QString path = ws.filePath(side, ws.selectedFile(side));
    QWidget *owner = ws.ownerWindow();
    platform::openWithShellAsync(owner, path,
                                 [owner](int result) { reportShellResult(owner, result); });
}

} // namespace fileops
