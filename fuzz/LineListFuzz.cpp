// Feeds arbitrary bytes to the line-list reader and checks what the lists' users rely on: the
// text splitter and the file reader agree with a plain reading of the lines, and a list written
// reads back the same.
#include "site/LineList.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace torvane;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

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
    const std::vector<std::string> lines = splitLines(bytes);
    check(lines == reference(bytes), "the lines differ from the plain reading");

    static const ScratchFile scratch;
    const std::filesystem::path file = scratch.path();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    check(readLineList(file) == lines, "the file reads otherwise than the text splits");

    writeLineList(file, lines);
    check(readLineList(file) == lines, "a list written reads back changed");
    return 0;
}
