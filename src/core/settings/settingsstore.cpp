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
    {"check1", &SettingsRecord::Check1, &DialogValues::Check1},
    {"check3", &SettingsRecord::Check3, &DialogValues::Check3},
    {"check4", &SettingsRecord::Check4, &DialogValues::Check4},
    {"check5", &SettingsRecord::Check5, &DialogValues::Check5},
    {"check6", &SettingsRecord::Check6, &DialogValues::Check6},
    {"check7", &SettingsRecord::Check7, &DialogValues::Check7},
}};

} // namespace

void LoadSettings(SettingsRecord &record)
{
    // Everything is read before any field changes.
    std::array<QString, CheckFields.size()> checks;
    for (size_t i = 0; i < CheckFields.size(); ++i)
        checks[i] = ReadIniString(CheckSection, QLatin1String(CheckFields[i].key), QString());
    const QString option = ReadIniString(OptionSection, QStringLiteral("option"), QString());
    const QString winpath = ReadIniString(OptionSection, QStringLiteral("winpath"), QString());

    for (size_t i = 0; i < CheckFields.size(); ++i) {
        if (checks[i] == QLatin1String("1"))
            record.*CheckFields[i].field = true;
    }
    if (option == QLatin1String("1")) {
        record.Option1 = true;
        record.winpath = winpath;
    } else if (option == QLatin1String("2")) {
        record.Option2 = true;
        record.winpath = winpath;
    }
}

WriteResult SaveSettings(SettingsRecord &record, const DialogValues &dialog)
{
    WriteResult first;
    const auto write = [&first](const QString &section, const QString &key, const QString &value) {
        const WriteResult result = WriteIniString(section, key, value);
        if (!first.error)
            first = result;
    };
    for (const CheckField &check : CheckFields) {
        const bool checked = dialog.*check.dialogField;
        record.*check.field = checked;
        write(CheckSection, QLatin1String(check.key),
              checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (dialog.Option1) {
        record.Option1 = true;
        record.Option2 = false;
        write(OptionSection, QStringLiteral("option"), QStringLiteral("1"));
    } else if (dialog.Option2) {
        record.Option1 = false;
        record.Option2 = true;
        record.winpath = dialog.Text1;
        write(OptionSection, QStringLiteral("option"), QStringLiteral("2"));
        write(OptionSection, QStringLiteral("winpath"), dialog.Text1);
    }
    return first;
}

} // namespace settings
