/*
 * Quotes one word so that sh reads back exactly that word: plain words pass unchanged, an empty
 * one becomes '' and it's comes out as 'it'\''s'.
 */
#include "app/ShellWord.h"

#include <algorithm>
#include <string_view>

namespace torvane::app {

std::string shellWord(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./,:=+@").find(c) != std::string_view::npos;
    });
    if (plain)
        return word;
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace torvane::app
