#include <unistd.h>

#include "cli/console.h"

namespace velmora::cli {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // The arguments are the bytes the user typed; a UTF-8 terminal gives UTF-8.
  return {argv, argv + argc};
}

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

bool CanRedrawInPlace(std::FILE* stream) {
  return IsTerminal(stream);
}

Utf8ConsoleScope::Utf8ConsoleScope() = default;
Utf8ConsoleScope::~Utf8ConsoleScope() = default;

}  // namespace velmora::cli
