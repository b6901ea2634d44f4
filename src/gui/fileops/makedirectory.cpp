/*
 * Builds the left and right make-directory dialogs and creates a directory from the typed name.
 * makeDirectoryLayout gives PaneDialog each side's texts and twip positions, and the dialog shows
 * the pane's directory in Label1. On OK it checks the name, refuses one that already exists, asks
 * for confirmation, creates the directory and refreshes both panes' directory lists.
 * showMakeDirectoryDialog opens the dialog through PaneDialog::showOnce under the object name the
 * layout sets, so a second request brings back the open dialog.
 */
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

PaneDialogLayout makeDirectoryLayout(panes::PaneSide side)
{
    const bool left = side == panes::PaneSide::Left;
    PaneDialogLayout l;
    l.name = left ? "Form3" : "Form10";
    l.caption = panes::sideMark(side) + QStringLiteral("ディレクトリ作成");
    l.window = left ? TwipsRect{5370, 4170, 4680, 2685} : TwipsRect{5445, 4575, 4680, 2655};
    l.frameText = QStringLiteral("現在のディレクトリー");
    l.frame = {360, 120, 3855, 855};
    l.label1 = {120, 240, 3615, 495};
    l.label2Text = QStringLiteral("ディレクトリ名を入力：");
    // Label2's left edge differs by side: 240 twips in the left dialog and 480 in the right.
    l.label2 = {left ? 240.0 : 480.0, 1200, 2055, 255};
    l.text1 = {360, 1440, 3855, 270};
    l.command1 = {600, 1920, 1575, 495};
    l.command2 = {2400, 1920, 1575, 495};
    return l;
}

// Form3 (left) and Form10 (right): makes a directory of the typed name in the pane's
// directory of the moment of OK.
class MakeDirectoryDialog : public PaneDialog
{
public:
    MakeDirectoryDialog(Workspace &ws, panes::PaneSide side)
        : PaneDialog(ws, side, makeDirectoryLayout(side))
    {
        // Label1 holds the directory as it was when the dialog opened. OK reads the pane again, so
        // this text can fall behind a later change of directory.
        label1()->setText(platform::displayName(files::dirWithSeparator(ws.directory(side))));
    }

protected:
    void commandOk() override
    {
        const QString name = nameEdit()->text();
        if (!platform::isValidBareName(name)) {
            widgets::reportInvalidName(this, name);
            return;
        }
        // The target comes from the pane's directory at the moment of OK, not from the text Label1
        // shows.
        const QString target = workspace().filePath(side(), name);
        // A file or directory of that name stops OK before the question, and the dialog stays open
        // for another name.
        if (platform::fileOrDirectoryExists(target)) {
            widgets::tell(this, widgets::Tell::Warning,
                          platform::displayNameInText(name) + QStringLiteral(" はすでにあります"),
                          QStringLiteral("エラー "));
            return;
        }
        if (!widgets::ask(this, QStringLiteral("ディレクトリ作成してよろしいですか？"),
                          QStringLiteral("ディレクトリー作成"), widgets::Default::Yes))
            return;
        // A nonzero return is an error code, which reportChangeFailure tells. The dialog then
        // stays open.
        if (const int error = platform::makeDirectory(target)) {
            reportChangeFailure(this, Change::MakeDirectory, target, error);
            return;
        }
        workspace().refreshDirectories(side());
        // The other pane's directory list is refreshed as well, in case it lists the same
        // directory.
        workspace().refreshDirectories(panes::opposite(side()));
        close();
    }
};

} // namespace

void showMakeDirectoryDialog(Workspace &ws, panes::PaneSide side)
{
    // This must match the object name makeDirectoryLayout sets, because showOnce looks for the
    // open dialog by that name.
    const QString name =
        side == panes::PaneSide::Left ? QStringLiteral("Form3") : QStringLiteral("Form10");
    PaneDialog::showOnce(ws.ownerWindow(), name,
                         [&ws, side] { return new MakeDirectoryDialog(ws, side); });
}

} // namespace fileops
