// Feeds arbitrary bytes to the line-list reader and checks what the lists' users rely on: the
// text splitter and the file reader agree with a plain reading of the lines, a list written
// reads back the same, and entries appended or erased are the entries read back.
#include "FuzzCheck.h"
#include "site/LineList.h"
#include "util/FileIo.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace torvane;
using torvane::fuzz::check;

namespace {

// The rule read the plain way: CR LF and a lone CR become LF, the text is cut at each LF, and a
// final line end does not start one more line.
std::vector<std::string> reference(std::string text) {
    std::string unified;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            unified += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            unified += text[i];
        }
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < unified.size()) {
        const size_t end = unified.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(unified.substr(start));
            break;
        }
        lines.push_back(unified.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One file for every input, in memory where the system offers it (writes are synced to disk),
// removed with its folder at the end.
class ScratchFile {
public:
    ScratchFile() {
        const std::filesystem::path shm = "/dev/shm";
        folder_ =
            (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
            ("torvane-lines-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path path() const { return folder_ / "list.tvx"; }

private:
    std::filesystem::path folder_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = reference(bytes);
    LineList lines = splitLines(bytes);
    check(lines == expected, "the lines differ from the plain reading");

    static const ScratchFile scratch;
    const std::filesystem::path file = scratch.path();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    check(readLineList(file) == lines, "the file reads otherwise than the text splits");

    writeLineList(file, lines);
    check(readLineList(file) == lines, "a list written reads back changed");

    // Edited as the profile and batch lists are: the first entry goes, one comes at the end (an
    // entry of the text's own bytes, line breaks and all, as a window could hand one over).
    std::vector<std::string> edited = expected;
    if (!edited.empty()) {
        edited.erase(edited.begin());
        lines.erase(0);
    }
    const std::string entry = bytes.substr(0, bytes.size() % 7);
    edited.push_back(entry);
    lines.append(entry);
    check(lines == edited, "an edited list differs from the edited entries");
    writeLineList(file, lines);
    const std::optional<std::string> written = readFile(file);
    std::string joined;
    for (const std::string& line : edited)
        joined.append(line).append("\r\n");
    check(written == joined, "an edited list is written otherwise than entry and CR LF");
    return 0;
}
