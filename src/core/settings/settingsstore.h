#pragma once

#include "core/settings/inifile.h"
#include "core/settings/settingsrecord.h"

namespace settings {

// Reads the sections "check" and "option" of the settings file into record, every key
// before any field changes. A check box is only ever checked here, never unchecked; an
// option is selected, with customDesktopFolder, only when the choice reads "1" or "2".
void loadSettings(SettingsRecord &record);

// One check box's key read alone, the way loadSettings reads it: true only for an exact "1".
// Start-up asks for skipSplash this way before the record is loaded.
bool loadCheckSetting(bool SettingsRecord::*member);

// Stores the settings dialog's choice into record and into the settings file, field before
// key: every check box, then the chosen option; customDesktopFolder only with
// desktopIsCustomFolder (with desktopIsSystemFolder the stored folder stays as it is, with
// neither option nothing of the choice is stored). Every field changes even when the write
// fails. The keys are written in one step (writeIniStrings): the result has error 0 when
// every key is on disk, else the failure, and then no key of this save is.
WriteResult saveSettings(SettingsRecord &record, const SettingsRecord &chosen);

} // namespace settings
