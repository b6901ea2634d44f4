#include "fileops/operations.h"

#include "fileops/workspace.h"
#include "panes/dirlistbox.h"
#include "panes/drivelistbox.h"
#include "panes/pane.h"
#include "platform/drives.h"
#include "platform/messagebox.h"
#include "settings/desktopfolder.h"

namespace fileops {

// Drive first, so that the pane's own drive change runs (directory list and disk panels
// follow), then the folder. A step that fails skips the rest; what was done stays.
void desktopJump(Workspace &ws, panes::PaneSide side)
{
    const settings::SettingsRecord &record = ws.record();
    QString folder;
    if (record.Option1)
        folder = settings::systemDesktopFolder();
    else if (record.Option2)
        folder = record.winpath;
    else
        return;

    panes::Pane &pane = ws.pane(side);
    const std::optional<platform::Drive> drive = platform::driveOfPath(folder);
    if (drive && pane.drive->setDrive(drive->text()) && pane.dir->setPath(folder))
        return;
    platform::MessageBox(
        ws.ownerWindow(),
        QStringLiteral("フォルダが存在しません。設定のデスクトップ変更でパスを変更してください。"),
        platform::MbIconInformation | platform::MbDefaultButton2, QStringLiteral("エラー"));
}

} // namespace fileops
