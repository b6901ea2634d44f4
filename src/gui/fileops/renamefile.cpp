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

PaneDialogLayout renameFileLayout(panes::PaneSide side)
{
    const bool left = side == panes::PaneSide::Left;
    const double buttonTop = left ? 1680 : 1800;
    PaneDialogLayout l;
    l.name = left ? "Form13" : "Form14";
    l.caption = panes::sideMark(side) + QStringLiteral("ファイル名変更");
    l.window = left ? TwipsRect{5490, 4770, 4440, 2610} : TwipsRect{5370, 4770, 4335, 2760};
    l.frameText = QStringLiteral("ファイル名");
    l.frame = {360, 120, 3735, 735};
    l.label1 = {240, 240, 3015, 375};
    l.label2Text = QStringLiteral("ファイル名：");
    l.label2 = {360, 960, 1095, 255};
    l.text1 = {360, left ? 1200.0 : 1320.0, 3615, 270};
    l.command1 = {720, buttonTop, 975, 735};
    l.command2 = {2760, buttonTop, 975, 735};
    return l;
}

void refuseNoSelection(QWidget *owner)
{
    widgets::tell(owner, widgets::Tell::Warning, QStringLiteral("ファイルを選択してください"),
                  QStringLiteral("選択エラー"));
}

// Form13 (left) and Form14 (right): gives the pane's selected file of the moment of
// OK the typed bare name, in the pane's directory of that moment.
class RenameFileDialog : public PaneDialog
{
public:
    RenameFileDialog(Workspace &ws, panes::PaneSide side)
        : PaneDialog(ws, side, renameFileLayout(side))
    {
        label1()->setText(platform::displayName(ws.filePath(side, ws.selectedFile(side))));
    }

protected:
    void commandOk() override
    {
        Workspace &ws = workspace();
        // A change of directory while the dialog was open empties the field; the old
        // path would then be the directory itself.
        const QString selected = ws.selectedFile(side());
        if (selected.isEmpty()) {
            refuseNoSelection(this);
            return;
        }
        const QString name = nameEdit()->text();
        if (!platform::isValidBareName(name)) {
            widgets::reportInvalidName(this, name);
            return;
        }
        const QString from = ws.filePath(side(), selected);
        const QString to = ws.filePath(side(), name);
        if (platform::normalFileExists(to)) {
            widgets::tell(this, widgets::Tell::Plain,
                          QStringLiteral("移動先に同じファイルがあります"),
                          QStringLiteral("移動エラー "));
            close();
            return;
        }
        // Hidden files and directories escape the test above; the rename itself still
        // refuses to replace them.
        if (const int error = platform::renameNoReplace(from, to)) {
            reportRenameFailure(this, Change::RenameFile, from, to, error);
            return;
        }
        ws.setSelectedFile(side(), name);
        ws.refreshFiles(panes::opposite(side()));
        ws.refreshFiles(side());
        close();
    }
};

} // namespace

void renameFileCommand(Workspace &ws, panes::PaneSide side)
{
    if (ws.selectedFile(side).isEmpty()) {
        refuseNoSelection(ws.ownerWindow());
        return;
    }
    const QString name =
        side == panes::PaneSide::Left ? QStringLiteral("Form13") : QStringLiteral("Form14");
    PaneDialog::showOnce(ws.ownerWindow(), name,
                         [&ws, side] { return new RenameFileDialog(ws, side); });
}

} // namespace fileops
