#pragma once

#include "gui/fileops/workspace.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace testsupport {

// The main window as the file operations see it, without its controls. The test sets the
// values; every action is recorded in order, as "refreshFiles(L)", "refreshDirectories(R)",
// "showDirectory(L, /path)", "selectDrive(R, / [root])" or "updateDiskStatus(L)", with the
// messages shown between them as "message: " and the text, so a test can assert the order
// of effects.
class FakeWorkspace : public fileops::Workspace
{
public:
    FakeWorkspace();
    ~FakeWorkspace() override;

    QString directory(panes::PaneSide side) override;
    platform::ListedNames selectedNames(panes::PaneSide side) override;
    QString selectedFile(panes::PaneSide side) override;
    void setSelectedFile(panes::PaneSide side, const QString &name) override;
    QString drive(panes::PaneSide side) override;
    void refreshFiles(panes::PaneSide side) override;
    void refreshDirectories(panes::PaneSide side) override;
    // Recorded; succeeds, and the side then stands there, when path (cleaned, so that
    // "/.." leads up) is an existing directory.
    bool showDirectory(panes::PaneSide side, const QString &path) override;
    // Recorded; succeeds, and the side then shows that drive, when the drive source knows
    // the text.
    bool selectDrive(panes::PaneSide side, const QString &driveText) override;
    settings::SettingsRecord &record() override { return m_record; }
    // Recorded; answers diskReadable after waiting updateDelayMs.
    bool updateDiskStatus(panes::PaneSide side) override;
    // Recorded as updateDiskStatus is (the panels are updated either way). The fake's
    // panes have no drives unless the test gives them, so it answers diskReadable
    // whatever the figures.
    bool showDiskFigures(panes::PaneSide side,
                         const std::optional<platform::DiskSpace> &figures) override;
    // A plain window of its own, made when first asked for, owning the dialogs; none in
    // a test without widgets.
    QWidget *ownerWindow() override;

    // Values the test sets.
    void setDirectory(panes::PaneSide side, const QString &dir);
    void setSelectedNames(panes::PaneSide side, const QStringList &names);
    void setDrive(panes::PaneSide side, const QString &driveText);
    // What updateDiskStatus and showDiskFigures answer.
    bool diskReadable = true;
    // How long each panel update takes, as on a slow disk.
    int updateDelayMs = 0;
    // Called at the start of each panel update and each time a run asks for its owner
    // window (as it does for every question), on the window's thread: what another
    // process does meanwhile.
    std::function<void()> onPanelUpdate;
    std::function<void()> onOwnerWindow;

    // The actions and messages recorded so far, and from now on none of the earlier ones.
    QStringList actions();
    void clearActions();

private:
    struct Side
    {
        QString directory;
        QStringList selectedNames;
        QString selectedFile;
        QString drive;
    };

    Side &at(panes::PaneSide side);
    void note(const QString &action);
    // Messages shown since the last entry go into the record first, in their place.
    void noteMessages();

    Side m_left;
    Side m_right;
    settings::SettingsRecord m_record;
    std::unique_ptr<QWidget> m_window;
    QStringList m_actions;
    qsizetype m_messagesNoted = 0;
};

// "L" or "R", as the recorded actions name the sides.
QString sideLetter(panes::PaneSide side);

} // namespace testsupport
