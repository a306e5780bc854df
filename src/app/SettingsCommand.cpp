#include "app/Command.h"
#include "settings/SettingFields.h"
#include "settings/SettingsStore.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace torvane::app {

namespace {

int listAll(const SettingsStore& store) {
    const AppSettings settings = store.load();
    for (const SettingField& field : settingFields())
        std::cout << field.name << "=" << field.shownText(settings) << "\n";
    return kExitOk;
}

// A secret given as "-" is read from standard input, so that it stays out of the command line
// (which other users can see) and the shell's history. On a terminal it is asked for without
// echo.
std::string readSecret(std::string_view name) {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        std::cerr << name << ": " << std::flush;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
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
        std::cout << field->shownText(settingsStore.load()) << "\n";
        return kExitOk;
    }
    try {
        const std::string value =
            field->secret && args[1] == "-" ? readSecret(field->name) : args[1];
        return store(settingsStore, *field, value);
    } catch (const std::invalid_argument& refused) {
        std::cerr << "torvane settings: " << refused.what() << ".\n";
        return kExitUsage;
    }
}

const CommandRegistration registration{{
    "settings",
    "settings [NAME [VALUE]]",
    "Lists every setting as Name=value, prints the value of one, or stores one\n"
    "(names match without regard to case; flags take 0 or 1). SmtpPassword is shown\n"
    "as ******** when set; give its VALUE as - to type it unseen or read it from\n"
    "standard input.",
    settingsCommand,
}};

} // namespace

} // namespace torvane::app
