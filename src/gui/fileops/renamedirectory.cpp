#include "core/files/paths.h"
#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/panedialog.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/messagebox.h"

#include <QLabel>
#include <QLineEdit>

namespace fileops {

namespace {

PaneDialogLayout renameDirectoryLayout(panes::PaneSide side)
{
    const bool left = side == panes::PaneSide::Left;
    PaneDialogLayout l;
    l.name = left ? "Form15" : "Form16";
    // The left dialog's caption has no side mark.
    l.caption =
        left ? QStringLiteral("ディレクトリ名変更") : QStringLiteral("Ｒディレクトリ名変更");
    l.window = left ? TwipsRect{5370, 4770, 4365, 2670} : TwipsRect{5490, 4410, 4380, 2685};
    l.frameText = QStringLiteral("ファイル名");
    l.frame = {360, 120, 3735, 735};
    l.label1 = {240, 240, 3015, 375};
    l.label2Text = QStringLiteral("ディレクトリ名：");
    l.label2 = {360, 960, 1335, 255};
    l.text1 = {360, 1200, 3615, 270};
    l.command1 = {840, 1680, 975, 735};
    l.command2 = {2640, 1680, 975, 735};
    return l;
}

// Form15 (left) and Form16 (right): Text1 holds the full new path of the pane's
// directory; OK renames the pane's directory of that moment and follows it.
class RenameDirectoryDialog : public PaneDialog
{
public:
    RenameDirectoryDialog(Workspace &ws, panes::PaneSide side)
        : PaneDialog(ws, side, renameDirectoryLayout(side))
    {
        const QString dir = ws.directory(side);
        label1()->setText(platform::displayName(dir));
        // The path itself, so that a name that is not valid UTF-8 comes back unchanged.
        nameEdit()->setText(dir);
    }

protected:
    void firstShown() override
    {
        // Taking the focus on show selects the whole text; the caret goes to its end.
        nameEdit()->deselect();
        nameEdit()->end(false);
    }

    void commandOk() override
    {
        const QString to = nameEdit()->text();
        // A relative path would land beside the program's working directory, which
        // the user cannot see.
        if (!platform::isFullPath(to)) {
            widgets::reportInvalidName(this, to);
            return;
        }
        if (platform::fileOrDirectoryExists(to)) {
            widgets::tell(this, widgets::Tell::Plain,
                          QStringLiteral("変更名はすでにディレクトリがあります"),
                          QStringLiteral("ディレクトリ名変更エラー "));
            close();
            return;
        }
        const QString from = workspace().directory(side());
        // The trailing separator lets only a directory be renamed: a file or a symlink
        // put in its place since the pane listed it fails with ENOTDIR.
        if (const int error = platform::renameNoReplace(from + platform::Separator, to)) {
            reportRenameFailure(this, Change::RenameDirectory, from, to, error);
            return;
        }
        // Failures here are passed over: the list keeps the path it holds.
        if (!workspace().showDirectory(side(), from))
            workspace().showDirectory(side(), to);
        close();
    }
};

} // namespace

void renameDirectoryCommand(Workspace &ws, panes::PaneSide side)
{
    if (files::endsInSeparator(ws.directory(side))) {
        widgets::tell(ws.ownerWindow(), widgets::Tell::QuestionMark,
                      QStringLiteral("ドライブ以外のディレクトリを選択してください"),
                      QStringLiteral("ディレクトリエラー"));
        return;
    }
    const QString name =
        side == panes::PaneSide::Left ? QStringLiteral("Form15") : QStringLiteral("Form16");
    PaneDialog::showOnce(ws.ownerWindow(), name,
                         [&ws, side] { return new RenameDirectoryDialog(ws, side); });
}

} // namespace fileops
