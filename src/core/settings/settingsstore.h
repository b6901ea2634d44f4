#pragma once

#include "core/settings/inifile.h"
#include "core/settings/settingsrecord.h"

namespace settings {

// What the settings dialog hands over on OK: its six check boxes (a grey box counts as
// unchecked), its two option buttons and its path text box.
struct DialogValues
{
    bool Check1 = false;
    bool Check3 = false;
    bool Check4 = false;
    bool Check5 = false;
    bool Check6 = false;
    bool Check7 = false;
    bool Option1 = false;
    bool Option2 = false;
    QString Text1;
};

// Reads the sections "check" and "option" of the settings file into record.
void LoadSettings(SettingsRecord &record);
// Stores the dialog's values into record and into the settings file, field before key.
// Every field changes and every key is tried even when a write fails; the result is the
// first failure, or a result with error 0 when every key is on disk.
WriteResult SaveSettings(SettingsRecord &record, const DialogValues &dialog);

} // namespace settings
