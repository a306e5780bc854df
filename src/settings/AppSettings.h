#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

struct TransferLimits;

// The user's options that survive a restart. Flags are stored as "0" or "1", everything else
// as the text of its box. Defaults are those of a first start.
struct AppSettings {
    std::string goldName = "Torvane";                 // GoldName: name on reports
    std::string goldUrl = "https://torvane.example/"; // GoldURL: URL on reports
    bool proxy = false;                               // Proxy
    std::string proxyServer;                          // ProxyServer
    std::string proxyPort = "80";                     // ProxyPort
    bool autoMail = false;                            // AutoMail
    bool autoHtml = false;                            // AutoHTML
    bool autoText = false;                            // AutoText
    bool pbForward = false;                           // PBForward
    std::string smtpServer;                           // SMTPServer
    std::string emailAddr;                            // EMAILaddr: mail from address
    std::string emailFrom = "Torvane by Quillon";     // EMAILFrom: mail from name
    std::string emailSubject = "Torvane Report";      // EMAILSubject
    bool wavSubmission = false;                       // WAVSubmission
    bool wavSiteRun = false;                          // WAVSiteRun
    bool wavComplete = false;                         // WAVComplete
    bool wavFailure = false;                          // WAVFailure
    std::string submissionWav;                        // SubmissionWAV
    std::string siteRunWav;                           // SiteRunWAV
    std::string completeWav;                          // CompleteWAV
    std::string failureWav;                           // FailureWAV
    // RequestTimeout: the seconds a request may stall before it fails; 0 waits for ever.
    std::string requestTimeout = "120";
    // TransferDeadline: the seconds a download (a sitemap, a data file) may take in all; 0 for
    // none.
    std::string transferDeadline = "600";
    // UpdateTls: "try" (TLS when the update server offers it) or "require" (no logon without).
    std::string updateTls = "try";
    // ParallelRequests: how many requests a submission run keeps in flight at once; 1 sends
    // them one after another.
    std::string parallelRequests = "1";
    std::string indexNowKey;         // IndexNowKey: the site owner's key
    std::string indexNowKeyLocation; // IndexNowKeyLocation: empty for SCHEME://HOST/KEY.txt
    // SmtpSecurity: "none" (plain SMTP, port 25), "starttls" (587) or "tls" (465).
    std::string smtpSecurity = "none";
    std::string smtpUser;     // SmtpUser: the login at the SMTP server; empty for none
    std::string smtpPassword; // SmtpPassword: never shown; the settings file is the user's alone
    // The rank engines defined under data/rank name these in their addresses and headers.
    std::string searxngInstance; // SearXNGInstance: the address of the user's SearXNG instance
    std::string braveSearchKey;  // BraveSearchKey: the Brave Search API subscription token
    std::string serpApiKey;      // SerpApiKey: the SerpApi key
    // RankDailyLimit.ENGINE, one per rank engine of data/rank: the most requests the rank check
    // sends the engine in a day (UTC); empty or 0 for no limit. Keyed by the engine's name as
    // stored; look them up with rankDailyLimitText, which ignores letter case.
    std::map<std::string, std::string> rankDailyLimits;

    bool operator==(const AppSettings&) const = default;
};

// A RequestTimeout text as seconds: a whole number, 0 or more (read as the store reads numbers);
// nothing for any other text.
std::optional<int> requestTimeoutSeconds(std::string_view text);

// The limits every network transfer takes from the settings: RequestTimeout as the stall time,
// TransferDeadline as the deadline (each the default when its text is not a valid number), the
// fixed connect time.
TransferLimits transferLimitsFor(const AppSettings& settings);

// UpdateTls says "require" (in any case); any other text tries TLS only.
bool updateTlsRequired(const AppSettings& settings);
// The most requests a run may keep in flight at once.
inline constexpr int kMaxParallelRequests = 64;
// A ParallelRequests text as a count from 1 to kMaxParallelRequests; nothing for any other text.
std::optional<int> parallelRequestsCount(std::string_view text);
// The count in force: 1 when the stored text is not a valid count.
int parallelRequests(const AppSettings& settings);

// What the value names of the rank engines' daily limits start with: "RankDailyLimit.Brave".
inline constexpr std::string_view kRankDailyLimitPrefix = "RankDailyLimit.";
// A RankDailyLimit text as a count of requests: 0 (no limit) for an empty text; nothing for a
// text that is not a whole number, 0 or more (read as the store reads numbers).
std::optional<int> rankDailyLimitCount(std::string_view text);
// The stored text of an engine's daily limit (the engine's name matched without regard to
// case); empty when none is stored.
std::string rankDailyLimitText(const AppSettings& settings, std::string_view engine);
// Stores an engine's daily limit text, under the name already stored for it when there is one.
void setRankDailyLimit(AppSettings& settings, std::string_view engine, std::string text);

} // namespace torvane
