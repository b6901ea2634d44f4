#pragma once

#include "gui/panes/paneside.h"

#include <Qt>

// The rows the main window makes its menus, popup menus and shortcuts from. A new command
// is a new row (and, for a new kind of operation, a new Operation and its case in
// MainWindow::runOperation).
namespace mainwindow {

// What an entry runs. The pane operations act on the row's side.
enum class Operation
{
    Separator, // not a command: a line between the entries of a menu
    CopyFiles,
    CopyDirectory,
    DeleteFiles,
    DeleteDirectory,
    MakeDirectory,
    RenameFile,
    RenameDirectory,
    DesktopJump,
    FocusFilter,
    FocusDrive,
    FocusDirectory,
    FocusFiles,
    Settings,
    HelpContents,
    About,
    End,
};

// A menu of the menu bar or a popup menu, made in the order of the rows.
struct MenuRow
{
    const char *name = "";    // object name
    const char *caption = ""; // UTF-8; a popup's own caption is never shown
    bool popup = false;       // a popup of the pane lists, not on the menu bar
};

// One entry. Its action is reachable by name (MainWindow::command) and is appended to its
// menu; a row whose menu is empty is an entry of the menu bar itself, without a drop-down.
struct CommandRow
{
    const char *name = "";    // object name of the action
    const char *menu = "";    // object name of its menu, or "" for the menu bar
    const char *caption = ""; // UTF-8, with its "&" access key if any
    int key = 0;              // shortcut as QKeyCombination::toCombined(), 0 for none
    Operation operation = Operation::Separator;
    panes::PaneSide side = panes::PaneSide::Left;
};

} // namespace mainwindow
