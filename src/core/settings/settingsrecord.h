#pragma once

#include <QString>

namespace settings {

// The user's settings as the main window holds them. Plain members with the names and
// meaning of the settings file's keys; filled by LoadSettings at start-up and changed
// only by SaveSettings.
struct SettingsRecord
{
    bool Check1 = false;  // deleting files asks no confirmation
    bool Check3 = false;  // dormant: stored and carried only
    bool Check4 = false;  // dormant: stored and carried only
    bool Check5 = false;  // a directory opens with a single click
    bool Check6 = false;  // the main window's position is saved on close
    bool Check7 = false;  // no splash window at start-up
    bool Option1 = false; // desktop buttons go to the system desktop folder
    bool Option2 = false; // desktop buttons go to winpath
    QString winpath;      // the custom desktop folder
};

} // namespace settings
