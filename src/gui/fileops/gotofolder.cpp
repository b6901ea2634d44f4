/*
 * Runs the go-to-folder dialog for one pane. Its layout comes from fixed twips for each side, and
 * completion offers folders from the whole file system. On OK the typed path is expanded and
 * checked, and the pane is moved there. showGoToFolderDialog hands PaneDialog::showOnce the same
 * name the layout uses, together with a factory for the dialog.
 */
#include "core/platform/drives.h"
#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/panedialog.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/messagebox.h"

#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>

namespace fileops {

namespace {

PaneDialogLayout goToFolderLayout(panes::PaneSide side)
{
    const bool left = side == panes::PaneSide::Left;
    PaneDialogLayout l;
    // The two sides differ only in name, caption mark and window place; the rest of the layout is
    // shared.
    l.name = left ? "GoToFolder1" : "GoToFolder2";
    l.caption = panes::sideMark(side) + QStringLiteral("フォルダ指定");
    l.window = left ? TwipsRect{5370, 4170, 4680, 2685} : TwipsRect{5445, 4575, 4680, 2685};
    l.frameText = QStringLiteral("現在のディレクトリー");
    l.frame = {360, 120, 3855, 855};
    l.label1 = {120, 240, 3615, 495};
    l.label2Text = QStringLiteral("フォルダのパスを入力：");
    l.label2 = {240, 1200, 3855, 255};
    l.text1 = {360, 1440, 3855, 270};
    l.command1 = {600, 1920, 1575, 495};
    l.command2 = {2400, 1920, 1575, 495};
    return l;
}

// "~" and "~/..." stand for the home folder; a relative path is taken from the pane's
// directory.
QString expandedPath(const QString &typed, const QString &paneDirectory)
{
    QString path = typed;
    // For example, with the home folder at /home/u, "~/doc" becomes "/home/u/doc"; "~x" is left
    // alone and then taken as relative.
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    if (!path.startsWith(QLatin1Char('/')))
        path = paneDirectory + QLatin1Char('/') + path;
    // cleanPath folds ".." and doubled slashes, so "sub/../x" typed in pane /a ends as "/a/x".
    return QDir::cleanPath(path);
}

// Ctrl+L (left) and Ctrl+Shift+L (right): moves the pane to a typed folder as a change of
// drive and then of directory by the user would.
class GoToFolderDialog : public PaneDialog
{
public:
    GoToFolderDialog(Workspace &ws, panes::PaneSide side)
        : PaneDialog(ws, side, goToFolderLayout(side))
    {
        label1()->setText(platform::displayName(ws.directory(side)));
        // The model reads folders on a thread of its own, so completion never holds the
        // window.
        auto *model = new QFileSystemModel(this);
        // Only folders are offered, hidden ones included; "." and ".." are not.
        model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
        model->setRootPath(QStringLiteral("/"));
        auto *completer = new QCompleter(model, this);
        completer->setObjectName(QStringLiteral("folderCompleter"));
        nameEdit()->setCompleter(completer);
        nameEdit()->setText(ws.directory(side));
    }

protected:
    void commandOk() override
    {
        const QString typed = nameEdit()->text();
        // An empty or invalid entry is reported, and the dialog stays open for another try.
        if (typed.isEmpty() || !platform::isValidPath(typed)) {
            widgets::reportInvalidName(this, typed);
            return;
        }
        const QString path = expandedPath(typed, workspace().directory(side()));
        if (!platform::isDirectory(path)) {
            // A path that exists but is not a folder reports ENOTDIR; a missing one reports
            // ENOENT.
            reportChangeFailure(this, Change::OpenDirectory, path,
                                platform::pathExists(path) ? ENOTDIR : ENOENT);
            return;
        }
        const std::optional<platform::Drive> drive = platform::driveOfPath(path);
        // The drive is selected first so that the pane's drive change runs before the directory is
        // shown. A failure at either step is reported as EACCES, and whatever was already done
        // stays.
        if (!drive || !workspace().selectDrive(side(), drive->text()) ||
            !workspace().showDirectory(side(), path)) {
            reportChangeFailure(this, Change::OpenDirectory, path, EACCES);
            return;
        }
        // The dialog closes only once the pane has moved.
        close();
    }
};

} // namespace

void showGoToFolderDialog(Workspace &ws, panes::PaneSide side)
{
    const QString name = side == panes::PaneSide::Left ? QStringLiteral("GoToFolder1")
                                                       : QStringLiteral("GoToFolder2");
    PaneDialog::showOnce(ws.ownerWindow(), name,
                         [&ws, side] { return new GoToFolderDialog(ws, side); });
}

} // namespace fileops
