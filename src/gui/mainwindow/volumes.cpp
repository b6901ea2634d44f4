// The volumes of the main window: the drive lists follow what is mounted while the program
// runs, and each pane's move menu ends with the unmount of the pane's volume.
#include "gui/mainwindow/mainwindow.h"

#include "core/platform/drives.h"
#include "core/platform/fs.h"
#include "core/platform/mountwatcher.h"
#include "core/platform/namecodec.h"
#include "core/platform/udisks.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/widgets/messagebox.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

using panes::PaneSide;

namespace mainwindow {

namespace {

bool isUnder(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return true;
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

// The nearest folder above a mount point that is gone, "/" at the last.
QString nearestFolderAbove(const QString &mountPoint)
{
    QString folder = mountPoint;
    while (folder != QLatin1String("/")) {
        const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
        folder = cut <= 0 ? QStringLiteral("/") : folder.left(cut);
        if (platform::isDirectory(folder))
            return folder;
    }
    return folder;
}

QString unmountCommandName(PaneSide side)
{
    return side == PaneSide::Left ? QStringLiteral("ldrvremove") : QStringLiteral("rdrvremove");
}

} // namespace

void MainWindow::watchVolumes()
{
    m_volumes = platform::drives();
    m_mountWatcher = new platform::MountWatcher(this);
    connect(m_mountWatcher, &platform::MountWatcher::mountsChanged, this,
            &MainWindow::onMountsChanged);
}

void MainWindow::onMountsChanged()
{
    const QList<platform::Drive> before = m_volumes;
    m_volumes = platform::drives();
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        panes::Pane &p = pane(side);
        const QString folder = p.dir->path();
        // The volume that held the folder, if it has gone: the longest mount point above it
        // before, that is no longer mounted.
        QString held;
        for (const platform::Drive &drive : before) {
            if (isUnder(folder, drive.mountPoint) && drive.mountPoint.size() > held.size())
                held = drive.mountPoint;
        }
        const bool gone =
            std::none_of(m_volumes.cbegin(), m_volumes.cend(),
                         [&](const platform::Drive &d) { return d.mountPoint == held; });
        if (held.isEmpty() || !gone)
            continue;
        // The way a user leaving for that folder would go: the drive list and the disk
        // panels follow the folder.
        if (!p.dir->setPath(nearestFolderAbove(held)))
            p.dir->setPath(QStringLiteral("/"));
    }
    for (PaneSide side : {PaneSide::Left, PaneSide::Right})
        pane(side).drive->followMounts();
    updateUnmountCommands();
}

void MainWindow::createVolumeCommands()
{
    auto *udisks = new platform::Udisks(this);
    udisks->setObjectName(QStringLiteral("udisks"));
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        const bool left = side == PaneSide::Left;
        auto *menu =
            menuBar()->findChild<QMenu *>(left ? QStringLiteral("lmove") : QStringLiteral("rmove"));
        QAction *action = menu->addAction(left ? QStringLiteral("Ｌドライブ取り外し")
                                               : QStringLiteral("Ｒドライブ取り外し"));
        action->setObjectName(unmountCommandName(side));
        // Greyed until udisks2 has said that it may unmount the pane's volume.
        action->setEnabled(false);
        m_commands.insert(unmountCommandName(side), action);
        connect(action, &QAction::triggered, this, [this, side] {
            Q_EMIT commandStarted(unmountCommandName(side));
            unmountPaneDrive(side);
        });
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateUnmountCommands);
    }
    connect(udisks, &platform::Udisks::removableChecked, this,
            [this](const QString &mountPoint, bool removable) {
                for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
                    QAction *action = command(unmountCommandName(side));
                    if (action->data().toString() == mountPoint)
                        action->setEnabled(removable);
                }
            });
    connect(udisks, &platform::Udisks::unmounted, this,
            [this](const QString &mountPoint, int error) {
                if (error != 0)
                    widgets::reportFailure(this, platform::displayNameInText(mountPoint),
                                           QStringLiteral("ドライブを取り外し"),
                                           QStringLiteral("ドライブ取り外しエラー"), error);
            });
    // The volume is gone, but its drive still runs: the user should not pull it out yet.
    connect(udisks, &platform::Udisks::powerOffFailed, this,
            [this](const QString &mountPoint, int error) {
                widgets::reportFailure(this, platform::displayNameInText(mountPoint),
                                       QStringLiteral("ドライブの電源を切断"),
                                       QStringLiteral("ドライブ取り外しエラー"), error);
            });
    updateUnmountCommands();
}

void MainWindow::updateUnmountCommands()
{
    auto *udisks = findChild<platform::Udisks *>(QStringLiteral("udisks"));
    QStringList asked;
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        // The item says what it knows of the volume it was last asked about (its data); a
        // pane on another volume has it greyed until udisks2 answers for that one.
        QAction *action = command(unmountCommandName(side));
        const auto drive = platform::driveOfPath(pane(side).dir->path());
        const QString mountPoint = drive ? drive->mountPoint : QString();
        if (action->data().toString() != mountPoint) {
            action->setData(mountPoint);
            action->setEnabled(false);
        }
        if (mountPoint.isEmpty() || mountPoint == QLatin1String("/"))
            continue;
        if (!asked.contains(mountPoint)) {
            asked.append(mountPoint);
            udisks->checkRemovable(mountPoint);
        }
    }
}

void MainWindow::unmountPaneDrive(PaneSide side)
{
    const auto drive = platform::driveOfPath(pane(side).dir->path());
    if (!drive || drive->mountPoint == QLatin1String("/"))
        return;
    findChild<platform::Udisks *>(QStringLiteral("udisks"))->unmount(drive->mountPoint);
}

} // namespace mainwindow
