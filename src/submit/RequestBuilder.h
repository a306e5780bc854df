#pragma once

#include "indexnow/IndexNowKey.h"
#include "net/SubmissionRequest.h"
#include "run/SubmissionRun.h"
#include "site/SiteRecord.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvane {

// The engine has no definition file; what() is the run's message.
class MissingEngineData : public std::runtime_error {
public:
    explicit MissingEngineData(const std::string& engine)
        : std::runtime_error("Data file for " + engine + " missing."), engine_(engine) {}
    const std::string& engine() const { return engine_; }

private:
    std::string engine_;
};

// The site's full address is empty: the run stops without a message.
class EmptySiteAddress : public std::runtime_error {
public:
    EmptySiteAddress() : std::runtime_error("The site has no address.") {}
};

// Builds the request for one engine from the site and the engine's definition file.
//
// Empty site fields get their placeholders ("None Entered", "None@Entered", "NA", "00000",
// "000-000-0000") written into `site`, and an empty first keyword becomes the full address; the
// run's description line is rebuilt ("No Description Entered" when empty) and its category index
// is updated when the site's category is in the category table (kept otherwise).
//
// Every value that comes from the site is form-encoded; names and values from the definition file
// and the fixed template pieces are sent as stored.
//
// An IndexNow engine (METHOD=INDEXNOW) gets a JSON POST of the site's full address with the key
// and key location of `indexNowKeys`, and leaves the site's fields as they are; a key or address
// it cannot use makes a request with a refusal, which is not sent.
//
// Throws MissingEngineData (what() == "Data file for " + engine + " missing.") when the definition
// is missing, EmptySiteAddress when the full address is empty, std::runtime_error for other errors
// (bad extrafields).
SubmissionRequest buildrequest(const std::filesystem::path& baseDir, const std::string& engine,
                               SiteRecord& site, SubmissionRun& run,
                               const IndexNowKeySettings& indexNowKeys = {});

// The application/x-www-form-urlencoded byte rule: A-Z a-z 0-9 and "*-._" stay, a space becomes
// "+", every other byte becomes "%" and two upper-case hex digits.
std::string formEncode(std::string_view value);

} // namespace torvane
