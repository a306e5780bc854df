#pragma once

#include "settings/AppSettings.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace torvane {

// One stored setting: its value name and the member of `AppSettings` that holds it.
struct SettingField {
    using TextMember = std::string AppSettings::*;
    using FlagMember = bool AppSettings::*;

    std::string_view name;
    std::variant<TextMember, FlagMember> member;

    bool isFlag() const { return std::holds_alternative<FlagMember>(member); }
    // The value in its stored text form: flags as "0" or "1".
    std::string text(const AppSettings& settings) const;
};

// Every setting, in the order in which they are loaded and saved.
const std::vector<SettingField>& settingFields();

// The setting of that value name, matched without regard to case; null when there is none.
const SettingField* findSettingField(std::string_view name);

} // namespace torvane
