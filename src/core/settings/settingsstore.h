#pragma once

#include "core/settings/inifile.h"
#include "core/settings/settingsrecord.h"

namespace settings {

// What the settings dialog hands over on OK: its six check boxes (a grey box counts as
// unchecked), its two option buttons and its path text box.
struct DialogValues
{
    bool deleteWithoutConfirmation = false;
    bool dormantCheck3 = false;
    bool dormantCheck4 = false;
    bool singleClickOpensDirectory = false;
    bool rememberWindowPosition = false;
    bool skipSplash = false;
    bool desktopIsSystemFolder = false;
    bool desktopIsCustomFolder = false;
    QString desktopFolderText;
};

// Reads the sections "check" and "option" of the settings file into record.
void loadSettings(SettingsRecord &record);
// Stores the dialog's values into record and into the settings file, field before key.
// Every field changes and every key is tried even when a write fails; the result is the
// first failure, or a result with error 0 when every key is on disk.
WriteResult saveSettings(SettingsRecord &record, const DialogValues &dialog);

} // namespace settings
