#pragma once

#include <QString>

#include <array>

namespace settings {

// The user's settings as the main window holds them: filled by loadSettings at start-up and
// changed only by saveSettings. Where each member lives in the settings file is the table
// below the record.
struct SettingsRecord
{
    bool deleteWithoutConfirmation = false; // deleting files asks no confirmation
    // Not acted on yet (their boxes say they are in development): stored and carried only.
    bool deleteFoldersWithContents = false; // a folder is deleted with the files in it
    bool moveToTrash = false;               // deleted files go to the trash
    bool singleClickOpensDirectory = false; // a directory opens with a single click
    bool rememberWindowPosition = false;    // the main window's position is saved on close
    bool skipSplash = false;                // no splash window at start-up
    bool desktopIsSystemFolder = false;     // desktop buttons go to the system desktop folder
    bool desktopIsCustomFolder = false;     // desktop buttons go to customDesktopFolder
    QString customDesktopFolder;            // the custom desktop folder
};

// A key of the settings file.
struct IniKey
{
    const char *section = "";
    const char *key = "";
};

// A check box of the record and its key: written "1" when checked and "0" when not; only an
// exact "1" reads as checked. The key numbers skip 2.
struct CheckSetting
{
    IniKey ini;
    bool SettingsRecord::*member = nullptr;
};

// The check boxes in the order they are read and written.
inline constexpr std::array<CheckSetting, 6> CheckSettings{{
    {{"check", "check1"}, &SettingsRecord::deleteWithoutConfirmation},
    {{"check", "check3"}, &SettingsRecord::deleteFoldersWithContents},
    {{"check", "check4"}, &SettingsRecord::moveToTrash},
    {{"check", "check5"}, &SettingsRecord::singleClickOpensDirectory},
    {{"check", "check6"}, &SettingsRecord::rememberWindowPosition},
    {{"check", "check7"}, &SettingsRecord::skipSplash},
}};

// The desktop choice, read and written after the check boxes: one key names the chosen
// option by its value ("1" desktopIsSystemFolder, "2" desktopIsCustomFolder; anything else
// neither), and a second holds customDesktopFolder.
inline constexpr IniKey DesktopChoiceKey{"option", "option"};
inline constexpr IniKey CustomDesktopFolderKey{"option", "winpath"};

} // namespace settings
