#include "app/Command.h"

namespace torvane::app {

std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}

std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

CommandRegistration::CommandRegistration(Command command) {
    commands().push_back(std::move(command));
}

} // namespace torvane::app
