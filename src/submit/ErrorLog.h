#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// The failure log, error.log: failed and skipped engines, oldest first, CR LF line ends.
// Records are appended only while the file exists; clearing is what creates it.
//
// The path is kept as given and resolved at each write, so the default "error.log" follows the
// process's current directory at that moment.
class ErrorLog {
public:
    static constexpr std::string_view header = "Torvane Error Log...";
    // "=-" 29 times: 58 characters.
    static constexpr std::string_view separator =
        "=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

    explicit ErrorLog(std::filesystem::path file = "error.log");

    const std::filesystem::path& path() const { return file_; }
    bool exists() const;

    // Five lines: separator, "Error   : " message " Site Name: " engine, "URL     : " engine
    // address, "Method  : " method, "Action  : " request address. Nothing when the file is
    // missing. Throws std::runtime_error when the file exists but cannot be written.
    void appendFailure(std::string_view message, std::string_view engine,
                       std::string_view engineAddress, std::string_view method,
                       std::string_view action) const;
    // Two lines: separator, "User Skipped Engine: " engine. Same rules as above.
    void appendSkip(std::string_view engine) const;

    // Creates or empties the file and writes the header line. Throws std::runtime_error when it
    // cannot be written.
    void clear() const;

    // The file's lines in order, without their line ends (empty when the file is missing).
    std::vector<std::string> lines() const;

    static std::string failureRecord(std::string_view message, std::string_view engine,
                                     std::string_view engineAddress, std::string_view method,
                                     std::string_view action);
    static std::string skipRecord(std::string_view engine);

private:
    void appendIfPresent(std::string_view record) const;

    std::filesystem::path file_;
};

} // namespace torvane
