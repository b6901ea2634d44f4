/*
 * Moves the settings dialog's check boxes and desktop choice between a SettingsRecord and the ini
 * file. The CheckSettings table pairs each record member pointer with its key, so loading, reading
 * one key and saving all handle the same check boxes in the same order. The desktop choice is one
 * key holding "1" or "2", plus the folder key.
 */
#include "core/settings/settingsstore.h"

#include "core/settings/inifile.h"

#include <array>

namespace settings {

namespace {

// The default is an empty string, which never equals "1" or "2", so a key read as the default
// changes no field on load.
QString readKey(const IniKey &ini)
{
    return readIniString(QLatin1String(ini.section), QLatin1String(ini.key), QString());
}

const QString SystemFolderChoice = QStringLiteral("1");
const QString CustomFolderChoice = QStringLiteral("2");

} // namespace

void loadSettings(SettingsRecord &record)
{
    // Everything is read before any field changes, from one read of the file.
    const IniReadBatch batch;
    std::array<QString, CheckSettings.size()> checks;
    for (size_t i = 0; i < CheckSettings.size(); ++i)
        checks[i] = readKey(CheckSettings[i].ini);
    const QString choice = readKey(DesktopChoiceKey);
    const QString folder = readKey(CustomDesktopFolderKey);

    // Only an exact "1" sets a field; "0", an empty string or other text leaves whatever the
    // record already held.
    for (size_t i = 0; i < CheckSettings.size(); ++i) {
        if (checks[i] == QLatin1String("1"))
            record.*CheckSettings[i].member = true;
    }
    if (choice == SystemFolderChoice) {
        record.desktopIsSystemFolder = true;
        record.customDesktopFolder = folder;
    } else if (choice == CustomFolderChoice) {
        record.desktopIsCustomFolder = true;
        record.customDesktopFolder = folder;
    }
}

// A linear search by member pointer; a member missing from CheckSettings reads as false without
// reading the file.
bool loadCheckSetting(bool SettingsRecord::*member)
{
    for (const CheckSetting &check : CheckSettings) {
        if (check.member == member)
            return readKey(check.ini) == QLatin1String("1");
    }
    return false;
}

WriteResult saveSettings(SettingsRecord &record, const SettingsRecord &chosen)
{
    QList<IniEntry> entries;
    // Entries are collected rather than written one at a time, so that writeIniStrings stores the
    // whole save in one step.
    const auto write = [&entries](const IniKey &ini, const QString &value) {
        entries.append({QLatin1String(ini.section), QLatin1String(ini.key), value});
    };
    for (const CheckSetting &check : CheckSettings) {
        const bool checked = chosen.*check.member;
        record.*check.member = checked;
        write(check.ini, checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (chosen.desktopIsSystemFolder) {
        record.desktopIsSystemFolder = true;
        record.desktopIsCustomFolder = false;
        write(DesktopChoiceKey, SystemFolderChoice);
    } else if (chosen.desktopIsCustomFolder) {
        record.desktopIsSystemFolder = false;
        record.desktopIsCustomFolder = true;
        record.customDesktopFolder = chosen.customDesktopFolder;
        write(DesktopChoiceKey, CustomFolderChoice);
        write(CustomDesktopFolderKey, chosen.customDesktopFolder);
    }
    return writeIniStrings(entries);
}

} // namespace settings
