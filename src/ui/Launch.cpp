#include "ui/Launch.h"

#include <iostream>

namespace torvane::ui {

int launch(int, char**) {
    std::cerr << "torvane: the window is not built yet; see torvane --help for the commands.\n";
    return 2;
}

} // namespace torvane::ui
