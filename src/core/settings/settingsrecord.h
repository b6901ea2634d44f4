#pragma once

#include <QString>

namespace settings {

// The user's settings as the main window holds them. Plain members with the names and
// meaning of the settings file's keys; filled by LoadSettings at start-up and changed
// only by SaveSettings.
struct SettingsRecord
{
    bool deleteWithoutConfirmation = false; // deleting files asks no confirmation
    bool dormantCheck3 = false;             // dormant: stored and carried only
    bool dormantCheck4 = false;             // dormant: stored and carried only
    bool singleClickOpensDirectory = false; // a directory opens with a single click
    bool rememberWindowPosition = false;    // the main window's position is saved on close
    bool skipSplash = false;                // no splash window at start-up
    bool desktopIsSystemFolder = false;     // desktop buttons go to the system desktop folder
    bool desktopIsCustomFolder = false;     // desktop buttons go to winpath
    QString customDesktopFolder;            // the custom desktop folder
};

} // namespace settings
