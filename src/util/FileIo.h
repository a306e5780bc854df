#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// Whole-file reads and writes. Text is bytes: nothing is converted on the way in or out.

// The file's bytes, or nothing when it does not exist, cannot be opened or is not a regular file.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Who may read a file that is written: the usual (the old file's permissions, or 0666 less the
// umask for a new one), or its owner alone (0600, whatever it had: a file holding a password).
enum class FileAccess { Usual, OwnerOnly };

// Replaces the file whole: the bytes go to a temporary file in the same folder, which is synced
// to the disk and then renamed over the old one, so a crash or a power cut leaves either the old
// file or the new one, never half. A failure leaves no temporary behind, and temporaries of the
// same file left by a process that was killed are removed. Throws std::runtime_error naming the
// file when it cannot be written.
void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     FileAccess access = FileAccess::Usual);
// The same for a file given in pieces, written one after another as they are, so that a large
// file need not first be copied into one string.
void writeFileAtomic(const std::filesystem::path& path, const std::vector<std::string_view>& pieces,
                     FileAccess access = FileAccess::Usual);

// Writes a file the user named (a report, the entry page, a key file, a command's --out), as the
// user expects of any program: a symbolic link keeps being the link, and its target gets the
// bytes; a file in a folder that takes no new file (so no temporary) but that is writable
// itself is written in place. Otherwise as writeFileAtomic. Throws std::runtime_error naming
// the file when it cannot be written.
void writeChosenFile(const std::filesystem::path& path, std::string_view bytes);

// Appends bytes to a file (created when missing) as one record: whole, or when it cannot be
// written whole, not at all. Throws std::runtime_error when it cannot be written.
void appendToFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace torvane
