#include "app/Command.h"
#include "settings/SettingFields.h"
#include "settings/SettingsStore.h"

#include <iostream>
#include <stdexcept>

namespace torvane::app {

namespace {

int listAll(const SettingsStore& store) {
    const AppSettings settings = store.load();
    for (const SettingField& field : settingFields())
        std::cout << field.name << "=" << field.text(settings) << "\n";
    return kExitOk;
}

int store(SettingsStore& store, const SettingField& field, const std::string& value) {
    if (!field.isFlag()) {
        if (field.accepts && !field.accepts(value)) {
            std::cerr << "torvane settings: " << field.name << " takes " << field.expected << ".\n";
            return kExitUsage;
        }
        store.writeString(SettingsStore::kSubkey, field.name, value);
        return kExitOk;
    }
    if (value != "0" && value != "1") {
        std::cerr << "torvane settings: " << field.name << " is a flag; give 0 or 1.\n";
        return kExitUsage;
    }
    store.writeInteger(SettingsStore::kSubkey, field.name, value == "1" ? 1 : 0);
    return kExitOk;
}

int settingsCommand(const std::vector<std::string>& args) {
    if (args.size() > 2) {
        std::cerr << "Usage: torvane settings [NAME [VALUE]]\n";
        return kExitUsage;
    }
    SettingsStore settingsStore;
    if (args.empty())
        return listAll(settingsStore);
    const SettingField* field = findSettingField(args[0]);
    if (!field) {
        std::cerr << "torvane settings: there is no setting named '" << args[0]
                  << "'; torvane settings lists them.\n";
        return kExitUsage;
    }
    if (args.size() == 1) {
        std::cout << field->text(settingsStore.load()) << "\n";
        return kExitOk;
    }
    try {
        return store(settingsStore, *field, args[1]);
    } catch (const std::invalid_argument& refused) {
        std::cerr << "torvane settings: " << refused.what() << ".\n";
        return kExitUsage;
    }
}

const CommandRegistration registration{{
    "settings",
    "settings [NAME [VALUE]]",
    "Lists every setting as Name=value, prints the value of one, or stores one\n"
    "(names match without regard to case; flags take 0 or 1).",
    settingsCommand,
}};

} // namespace

} // namespace torvane::app
