/*
 * Fake workspace that keeps per-side state for the file operations and records each effect as a
 * text entry. Getters and setters reach the left or right Side through at(). Each recording method
 * goes through note(), which first folds in any messages the widgets::TestSeam recorder has shown
 * since the last entry, so messages land between the actions in the order they happened. actions()
 * and clearActions() fold pending messages in before they answer or clear.
 */
#include "support/fakeworkspace.h"

#include "core/platform/drives.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <chrono>
#include <thread>

namespace testsupport {

using panes::PaneSide;

QString sideLetter(PaneSide side)
{
    return side == PaneSide::Left ? QStringLiteral("L") : QStringLiteral("R");
}

FakeWorkspace::FakeWorkspace()
{
    // Messages shown before the workspace existed are not its to record.
    m_messagesNoted = widgets::TestSeam::shown().size();
}

FakeWorkspace::~FakeWorkspace() = default;

FakeWorkspace::Side &FakeWorkspace::at(PaneSide side)
{
    return side == PaneSide::Left ? m_left : m_right;
}

QString FakeWorkspace::directory(PaneSide side)
{
    return at(side).directory;
}

platform::ListedNames FakeWorkspace::selectedNames(PaneSide side)
{
    return platform::ListedNames::fromNames(at(side).selectedNames);
}

QString FakeWorkspace::selectedFile(PaneSide side)
{
    return at(side).selectedFile;
}

void FakeWorkspace::setSelectedFile(PaneSide side, const QString &name)
{
    at(side).selectedFile = name;
}

QString FakeWorkspace::drive(PaneSide side)
{
    return at(side).drive;
}

void FakeWorkspace::refreshFiles(PaneSide side)
{
    note(QStringLiteral("refreshFiles(%1)").arg(sideLetter(side)));
}

void FakeWorkspace::refreshDirectories(PaneSide side)
{
    note(QStringLiteral("refreshDirectories(%1)").arg(sideLetter(side)));
}

bool FakeWorkspace::showDirectory(PaneSide side, const QString &path)
{
    note(QStringLiteral("showDirectory(%1, %2)").arg(sideLetter(side), path));
    // Cleaning first turns "/dir/.." into "/", so the directory is checked and stored as it
    // resolves; the attempt is recorded even when it fails, and the side is then left unchanged.
    const QString clean = QDir::cleanPath(path);
    if (!QFileInfo(clean).isDir())
        return false;
    at(side).directory = clean;
    return true;
}

bool FakeWorkspace::selectDrive(PaneSide side, const QString &driveText)
{
    note(QStringLiteral("selectDrive(%1, %2)").arg(sideLetter(side), driveText));
    // Only a drive text the installed drive source knows is accepted; otherwise the side keeps its
    // previous drive.
    if (!platform::driveByText(driveText))
        return false;
    at(side).drive = driveText;
    return true;
}

bool FakeWorkspace::updateDiskStatus(PaneSide side)
{
    // The hook runs before the entry is noted, so any message it causes is recorded ahead of this
    // update.
    if (onPanelUpdate)
        onPanelUpdate();
    note(QStringLiteral("updateDiskStatus(%1)").arg(sideLetter(side)));
    if (updateDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(updateDelayMs));
    return diskReadable;
}

bool FakeWorkspace::showDiskFigures(PaneSide side, const std::optional<platform::DiskSpace> &)
{
    return updateDiskStatus(side);
}

QWidget *FakeWorkspace::ownerWindow()
{
    if (onOwnerWindow)
        onOwnerWindow();
    // A test without widgets (QTEST_GUILESS_MAIN) has no window to give: its messages
    // are only recorded.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    // Made once and kept for the workspace's life, so every dialog of a run gets the same owner.
    if (!m_window) {
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("FakeWorkspaceWindow"));
    }
    return m_window.get();
}

void FakeWorkspace::setDirectory(PaneSide side, const QString &dir)
{
    at(side).directory = dir;
}

void FakeWorkspace::setSelectedNames(PaneSide side, const QStringList &names)
{
    at(side).selectedNames = names;
}

void FakeWorkspace::setDrive(PaneSide side, const QString &driveText)
{
    at(side).drive = driveText;
}

QStringList FakeWorkspace::actions()
{
    noteMessages();
    return m_actions;
}

void FakeWorkspace::clearActions()
{
    noteMessages();
    m_actions.clear();
}

void FakeWorkspace::note(const QString &action)
{
    noteMessages();
    m_actions.append(action);
}

void FakeWorkspace::noteMessages()
{
    const QList<widgets::ShownMessage> shown = widgets::TestSeam::shown();
    // The recorder was cleared since: its messages start afresh.
    if (shown.size() < m_messagesNoted)
        m_messagesNoted = 0;
    // m_messagesNoted indexes the next unrecorded message; e.g. with 2 noted and 5 shown, messages
    // 2, 3 and 4 are appended and the count ends at 5.
    for (; m_messagesNoted < shown.size(); ++m_messagesNoted)
        m_actions.append(QStringLiteral("message: ") + shown.at(m_messagesNoted).text);
}

} // namespace testsupport
