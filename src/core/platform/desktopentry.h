#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Application entries of the desktop (".desktop" files): how the desktop's default
// program for a file type is found and what command line starts it.
namespace platform {

struct DesktopEntry
{
    QString filePath;         // where the entry was read from
    QString exec;             // the Exec value, general escapes already undone
    QString name;             // Name
    QString icon;             // Icon
    QString workingDirectory; // Path, or empty
    bool terminal = false;    // Terminal=true
};

// The entry file of a desktop file ID ("vendor-app.desktop") in the applications folders
// of XDG_DATA_HOME and XDG_DATA_DIRS, the first found; an ID whose dashes stand for
// subfolders ("vendor/app.desktop") is found too. Empty when there is none. These folders
// are the desktop's own and named in UTF-8, so Qt's file classes read them.
QString findDesktopEntry(const QString &desktopId);

// Reads the group "Desktop Entry" of a file; nothing when it cannot be read or has no
// such group.
std::optional<DesktopEntry> readDesktopEntry(const QString &filePath);

// The argument list that opens file with the entry: Exec split by its quoting rules,
// %f %F %u %U replaced by file (as a path, also for the URL codes), %i by "--icon" and
// the icon, %c by the name, %k by the entry's file, %% by "%"; other codes are dropped.
// An Exec without a file code gets file as its last argument. Empty when Exec is empty
// or its quoting is broken.
QStringList expandExec(const DesktopEntry &entry, const QString &file);

} // namespace platform
