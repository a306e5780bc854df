#include "app/Command.h"

namespace torvane::app {

std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}

CommandRegistration::CommandRegistration(Command command) {
    commands().push_back(std::move(command));
}

} // namespace torvane::app
