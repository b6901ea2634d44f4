#pragma once

#include "gui/panes/paneside.h"

namespace fileops {

class Workspace;

// The operations the command table starts. Each reads the pane state from the
// workspace at the moment it runs; side is the pane it works on (the source pane
// for the copies).

// Copies the selected files of side into the other pane's directory
// (Command4 for Left, Command5 for Right).
void copySelectedFiles(Workspace &ws, panes::PaneSide side);
// Copies side's current directory with its whole tree into the other pane's
// directory (dcopy for Left, dcopy2 for Right).
void copyDirectoryTree(Workspace &ws, panes::PaneSide side);
// Deletes the selected files of side (filedel, rfiledel).
void deleteSelectedFiles(Workspace &ws, panes::PaneSide side);
// Removes side's current directory when empty (dirdel, rdirdel).
void deleteDirectory(Workspace &ws, panes::PaneSide side);
// Opens the make-directory dialog of side (Form3, Form10).
void showMakeDirectoryDialog(Workspace &ws, panes::PaneSide side);
// The rename-file command of side (lname, rname).
void renameFileCommand(Workspace &ws, panes::PaneSide side);
// The rename-directory command of side (ldirname, rdirname).
void renameDirectoryCommand(Workspace &ws, panes::PaneSide side);
// Opens side's selected file with its associated program (double-click, Enter).
void openSelectedFile(Workspace &ws, panes::PaneSide side);
// Moves side to the desktop folder of the settings (desktop1, desktop2).
void desktopJump(Workspace &ws, panes::PaneSide side);

// Additions beyond the designed commands.
// Moves the selected files of side into the other pane's directory (F6, Shift+F6).
void moveSelectedFiles(Workspace &ws, panes::PaneSide side);
// Moves the selected files of side to the desktop's trash (F8, Shift+F8).
void trashSelectedFiles(Workspace &ws, panes::PaneSide side);
// Puts the full paths of side's selected files, or of its directory when none is
// selected, on the clipboard as text and as file URIs.
void copySelectedPaths(Workspace &ws, panes::PaneSide side);
// Opens side's go-to-folder dialog (Ctrl+L, Ctrl+Shift+L).
void showGoToFolderDialog(Workspace &ws, panes::PaneSide side);

} // namespace fileops
