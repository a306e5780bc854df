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

    using Check = bool (*)(std::string_view text);

    SettingField(std::string_view name, FlagMember flag) : name(name), member(flag) {}
    SettingField(std::string_view name, TextMember text, Check accepts = nullptr,
                 std::string_view expected = {}, bool secret = false)
        : name(name), member(text), accepts(accepts), expected(expected), secret(secret) {}

    std::string_view name;
    std::variant<TextMember, FlagMember> member;
    // For a text setting that takes only some texts: whether it takes this one, and what it
    // takes, for the refusal ("a whole number of seconds, 0 for no limit").
    Check accepts = nullptr;
    std::string_view expected;
    // A secret (the SMTP password, an API key) is never printed: `shownText` masks it.
    bool secret = false;

    bool isFlag() const { return std::holds_alternative<FlagMember>(member); }
    // The value in its stored text form: flags as "0" or "1".
    std::string text(const AppSettings& settings) const;
    // The value as it may be shown: a secret that is set as "********", everything else as text.
    std::string shownText(const AppSettings& settings) const;
};

// Every setting, in the order in which they are loaded and saved.
const std::vector<SettingField>& settingFields();

// The setting of that value name, matched without regard to case; null when there is none.
const SettingField* findSettingField(std::string_view name);

} // namespace torvane
