/*
 * Imports site files in a fixed sequence for each one: read, show, then save if it names a
 * profile. The two import methods differ in where the files come from, the batch folder or any
 * path. The list of files they return feeds the functions below, which derive warnings and the
 * addresses to submit from it without reading the files again.
 */
#include "batch/SiteImport.h"

#include "batch/BatchFolder.h"
#include "engines/CategoryCheck.h"
#include "site/IniFile.h"
#include "site/ProfileStore.h"
#include "util/FileIo.h"

#include <algorithm>

namespace torvane {

SiteImport::SiteImport(std::filesystem::path baseDir) : baseDir_(std::move(baseDir)) {}

std::vector<ImportFile> SiteImport::savesite(const std::vector<std::string>& names,
                                             const ShowSite& show) const {
    const BatchFolder folder(baseDir_);
    const ProfileStore store(baseDir_);
    std::vector<ImportFile> imported;
    imported.reserve(names.size());
    for (const std::string& name : names) {
        ImportFile file = folder.read(name);
        // Shown even when the file is missing or has no profile name, in which case the defaults
        // appear and nothing is saved.
        show(file.site);
        if (!file.profile.empty())
            store.save(file.profile, file.site);
        imported.push_back(std::move(file));
    }
    return imported;
}

std::vector<ImportFile> SiteImport::savefiles(const std::vector<std::filesystem::path>& files,
                                              const ShowSite& show) const {
    const ProfileStore store(baseDir_);
    std::vector<ImportFile> imported;
    imported.reserve(files.size());
    for (const std::filesystem::path& path : files) {
        std::string bytes = readFile(path).value_or("");
        // The check needs the raw bytes, which the next line moves into the INI parser. An
        // unreadable file counts as empty, and empty bytes pass as text.
        const bool text = looksLikeText(bytes);
        ImportFile file = ImportFile::read(IniFile::fromBytes(std::move(bytes)));
        // The path as given, not just the file name, so that warnings can tell files of different
        // folders apart.
        file.name = path.string();
        file.isText = text;
        show(file.site);
        if (!file.profile.empty())
            store.save(file.profile, file.site);
        imported.push_back(std::move(file));
    }
    return imported;
}

std::vector<std::string> importWarnings(const std::vector<ImportFile>& imported) {
    std::vector<std::string> warnings;
    for (const ImportFile& file : imported) {
        // At most one warning per file: binary content is tested first, since a missing section
        // would then say nothing new.
        if (!file.isText)
            warnings.push_back(
                file.name +
                " is not a text file; it was read as a site of defaults and not saved.");
        else if (!file.hasSection)
            warnings.push_back(file.name + " has no [" + ImportFile::kSection +
                               "] section; it was read as a site of defaults and not saved.");
    }
    return warnings;
}

std::vector<std::string> categoryWarnings(const std::vector<ImportFile>& imported,
                                          const LineList& categories) {
    std::vector<std::string> warnings;
    for (const ImportFile& file : imported) {
        const std::string& category = file.site.category;
        // Files without the section are passed over because importWarnings already reports them,
        // and their category is only a default. The comparison is exact, so a category that
        // differs in letter case alone gets a warning.
        if (!file.hasSection ||
            std::find(categories.begin(), categories.end(), category) != categories.end())
            continue;
        warnings.push_back(file.name + ": CATEGORY \"" + category +
                           "\" is not one of data/categories.tvx; " +
                           categoryReceivedText(category) + ".");
    }
    return warnings;
}

std::vector<std::string> addressesToSubmit(const std::vector<ImportFile>& imported) {
    std::vector<std::string> addresses;
    for (const ImportFile& file : imported)
        if (!file.profile.empty() && !file.site.url.empty())
            addresses.push_back(file.site.url);
    return addresses;
}

} // namespace torvane
