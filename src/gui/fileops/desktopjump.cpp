#include "gui/fileops/operations.h"

#include "core/platform/drives.h"
#include "core/settings/desktopfolder.h"
#include "gui/fileops/workspace.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

// Drive first, so that the pane's own drive change runs (directory list and disk panels
// follow), then the folder. A step that fails skips the rest; what was done stays.
void desktopJump(Workspace &ws, panes::PaneSide side)
{
    const settings::SettingsRecord &record = ws.record();
    QString folder;
    if (record.desktopIsSystemFolder)
        folder = settings::systemDesktopFolder();
    else if (record.desktopIsCustomFolder)
        folder = record.customDesktopFolder;
    else
        return;

    const std::optional<platform::Drive> drive = platform::driveOfPath(folder);
    if (drive && ws.selectDrive(side, drive->text()) && ws.showDirectory(side, folder))
        return;
    widgets::tell(
        ws.ownerWindow(), widgets::Tell::InformationSecondDefault,
        QStringLiteral("フォルダが存在しません。設定のデスクトップ変更でパスを変更してください。"),
        QStringLiteral("エラー"));
}

} // namespace fileops
