/*
 * Lists, prints or stores settings, depending on whether settingsCommand gets no word, a name, or
 * a name and a value. A name that starts with the daily limit prefix goes to dailyLimitCommand,
 * because those settings exist per rank engine and are checked against the engines' names; any
 * other name is looked up with findSettingField and written by store. Values are checked before
 * they are written, and a refused one ends with the usage exit code and the rule on standard
 * error. An invalid_argument thrown on the way is reported in the same manner.
 */
#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "indexnow/IndexNowKey.h"
#include "ranking/RankDefinition.h"
#include "settings/SettingFields.h"
#include "settings/SettingsStore.h"
#include "util/AsciiCase.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace torvane::app {

namespace {

// The rank engines of data/rank: those of the base directory when it has them, else those
// installed. Looking never lays the base directory out.
std::vector<std::string> rankEngineNames() {
    std::error_code error;
    const std::filesystem::path base = chosenBaseDirectory();
    if (std::filesystem::is_directory(base / RankDefinition::kFolder, error))
        return RankDefinition::names(base);
    // names wants the folder that data/rank lies in, as base is, so it gets the parent of the
    // installed data folder.
    if (const auto installed = installedData())
        return RankDefinition::names(installed->parent_path());
    // With neither place present the list is empty, which dailyLimitCommand takes to mean that
    // names cannot be checked.
    return {};
}

// Every engine's daily limit: the engines of data/rank first, then any other stored.
std::vector<std::pair<std::string, std::string>> dailyLimits(const AppSettings& settings) {
    std::vector<std::pair<std::string, std::string>> limits;
    for (const std::string& engine : rankEngineNames())
        limits.emplace_back(engine, rankDailyLimitText(settings, engine));
    // Names compare without regard to letter case, so a limit stored for alpha is not listed again
    // beside an engine called Alpha.
    for (const auto& [engine, text] : settings.rankDailyLimits)
        if (std::none_of(limits.begin(), limits.end(),
                         [&](const auto& known) { return equalsNoCase(known.first, engine); }))
            limits.emplace_back(engine, text);
    return limits;
}

int listAll(const SettingsStore& store) {
    const AppSettings settings = store.load();
    for (const SettingField& field : settingFields())
        std::cout << field.name << "=" << field.shownText(settings) << "\n";
    for (const auto& [engine, text] : dailyLimits(settings))
        std::cout << kRankDailyLimitPrefix << engine << "=" << text << "\n";
    return kExitOk;
}

// RankDailyLimit.ENGINE [VALUE]: one rank engine's daily limit.
int dailyLimitCommand(SettingsStore& store, const std::vector<std::string>& args) {
    // settingsCommand has made sure that the word is longer than the prefix, so engine is not
    // empty here.
    const std::string engine = args[0].substr(kRankDailyLimitPrefix.size());
    AppSettings settings = store.load();
    if (args.size() == 1) {
        std::cout << rankDailyLimitText(settings, engine) << "\n";
        return kExitOk;
    }
    // A limit is kept for an engine there is: one for a misspelt name would guard nothing.
    const std::vector<std::string> known = rankEngineNames();
    const auto named = std::find_if(known.begin(), known.end(),
                                    [&](const std::string& k) { return equalsNoCase(k, engine); });
    // An unknown name is refused only where there are names to compare it with; without rank data
    // it is taken as typed.
    if (named == known.end() && !known.empty()) {
        std::string names;
        for (const std::string& name : known)
            names += (names.empty() ? "" : ", ") + name;
        std::cerr << "torvane settings: there is no rank engine named '" << engine
                  << "' in data/rank; the engines are " << names << ".\n";
        return kExitUsage;
    }
    if (!rankDailyLimitCount(args[1])) {
        std::cerr << "torvane settings: " << args[0]
                  << " takes a whole number of requests a day, 0 or nothing for no limit.\n";
        return kExitUsage;
    }
    // The stored spelling of the name gives way to the definition's.
    const std::string name = named == known.end() ? engine : *named;
    // The key is put together from the prefix constant and the definition's name: for an engine
    // defined as Alpha, rankdailylimit.alpha is written as RankDailyLimit.Alpha.
    store.writeString(SettingsStore::kSubkey, std::string(kRankDailyLimitPrefix) + name, args[1]);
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
        // Only the echo is turned off. The terminal still edits the line, so backspace works while
        // typing.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // The prompt goes to standard error, which keeps it out of redirected output.
        std::cerr << name << ": " << std::flush;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // Just the first line is read, and input that ends at once gives an empty value.
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed either, so the cursor still stands behind the prompt.
        std::cerr << "\n";
    }
    // A line piped from a file with CRLF line ends still has its carriage return, which would
    // become part of the secret.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Rules of settings that belong to the layers above the settings store, which checks the rest.
struct HigherRule {
    std::string_view name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    bool (*accepts)(std::string_view value);
    // Completes the message "NAME takes ...", to which store adds the full stop.
    std::string_view expected;
};
constexpr HigherRule kHigherRules[] = {
    {"IndexNowKey", [](std::string_view key) { return key.empty() || isValidIndexNowKey(key); },
     "8 to 128 characters of a-z, A-Z, 0-9 and -, or nothing to unset it"},
};

// Writes one value once it has passed the higher rules and then the field's own. Flags are written
// as integers and take just 0 or 1, so true or yes is refused.
int store(SettingsStore& store, const SettingField& field, const std::string& value) {
    for (const HigherRule& rule : kHigherRules)
        if (rule.name == field.name && !rule.accepts(value)) {
            std::cerr << "torvane settings: " << field.name << " takes " << rule.expected << ".\n";
            return kExitUsage;
        }
    if (!field.isFlag()) {
        // A field without an accepts function takes whatever the higher rules let through.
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
    SettingsStore settingsStore;
    if (args.empty())
        return listAll(settingsStore);
    // The word must be longer than the prefix: the bare prefix names no engine and goes on to
    // findSettingField.
    if (args[0].size() > kRankDailyLimitPrefix.size() &&
        equalsNoCase(std::string_view(args[0]).substr(0, kRankDailyLimitPrefix.size()),
                     kRankDailyLimitPrefix)) {
        try {
            return dailyLimitCommand(settingsStore, args);
        } catch (const std::invalid_argument& refused) {
            std::cerr << "torvane settings: " << refused.what() << ".\n";
            return kExitUsage;
        }
    }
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
        // The "-" is special for secret fields alone; elsewhere it is a value like any other.
        const std::string value =
            field->secret && args[1] == "-" ? readSecret(field->name) : args[1];
        return store(settingsStore, *field, value);
    } catch (const std::invalid_argument& refused) {
        std::cerr << "torvane settings: " << refused.what() << ".\n";
        return kExitUsage;
    }
}

void define(CLI::App& command) {
    // The optionals tell a word not given from an empty one: settings NAME "" goes on to store an
    // empty value, while settings NAME prints the present one.
    struct Words {
        std::optional<std::string> name;
        std::optional<std::string> value;
    };
    auto words = std::make_shared<Words>();
    command.add_option("NAME", words->name, "The setting (letter case ignored)");
    command.add_option("VALUE", words->value, "Its new value (flags take 0 or 1)");
    runs(command, [words] {
        std::vector<std::string> args;
        for (const std::optional<std::string>& word : {words->name, words->value})
            if (word)
                args.push_back(*word);
        return settingsCommand(args);
    });
}

const CommandRegistration registration{{
    {"settings", "Lists, prints or stores the settings", "settings [NAME [VALUE]]",
     "Lists every setting as Name=value, prints the value of one, or stores one\n"
     "(names match without regard to case; flags take 0 or 1). The settings live in\n"
     "$XDG_CONFIG_HOME/Software/Quillon/Torvane.ini. SmtpPassword is shown as\n"
     "******** when set; give its VALUE as - to type it unseen or read it from\n"
     "standard input. RankDailyLimit.ENGINE is the most requests a day (UTC) the\n"
     "rank check sends the engine ENGINE of data/rank (0 or nothing: no limit).",
     "0  listed, printed or stored\n"
     "2  a wrong command line, an unknown name, or a value the program would\n"
     "   refuse (the message names the rule)",
     "settings RequestTimeout 60"},
    define,
}};

} // namespace

} // namespace torvane::app
