// torvane site: the saved sites (the profile store) and the current site, as the Site Data tab's
// save and load dialogs keep them.

#include "app/BaseDirectory.h"
#include "app/Command.h"
#include "app/JsonOutput.h"
#include "app/ProfileOption.h"
#include "app/ShellWord.h"
#include "app/TerminalOutput.h"
#include "batch/ImportFile.h"
#include "engines/CategoryCheck.h"
#include "engines/EngineCatalogue.h"
#include "site/IniFile.h"
#include "site/ProfileStore.h"
#include "site/SiteFields.h"
#include "util/AsciiCase.h"
#include "util/FileIo.h"
#include "util/NearestNames.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace torvane::app {

namespace {

// The window's own refusal of a site without an address.
constexpr const char* kNoAddress = "You must at least have a web site entered to save.";

// Suggests up to three field names close to a mistyped one, for the message about an unknown
// field.
std::string fieldHint(const std::string& name) {
    return nearestHint(nearestNames(name, siteFieldNames(), 3));
}

// A record in the form the window holds after loading it: the description a memo again, so that
// saving it writes the profile's line as it was.
SiteRecord editable(const SiteRecord& loaded) {
    SiteRecord record = loaded;
    record.desc = descriptionMemo(loaded.desc);
    return record;
}

// Sets one field from the command line, checking what the window and the engines would not take;
// the exit code: 0 when the value went in, else the error was printed.
int setField(const CLI::App& command, SiteRecord& record, const std::string& key,
             const std::string& value) {
    const SiteField* field = findSiteField(key);
    if (!field) {
        // The names are written out here, so a field added to the site's fields has to be added to
        // this message as well.
        usageError(command, "no field named '" + key + "'" + fieldHint(key) + "; the fields are " +
                                "FORWARD, URL, TITLE, DESC, CATEGORY, KEY1 to KEY18, NAME, " +
                                "COMPANY, CITY, COUNTRY, EMAIL, ADDRESS, STATE, ZIP, PHONE, FAX.");
        return kExitUsage;
    }
    // The field's own check comes before the category lookup, so the category file is read only
    // for a value the profile can hold.
    if (const auto problem = siteFieldProblem(*field, value))
        return usageError(command, *problem + ".");
    std::string stored = value;
    // CATEGORY alone is checked against a list on disk. A list that cannot be read ends with the
    // failed exit code, as the command line is not at fault; an unknown category is a usage error.
    if (field->name == "CATEGORY") {
        const std::optional<LineList> categories = EngineCatalogue::readCategories(baseDirectory());
        if (!categories) {
            if (!dataMissing())
                std::cerr << EngineCatalogue::kCategoriesMissing << "\n";
            return kExitFailed;
        }
        const CategoryMatch match = matchCategory(*categories, value);
        if (!match.entry) {
            // When no category is near the value, the message names the file to look in instead.
            const std::string hint = nearestHint(match.nearest, "; ");
            return usageError(
                command,
                "'" + value + "' is not a category of data/categories.tvx" +
                    (hint.empty()
                         ? "; the categories are its lines, " +
                               (baseDirectory() / EngineCatalogue::kCategoriesFile).string()
                         : hint) +
                    ".");
        }
        // The entry is stored in the list's spelling, not as typed: if the list has the line
        // Shopping, the value shopping goes in as Shopping.
        stored = *match.entry;
    }
    // in(record) refers to the record's own member, so this line changes the record. It stands
    // after every check, and a refused value therefore leaves the record as it was.
    field->in(record) = stored;
    // The first two fields, FORWARD and URL, are the halves of the address. The whole address in
    // url is made from them and would otherwise stay the old one.
    if (field->position < 2)
        record.updateUrl();
    return kExitOk;
}

// A name for a new profile: usable, and not one already saved (letter case ignored, as the
// profile file's sections are found).
// The exit code: 0 when the name is free.
int freeName(const CLI::App& command, const std::string& name, const std::string& other = "") {
    if (const auto problem = ProfileStore::nameProblem(name))
        return usageError(command, *problem + ".");
    // other is the name a rename starts from. Renaming Example to EXAMPLE finds Example itself,
    // which is no clash and passes; without other, every saved match is refused.
    if (const auto saved = ProfileStore(baseDirectory()).findProfile(name);
        saved && !equalsNoCase(*saved, other)) {
        std::cerr << "torvane site: there is already a profile named '" << *saved
                  << "'; torvane site set changes it.\n";
        return kExitFailed;
    }
    return kExitOk;
}

// A field's key in a JSON document: the key name in lower camelCase ("key1", "forward").
std::string jsonKey(const SiteField& field) {
    return foldCase(field.name);
}

Json jsonFields(const SiteRecord& record) {
    Json fields = Json::object();
    // Every field goes in, empty ones too, so a reader finds the same keys for each site.
    for (const SiteField& field : siteFields())
        fields[jsonKey(field)] = jsonText(field.in(record));
    return fields;
}

int listCommand(bool json) {
    // The names and their order come from the store's name list, the addresses from the profile
    // file, where each name is a section.
    const ProfileStore store(baseDirectory());
    const LineList names = store.names();
    // This branch comes before the check for an empty list: without saved sites the JSON form
    // prints an empty array, while the text form puts a note on standard error and leaves standard
    // output empty.
    if (json) {
        const IniFile profiles(store.file(ProfileStore::kProfilesFile));
        Json list = Json::array();
        for (const std::string_view name : names)
            list.push_back(
                {{"name", jsonText(name)},
                 {"webPage", jsonText(readSiteKeys(profiles, std::string(name), false).url)}});
        printJson(list);
        return kExitOk;
    }
    if (names.empty()) {
        std::cerr << "No saved sites; torvane site new NAME --url URL saves one.\n";
        return kExitOk;
    }
    const IniFile profiles(store.file(ProfileStore::kProfilesFile));
    // Each name is padded to the longest one plus two blanks, so that the addresses line up:
    // beside Example, with 7 characters, Shop gets 7 - 4 + 2 = 5 blanks.
    size_t width = 0;
    for (const std::string_view name : names)
        width = std::max(width, name.size());
    for (const std::string_view name : names) {
        const std::string section(name);
        // The address is joined here from its two keys; a key the section lacks adds nothing.
        std::cout << name << std::string(width - name.size() + 2, ' ')
                  << profiles.readString(section, "FORWARD", "") +
                         profiles.readString(section, "URL", "")
                  << "\n";
    }
    return kExitOk;
}

int showCommand(const CLI::App& command, const std::optional<std::string>& given, bool json) {
    const ProfileStore store(baseDirectory());
    SiteRecord record;
    std::optional<std::string> name;
    std::optional<std::string> lastRun;
    // Only a saved site sets name and, where the profile has one, lastRun. For the current site
    // both stay unset, and the text output leaves their lines out.
    if (given) {
        name = savedProfile(command, *given);
        if (!name)
            return kExitUsage;
        LoadedProfile loaded = store.readprofile(*name);
        record = std::move(loaded.record);
        lastRun = std::move(loaded.lastRunText);
    } else {
        record = store.readLastSite();
    }
    if (json) {
        // profile and lastRun are in the document even when unset, with an empty Json value, so
        // its keys are the same for a saved site and the current one.
        printJson({{"profile", name ? jsonText(*name) : Json()},
                   {"webPage", jsonText(record.url)},
                   {"fields", jsonFields(record)},
                   {"lastRun", lastRun ? jsonText(*lastRun) : Json()}});
        return kExitOk;
    }
    if (name)
        std::cout << "PROFILE   " << *name << "\n";
    // Values start after 10 characters: CATEGORY, with 8, gets 2 blanks and KEY1 gets 6. The
    // difference is unsigned, so a field name must not be longer than 10 characters. The PROFILE
    // and LASTRUN labels are padded by hand to the same width.
    for (const SiteField& field : siteFields())
        std::cout << field.name << std::string(10 - field.name.size(), ' ') << field.in(record)
                  << "\n";
    if (lastRun)
        std::cout << "LASTRUN   " << *lastRun << "\n";
    return kExitOk;
}

// The optional members tell an option not given, whose default stays in the record, from one given
// as an empty text.
struct NewOptions {
    std::string name;
    std::string url;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> category;
    std::vector<std::string> keywords;
    std::vector<std::string> fields; // KEY=VALUE
};

int newCommand(const CLI::App& command, const NewOptions& options) {
    if (const int refused = freeName(command, options.name))
        return refused;
    // What the window has not been told takes the defaults a profile reads for a missing key,
    // as a site imported from a file does.
    SiteRecord record = readSiteKeys(IniFile(), ImportFile::kSection, true);
    // The values are gathered first and then go through setField one by one, so the named options
    // and --field meet the same checks. A later value for the same key wins: --field TITLE=B beats
    // --title A.
    std::vector<std::pair<std::string, std::string>> values;
    values.emplace_back("FORWARD", "");
    values.emplace_back("URL", "");
    // setSiteAddress splits the address into url1 and url2. Both halves go into the list's first
    // two places, so that setField checks them like values typed for FORWARD and URL.
    setSiteAddress(record, options.url);
    values[0].second = record.url1;
    values[1].second = record.url2;
    if (options.title)
        values.emplace_back("TITLE", *options.title);
    if (options.description)
        values.emplace_back("DESC", *options.description);
    if (options.category)
        values.emplace_back("CATEGORY", *options.category);
    // Each keyword takes a numbered field of its own, and there is no KEY19 for a nineteenth.
    if (options.keywords.size() > SiteRecord::kKeywordCount)
        return usageError(command, "a site takes at most 18 keywords.");
    // The fields count from 1 and i from 0: the first keyword given goes into KEY1, the second
    // into KEY2.
    for (size_t i = 0; i < options.keywords.size(); ++i)
        values.emplace_back("KEY" + std::to_string(i + 1), options.keywords[i]);
    for (const std::string& field : options.fields) {
        const size_t equals = field.find('=');
        if (equals == std::string::npos)
            return usageError(command, "--field takes KEY=VALUE, not '" + field + "'.");
        values.emplace_back(field.substr(0, equals), field.substr(equals + 1));
    }
    // The first refused value ends the command. Nothing has been saved by then, so the site files
    // stay as they were.
    for (const auto& [key, value] : values)
        if (const int refused = setField(command, record, key, value))
            return refused;
    // This check has to follow all the values, because --field URL= can empty an address that
    // --url had filled.
    if (record.url2.empty())
        return usageError(command, kNoAddress);
    ProfileStore(baseDirectory()).save(options.name, record);
    std::cout << "Saved " << options.name << ": " << record.url << "\n";
    return kExitOk;
}

int setCommand(const CLI::App& command, const std::string& given, const std::string& key,
               const std::vector<std::string>& words) {
    const std::optional<std::string> name = savedProfile(command, given);
    if (!name)
        return kExitUsage;
    // The words are joined with one blank each, so a title of several words needs no quotes:
    // Example Shoes and Boots arrives as four words and is stored as one text. Several blanks in a
    // row survive only inside a quoted word.
    std::string value;
    for (const std::string& word : words)
        value += (value.empty() ? "" : " ") + word;
    const ProfileStore store(baseDirectory());
    // before keeps the record as it was loaded, because the current site is compared with it after
    // the save. The new value goes into the copy that editable makes.
    const SiteRecord before = store.readprofile(*name).record;
    SiteRecord record = editable(before);
    if (const int refused = setField(command, record, key, value))
        return refused;
    // Setting URL to nothing passes through to here and is refused before the save, so the saved
    // site keeps its address.
    if (record.url2.empty())
        return usageError(command, kNoAddress);
    store.save(*name, record);
    // The current site that is this saved site, as site use made it, changes with it: the
    // commands that work on the current site would otherwise go on with the old value.
    if (store.readLastSite() == before) {
        // record is in the editable form here, the same form in which useCommand writes the
        // current site.
        store.writeLastSite(record);
        std::cout << "Saved " << *name << ", the current site\n";
    } else {
        std::cout << "Saved " << *name << "\n";
    }
    return kExitOk;
}

int useCommand(const CLI::App& command, const std::string& given) {
    const std::optional<std::string> name = savedProfile(command, given);
    if (!name)
        return kExitUsage;
    const ProfileStore store(baseDirectory());
    const SiteRecord record = store.readprofile(*name).record;
    // The site is written in its editable form, as setCommand does it. setCommand recognises the
    // current site by reading it back and comparing it with the loaded profile, so the two
    // commands must go on writing it alike.
    store.writeLastSite(editable(record));
    std::cout << "The current site is " << *name << ": " << record.url << "\n";
    return kExitOk;
}

int renameCommand(const CLI::App& command, const std::string& given, const std::string& newName) {
    const std::optional<std::string> name = savedProfile(command, given);
    if (!name)
        return kExitUsage;
    // The saved name goes along as the one name that is no clash, which allows a rename that
    // changes only letter case.
    if (const int refused = freeName(command, newName, *name))
        return refused;
    ProfileStore(baseDirectory()).rename(*name, newName);
    return kExitOk;
}

int deleteCommand(const CLI::App& command, const std::string& given) {
    const std::optional<std::string> name = savedProfile(command, given);
    if (!name)
        return kExitUsage;
    const ProfileStore store(baseDirectory());
    // The address is read before the remove, as the record is gone afterwards.
    const std::string address = store.readprofile(*name).record.url;
    store.remove(*name, *name);
    std::cout << "Deleted " << *name << "\n";
    // The delete takes the address out of the address list and the index, as the window's does,
    // even when another profile has it: a run then no longer finds that one by its address.
    const IniFile profiles(store.file(ProfileStore::kProfilesFile));
    // The profile file was opened after the remove, so the deleted site is not among its sections.
    // Each other site at the same address gets a ready command that saves it again; it gives url2
    // alone, since that is what the URL field holds. An empty address is passed over, because
    // every site without one would match it.
    for (const std::string& other : profiles.sectionNames())
        if (!address.empty() && readSiteKeys(profiles, other, false).url == address)
            std::cerr << "torvane site: " << other << " has the address " << address
                      << " too; a run finds it by the address again once it is saved: torvane "
                         "site set "
                      << shellWord(other) << " URL "
                      << shellWord(readSiteKeys(profiles, other, false).url2) << "\n";
    return kExitOk;
}

int exportCommand(const CLI::App& command, const std::string& given,
                  const std::optional<std::string>& out) {
    const std::optional<std::string> name = savedProfile(command, given);
    if (!name)
        return kExitUsage;
    // The description goes out in the memo form that editable restores, not as the single line a
    // loaded profile holds.
    const std::string text =
        importFileText(*name, editable(ProfileStore(baseDirectory()).readprofile(*name).record));
    if (out) {
        writeChosenFile(*out, text);
        // The note goes to standard error, so standard output stays empty when the text went to a
        // file.
        std::cerr << "Wrote " << shownPath(*out) << "\n";
        return kExitOk;
    }
    if (::isatty(STDOUT_FILENO)) {
        // On a terminal the lines are for reading: no carriage returns, control bytes escaped.
        std::string shown = text;
        std::erase(shown, '\r');
        std::cout << shown;
        return kExitOk;
    }
    // Redirected, the file goes out byte for byte, past the terminal's filter.
    std::cout.flush();
    // std::cout was flushed just before, so that nothing it still held can come out after the raw
    // bytes.
    std::streambuf* raw = unfilteredStandardOutput();
    // sputn returns how many characters it took, and pubsync gives 0 when the buffer went out. A
    // short count or a failed sync throws, so that a file cut off by a full disk does not end with
    // exit code 0.
    if (raw->sputn(text.data(), static_cast<std::streamsize>(text.size())) !=
            static_cast<std::streamsize>(text.size()) ||
        raw->pubsync() != 0)
        throw std::runtime_error("torvane site export: the file could not be written.");
    return kExitOk;
}

// Each subcommand's help is its own; its options follow the name.
void defineList(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site,
        {"list", "Lists the saved sites with their addresses", "site list [--json]",
         "Lists the saved sites (the name list, sites/tvxplist.tvx, in the order they\n"
         "were first saved), one a line: the name, then the address.",
         "0  listed (none saved: a note on standard error)\n2  a wrong command line", "site list"});
    // The flag lives on the heap because the parser writes it after defineList has returned, when
    // a local variable would be gone. The callback's copy of the pointer keeps it alive until the
    // command runs; the other subcommands hold their options in the same way.
    auto json = std::make_shared<bool>(false);
    command.add_flag("--json", *json,
                     "One JSON array of {name, webPage} on standard\n"
                     "output");
    runs(command, [json] { return listCommand(*json); });
}

void defineShow(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site, {"show", "Shows every field of a saved site or the current one",
               "site show [NAME] [--json]",
               "Shows every field of the saved site NAME, one a line under its key name, and\n"
               "its last submission; without NAME, the current site (sites/last.tvx, the\n"
               "site the window shows at start). A field the profile lacks shows the default\n"
               "the window loads for it.",
               "0  shown\n2  a wrong command line, or no saved site of that name", "site show"});
    // name stays unset when no NAME is given, which showCommand takes as the request for the
    // current site.
    struct ShowOptions {
        std::optional<std::string> name;
        bool json = false;
    };
    auto options = std::make_shared<ShowOptions>();
    command.add_option("NAME", options->name, "The saved site; default: the current site");
    command.add_flag("--json", options->json,
                     "One JSON object on standard output: profile,\n"
                     "webPage, fields, lastRun");
    runs(command,
         [&command, options] { return showCommand(command, options->name, options->json); });
}

void defineNew(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site, {"new", "Saves a new site under a name",
               "site new NAME --url URL [--title T] [--description D]\n"
               "         [--category C] [--keyword K]... [--field KEY=VALUE]...",
               "Saves a new site as the profile NAME, as the window's Save Current Site does:\n"
               "into sites/tvxprofiles.tvx, the address index and the name and address lists.\n"
               "A field not given takes the default a profile reads for it (\"None Entered\",\n"
               "category Miscellaneous, ...). The category must be one of data/categories.tvx\n"
               "(letter case ignored). It does not change the current site: torvane site use.",
               "0  saved\n"
               "1  a site of that name is saved already, or the files cannot be written\n"
               "2  a wrong command line, an unknown field or category, or a value the\n"
               "   profile cannot hold (the message says which)",
               "site new Example --url https://www.example.com/ --keyword shoes"});
    auto options = std::make_shared<NewOptions>();
    command.add_option("NAME", options->name, "The name to save it under")->required();
    command
        .add_option("--url", options->url,
                    "Its web page address; without a scheme it\n"
                    "takes http://")
        ->type_name("URL")
        ->required();
    command.add_option("--title", options->title, "Its title")->type_name("T");
    command.add_option("--description", options->description, "Its description")->type_name("D");
    command
        .add_option("--category", options->category,
                    "One of data/categories.tvx; default:\n"
                    "Miscellaneous")
        ->type_name("C");
    // Each --keyword takes exactly one word. An option that fills a vector would otherwise go on
    // taking the words after it, and in site new --keyword shoes Example the name would end up
    // among the keywords. --field below needs the same.
    command.add_option("--keyword", options->keywords, "A keyword or phrase (up to 18, in order)")
        ->type_name("K")
        ->allow_extra_args(false);
    command
        .add_option("--field", options->fields,
                    "Any field by its key name (site show lists\n"
                    "them; letter case ignored)")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    // command can be captured by reference because the App belongs to its parent and outlives this
    // function; options is captured by value, which copies the shared pointer and not the options.
    runs(command, [&command, options] { return newCommand(command, *options); });
}

void defineSet(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site, {"set", "Changes one field of a saved site", "site set NAME FIELD VALUE...",
               "Changes the field FIELD (a key name as site show lists them, letter case\n"
               "ignored) of the saved site NAME to VALUE (several words are joined by blanks)\n"
               "and saves the site again as the window's save does; when it is the current\n"
               "site, that changes too. A changed address joins the address list; the old one\n"
               "stays there, as in the window.",
               "0  saved\n"
               "1  the files cannot be written\n"
               "2  a wrong command line, no saved site of that name, an unknown field or\n"
               "   category, or a value the profile cannot hold",
               "site set Example title Example Shoes and Boots"});
    struct SetOptions {
        std::string name;
        std::string field;
        std::vector<std::string> value;
    };
    auto options = std::make_shared<SetOptions>();
    command.add_option("NAME", options->name, "The saved site")->required();
    command.add_option("FIELD", options->field, "The field's key name")->required();
    // VALUE fills a vector and so takes all the words that are left, which is why it has to be the
    // last positional.
    command.add_option("VALUE", options->value, "Its new value")->required();
    runs(command, [&command, options] {
        return setCommand(command, options->name, options->field, options->value);
    });
}

void defineUse(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site, {"use", "Makes a saved site the current site", "site use NAME",
               "Makes the saved site NAME the current site (sites/last.tvx), as loading it in\n"
               "the window and closing it do: submit, page, rank and request then work on it.",
               "0  done\n1  the file cannot be written\n"
               "2  a wrong command line, or no saved site of that name",
               "site use Example"});
    auto name = std::make_shared<std::string>();
    command.add_option("NAME", *name, "The saved site")->required();
    runs(command, [&command, name] { return useCommand(command, *name); });
}

void defineRename(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site, {"rename", "Renames a saved site", "site rename OLD NEW",
               "Saves the site OLD under the name NEW, with its last submission, in OLD's\n"
               "place in the name list; the address index follows; then OLD is removed.",
               "0  renamed\n1  NEW is saved already, or the files cannot be written\n"
               "2  a wrong command line, or no saved site named OLD",
               "site rename Example Shop"});
    struct Names {
        std::string old;
        std::string renamed;
    };
    auto names = std::make_shared<Names>();
    command.add_option("OLD", names->old, "The saved site")->required();
    command.add_option("NEW", names->renamed, "Its new name")->required();
    runs(command, [&command, names] { return renameCommand(command, names->old, names->renamed); });
}

void defineDelete(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site, {"delete", "Deletes a saved site", "site delete NAME",
               "Deletes the saved site NAME as the load dialog's Delete does: its record, its\n"
               "name, its address and the address's index entry. The current site stays.",
               "0  deleted\n1  the files cannot be written\n"
               "2  a wrong command line, or no saved site of that name",
               "site delete Example"});
    auto name = std::make_shared<std::string>();
    command.add_option("NAME", *name, "The saved site")->required();
    runs(command, [&command, name] { return deleteCommand(command, *name); });
}

void defineExport(CLI::App& site) {
    CLI::App& command = addSubcommand(
        site, {"export", "Writes a saved site as an import file", "site export NAME [--out FILE]",
               "Writes the saved site NAME as an import file (section [Torvane Profile] with\n"
               "PROFILE and every field), to standard output or FILE: torvane import FILE\n"
               "saves the same site again, here or in another base directory.",
               "0  written\n1  FILE cannot be written\n"
               "2  a wrong command line, or no saved site of that name",
               "site export Example --out example.ini"});
    // Without --out the member out stays unset, and exportCommand then writes to standard output.
    struct ExportOptions {
        std::string name;
        std::optional<std::string> out;
    };
    auto options = std::make_shared<ExportOptions>();
    command.add_option("NAME", options->name, "The saved site")->required();
    keptAsTyped(
        command.add_option("--out", options->out, "The file to write; default: standard output")
            ->type_name("FILE"));
    runs(command,
         [&command, options] { return exportCommand(command, options->name, options->out); });
}

void define(CLI::App& command) {
    defineList(command);
    defineShow(command);
    defineNew(command);
    defineSet(command);
    defineUse(command);
    defineRename(command);
    defineDelete(command);
    defineExport(command);
    // The bare command has no work of its own, so it ends as a usage error that names the
    // subcommands. The list is typed by hand: a new subcommand needs its word here as well as its
    // define call above.
    runs(command, [&command] {
        return usageError(command, "say list, show, new, set, use, rename, delete or export.");
    });
}

// Built during static initialisation, this object hands define to the program; nothing else refers
// to it. The unnamed namespace keeps both names local, so other command files can use the same
// ones.
const CommandRegistration registration{{
    {"site", "Saved sites: list, show, new, set, use, rename, delete",
     "site list [--json]\n"
     "site show [NAME] [--json]\n"
     "site new NAME --url URL [--title T] [--description D]\n"
     "         [--category C] [--keyword K]... [--field KEY=VALUE]...\n"
     "site set NAME FIELD VALUE...\n"
     "site use NAME\n"
     "site rename OLD NEW\n"
     "site delete NAME\n"
     "site export NAME [--out FILE]",
     "The saved sites (profiles) and the current site, kept in the files of the\n"
     "window's save and load dialogs under sites/. torvane help site SUBCOMMAND tells\n"
     "more of each.",
     "0  done\n1  failed (see each subcommand)\n2  a wrong command line, or no saved site of\n"
     "   that name",
     "site new Example --url https://www.example.com/"},
    define,
}};

} // namespace

} // namespace torvane::app
