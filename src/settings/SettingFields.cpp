/*
 * Holds the one table that ties each value name to its AppSettings member, with an optional check
 * of new texts and a mark for secrets. Code that loads, saves, shows or changes settings can walk
 * the table or look up one name, and then read the value through the field without knowing the
 * member's type. The checks reuse the parsers that later interpret the stored texts, so both agree
 * on what is valid.
 */
#include "settings/SettingFields.h"

#include "net/SmtpMessage.h"
#include "settings/SettingsStore.h"
#include "site/IniFile.h"

namespace torvane {

namespace {

bool acceptsSeconds(std::string_view text) {
    return requestTimeoutSeconds(text).has_value();
}

bool acceptsParallel(std::string_view text) {
    return parallelRequestsCount(text).has_value();
}

bool acceptsSmtpSecurity(std::string_view text) {
    return parseSmtpSecurity(text).has_value();
}

// The proxy port as start-up reads it (decimal or 0x hexadecimal), and a port: a value outside
// 0-65535 would only fail later, at the first request through the proxy.
bool acceptsPort(std::string_view text) {
    const std::optional<int> port = parseStoredNumber(text);
    // Both ends are allowed: "0" and "65535" pass, "65536" does not.
    return port && *port >= 0 && *port <= 65535;
}

// Narrower than updateTlsRequired, which reads any text but "require" as try; here a misspelt
// "requird" is refused instead of quietly leaving TLS optional.
bool acceptsTlsChoice(std::string_view text) {
    return equalsNoCase(text, "try") || equalsNoCase(text, "require");
}

} // namespace

std::string SettingField::shownText(const AppSettings& settings) const {
    std::string value = text(settings);
    // An unset secret stays empty, so it can be told from a set one. The mask has a fixed length
    // and does not give away how long the secret is.
    if (secret && !value.empty())
        return "********";
    return value;
}

std::string SettingField::text(const AppSettings& settings) const {
    // get_if gives a pointer to the stored member pointer, hence the second dereference before it
    // is applied to the settings.
    if (const auto* flag = std::get_if<FlagMember>(&member))
        return settings.*(*flag) ? "1" : "0";
    // The variant has just two alternatives, so a field that is not a flag holds a text member.
    return settings.*std::get<TextMember>(member);
}

const std::vector<SettingField>& settingFields() {
    // Built at the first call and kept until the program ends, which keeps the pointers from
    // findSettingField valid. The expected texts are written by hand: "from 1 to 64" has to follow
    // kMaxParallelRequests when that changes.
    static const std::vector<SettingField> fields = {
        {"GoldName", &AppSettings::goldName},
        {"GoldURL", &AppSettings::goldUrl},
        {"Proxy", &AppSettings::proxy},
        {"ProxyServer", &AppSettings::proxyServer},
        {"ProxyPort", &AppSettings::proxyPort, acceptsPort, "a port number from 0 to 65535"},
        {"AutoMail", &AppSettings::autoMail},
        {"AutoHTML", &AppSettings::autoHtml},
        {"AutoText", &AppSettings::autoText},
        {"PBForward", &AppSettings::pbForward},
        {"SMTPServer", &AppSettings::smtpServer},
        {"EMAILaddr", &AppSettings::emailAddr},
        {"EMAILFrom", &AppSettings::emailFrom},
        {"EMAILSubject", &AppSettings::emailSubject},
        {"WAVSubmission", &AppSettings::wavSubmission},
        {"WAVSiteRun", &AppSettings::wavSiteRun},
        {"WAVComplete", &AppSettings::wavComplete},
        {"WAVFailure", &AppSettings::wavFailure},
        {"SubmissionWAV", &AppSettings::submissionWav},
        {"SiteRunWAV", &AppSettings::siteRunWav},
        {"CompleteWAV", &AppSettings::completeWav},
        {"FailureWAV", &AppSettings::failureWav},
        {"RequestTimeout", &AppSettings::requestTimeout, acceptsSeconds,
         "a whole number of seconds, 0 for no limit"},
        {"TransferDeadline", &AppSettings::transferDeadline, acceptsSeconds,
         "a whole number of seconds, 0 for no limit"},
        {"UpdateTls", &AppSettings::updateTls, acceptsTlsChoice, "try or require"},
        {"ParallelRequests", &AppSettings::parallelRequests, acceptsParallel,
         "a whole number from 1 to 64"},
        {"IndexNowKey", &AppSettings::indexNowKey},
        {"IndexNowKeyLocation", &AppSettings::indexNowKeyLocation},
        {"SmtpSecurity", &AppSettings::smtpSecurity, acceptsSmtpSecurity, "none, starttls or tls"},
        {"SmtpUser", &AppSettings::smtpUser},
        {"SmtpPassword", &AppSettings::smtpPassword, nullptr, {}, true},
        {"SearXNGInstance", &AppSettings::searxngInstance},
        {"BraveSearchKey", &AppSettings::braveSearchKey, nullptr, {}, true},
        {"SerpApiKey", &AppSettings::serpApiKey, nullptr, {}, true},
    };
    return fields;
}

const SettingField* findSettingField(std::string_view name) {
    for (const SettingField& field : settingFields())
        if (equalsNoCase(field.name, name))
            return &field;
    return nullptr;
}

} // namespace torvane
