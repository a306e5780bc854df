/*
 * Keeps the failure log as plain text. The static record functions only build text; both append
 * calls pass it through appendIfPresent(), which drops it while the file is missing, so clear()
 * has to run once before anything is logged. lines() reads back what the others wrote. No file
 * stays open between calls, and the path is the only state.
 */
#include "submit/ErrorLog.h"

#include "util/FileIo.h"

#include <system_error>

namespace torvane {

namespace {

constexpr std::string_view crlf = "\r\n";

} // namespace

ErrorLog::ErrorLog(std::filesystem::path file) : file_(std::move(file)) {}

bool ErrorLog::exists() const {
    // The error_code overload does not throw: a path that cannot be examined counts as missing,
    // and its records are dropped.
    std::error_code ignored;
    return std::filesystem::exists(file_, ignored);
}

std::string ErrorLog::failureRecord(std::string_view message, std::string_view engine,
                                    std::string_view engineAddress, std::string_view method,
                                    std::string_view action) {
    std::string record;
    record.append(separator).append(crlf);
    record.append("Error   : ").append(message).append(" Site Name: ").append(engine).append(crlf);
    record.append("URL     : ").append(engineAddress).append(crlf);
    record.append("Method  : ").append(method).append(crlf);
    record.append("Action  : ").append(action).append(crlf);
    return record;
}

std::string ErrorLog::skipRecord(std::string_view engine) {
    std::string record;
    record.append(separator).append(crlf);
    record.append("User Skipped Engine: ").append(engine).append(crlf);
    return record;
}

void ErrorLog::appendFailure(std::string_view message, std::string_view engine,
                             std::string_view engineAddress, std::string_view method,
                             std::string_view action) const {
    appendIfPresent(failureRecord(message, engine, engineAddress, method, action));
}

void ErrorLog::appendSkip(std::string_view engine) const {
    appendIfPresent(skipRecord(engine));
}

// Only clearing creates the log: a user who never cleared it gets none.
void ErrorLog::appendIfPresent(std::string_view record) const {
    if (exists())
        appendToFile(file_, record);
}

void ErrorLog::clear() const {
    // The whole content is replaced in one write, so earlier records go and the header becomes the
    // first line.
    std::string bytes(header);
    bytes.append(crlf);
    writeFileAtomic(file_, bytes);
}

std::vector<std::string> ErrorLog::lines() const {
    std::vector<std::string> result;
    // A file that cannot be read gives no lines rather than an error.
    const std::string bytes = readFile(file_).value_or("");
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // The next start is fixed before end is moved back over a CR. For "a\r\nb", end is 2 and
        // next is 3, giving "a"; the second pass finds no LF and takes "b" up to the end. A final
        // line end adds no empty line.
        const size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        // The test against start keeps an empty line from looking at the byte before it, which
        // belongs to the previous line or lies before the buffer.
        if (end > start && bytes[end - 1] == '\r')
            --end;
        result.emplace_back(bytes, start, end - start);
        start = next;
    }
    return result;
}

} // namespace torvane
