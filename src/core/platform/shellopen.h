#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The desktop's "Open" action: a document opens in the default program of its type, a
// folder in the desktop's file browser, a program file starts.
namespace platform {

// Results of OpenWithShell. Values below ShellOpened are failures; the caller turns
// each below ShellNoAssociation into a message and passes 31 and 32 over in silence.
enum ShellOpenResult : int
{
    ShellOutOfResources = 0,         // no process could be made (memory, process or file limits)
    ShellFileNotFound = 2,           // the file is missing, its folder exists
    ShellPathNotFound = 3,           // the folder is missing too
    ShellAccessDenied = 5,           // permission denied
    ShellBadFormat = 11,             // a program file the system cannot run
    ShellFileBusy = 26,              // a program file open for writing
    ShellAssociationIncomplete = 27, // the default program is named but cannot be started
    ShellNoAssociation = 31,         // no default program for the file's type
    ShellOpened = 33,                // done; every success is this value or more
};

// Opens file (an absolute path; a folder may end in the separator) and returns at once,
// without waiting for what it started:
// - a folder goes to the default program of "inode/directory" (the file browser);
// - a regular file with an execute permission that begins with an ELF header or "#!",
//   and whose name does not say "document", is started with parameters as its arguments,
//   in directory, or in its own folder when directory is empty. The name says "program"
//   when it holds no character that could hide what it shows (platform::isUnseenCharacter)
//   and its MIME type, by the name as a reader takes it (blanks and dots at its end and
//   marks on its letters left out, compatibility forms as their plain letters), is a
//   program or script type, or it has no known extension;
// - anything else goes to the default program of its MIME type (by that same reading of
//   its name, then by its content), or failing that of the nearest type it derives from,
//   as "xdg-mime query default" names it; the program is started from its desktop
//   entry's Exec line with the path as its argument. A query
//   that has not answered within 5 s counts as no program for its type, and the queries
//   of one open stop after 10 s in all.
// Every program is started from an argument list, never through a shell, so no file
// name can run a command.
int openWithShell(const QString &file, const QStringList &parameters = QStringList(),
                  const QString &directory = QString());

// OpenWithShell for the window: the work (the MIME lookup runs xdg-mime once per type,
// each may take long; the stat of a file on a dead share may not return) runs on a
// worker thread. The calling (window) thread runs its event loop meanwhile, with user
// input held back, for at most OpenWaitMs; a result within that time reaches done before
// this returns. A later one reaches done from the event loop, unless context (when
// given) has gone by then. done always runs on the window thread.
void openWithShellAsync(QObject *context, const QString &file, std::function<void(int)> done);
inline constexpr int OpenWaitMs = 100;
// Opens handed to a worker whose result has not been delivered yet.
int opensInProgress();

} // namespace platform
