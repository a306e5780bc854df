#pragma once

#include <string>

namespace torvane {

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
    std::string indexNowKey;                          // IndexNowKey: the site owner's key
    std::string indexNowKeyLocation; // IndexNowKeyLocation: empty for SCHEME://HOST/KEY.txt

    bool operator==(const AppSettings&) const = default;
};

} // namespace torvane
