#include "settings/settingsstore.h"

namespace settings {

// Not built yet: the settings file is not read or written.
void LoadSettings(SettingsRecord &)
{
}

void SaveSettings(SettingsRecord &record, const DialogValues &dialog)
{
    record.Check1 = dialog.Check1;
    record.Check3 = dialog.Check3;
    record.Check4 = dialog.Check4;
    record.Check5 = dialog.Check5;
    record.Check6 = dialog.Check6;
    record.Check7 = dialog.Check7;
}

} // namespace settings
