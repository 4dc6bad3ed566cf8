#pragma once

#include <cstdio>
#include <optional>

namespace velmora::qt {

// The window's own command line, read before the application (and a display) exists: --help
// and --version print their text to `out` and end the program with the code given back. Every
// other argument is left to Qt (-platform, -style, ...).
[[nodiscard]] std::optional<int> HandleInfoOptions(int argc, char** argv, std::FILE* out);

// Whether --production asks for the production window instead of the main window.
[[nodiscard]] bool WantsProductionWindow(int argc, char** argv);

}  // namespace velmora::qt
