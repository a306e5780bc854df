#pragma once

#include "batch/ImportFile.h"
#include "site/LineList.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace torvane {

// Import and AutoRun: files of the `batch` folder become the current site one after another and,
// when they name a profile, saved profiles; "Submit Selected" then queues them for one run.
class SiteImport {
public:
    static constexpr const char* kSavedMessage =
        "Batch Diretcory profiles have been saved as Torvane Profiles.";
    static constexpr const char* kDeletedMessage = "Files Deleted";

    // Where each imported site goes before it is saved: the Site Data tab, or a record.
    using ShowSite = std::function<void(const SiteRecord&)>;

    explicit SiteImport(std::filesystem::path baseDir);

    // `savesite`: reads each named file of the folder in the given order, shows its site, and
    // saves it under its profile name, when it has one, through the profile store's save (the
    // save dialog's OK). So the last file's site is the one left showing. A missing address list
    // reads as empty, as on a fresh install. Returns the files as read, in order.
    std::vector<ImportFile> savesite(const std::vector<std::string>& names,
                                     const ShowSite& show) const;
    // The same for import files anywhere, read where they lie, in the given order.
    std::vector<ImportFile> savefiles(const std::vector<std::filesystem::path>& files,
                                      const ShowSite& show) const;

private:
    std::filesystem::path baseDir_;
};

// A line for each imported file that was no import file at all (not text, or without the
// "Torvane Profile" section), naming it: it was read as a site of defaults and not saved.
std::vector<std::string> importWarnings(const std::vector<ImportFile>& imported);

// A line for each imported file whose category is not in the category list (data/categories.tvx),
// naming the file and the category and saying what the engines will receive for it.
std::vector<std::string> categoryWarnings(const std::vector<ImportFile>& imported,
                                          const LineList& categories);

// "Submit Selected": the addresses that join the sites to submit, in file order, repeats kept.
// Only files that were saved as a profile go in, each decided on its own, since the run submits
// an address without a profile with whatever site is showing, which would be another file's.
// An empty address goes nowhere: it could not be submitted and would stop the run.
std::vector<std::string> addressesToSubmit(const std::vector<ImportFile>& imported);

} // namespace torvane
