#include "core/settings/settingsstore.h"

#include "core/settings/inifile.h"

#include <array>

namespace settings {

namespace {

const QString CheckSection = QStringLiteral("check");
const QString OptionSection = QStringLiteral("option");

// The record's check boxes in the order they are read and written, with their keys.
struct CheckField
{
    const char *key;
    bool SettingsRecord::*field;
    bool DialogValues::*dialogField;
};

constexpr std::array<CheckField, 6> CheckFields{{
    {"check1", &SettingsRecord::deleteWithoutConfirmation,
     &DialogValues::deleteWithoutConfirmation},
    {"check3", &SettingsRecord::dormantCheck3, &DialogValues::dormantCheck3},
    {"check4", &SettingsRecord::dormantCheck4, &DialogValues::dormantCheck4},
    {"check5", &SettingsRecord::singleClickOpensDirectory,
     &DialogValues::singleClickOpensDirectory},
    {"check6", &SettingsRecord::rememberWindowPosition, &DialogValues::rememberWindowPosition},
    {"check7", &SettingsRecord::skipSplash, &DialogValues::skipSplash},
}};

} // namespace

void loadSettings(SettingsRecord &record)
{
    // Everything is read before any field changes.
    std::array<QString, CheckFields.size()> checks;
    for (size_t i = 0; i < CheckFields.size(); ++i)
        checks[i] = readIniString(CheckSection, QLatin1String(CheckFields[i].key), QString());
    const QString option = readIniString(OptionSection, QStringLiteral("option"), QString());
    const QString winpath = readIniString(OptionSection, QStringLiteral("winpath"), QString());

    for (size_t i = 0; i < CheckFields.size(); ++i) {
        if (checks[i] == QLatin1String("1"))
            record.*CheckFields[i].field = true;
    }
    if (option == QLatin1String("1")) {
        record.desktopIsSystemFolder = true;
        record.customDesktopFolder = winpath;
    } else if (option == QLatin1String("2")) {
        record.desktopIsCustomFolder = true;
        record.customDesktopFolder = winpath;
    }
}

WriteResult saveSettings(SettingsRecord &record, const DialogValues &dialog)
{
    WriteResult first;
    const auto write = [&first](const QString &section, const QString &key, const QString &value) {
        const WriteResult result = writeIniString(section, key, value);
        if (!first.error)
            first = result;
    };
    for (const CheckField &check : CheckFields) {
        const bool checked = dialog.*check.dialogField;
        record.*check.field = checked;
        write(CheckSection, QLatin1String(check.key),
              checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (dialog.desktopIsSystemFolder) {
        record.desktopIsSystemFolder = true;
        record.desktopIsCustomFolder = false;
        write(OptionSection, QStringLiteral("option"), QStringLiteral("1"));
    } else if (dialog.desktopIsCustomFolder) {
        record.desktopIsSystemFolder = false;
        record.desktopIsCustomFolder = true;
        record.customDesktopFolder = dialog.desktopFolderText;
        write(OptionSection, QStringLiteral("option"), QStringLiteral("2"));
        write(OptionSection, QStringLiteral("winpath"), dialog.desktopFolderText);
    }
    return first;
}

} // namespace settings
