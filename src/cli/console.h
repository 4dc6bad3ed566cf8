#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace velmora::cli {

// What differs between the consoles of the platforms; one implementation each.

// The command line's arguments as UTF-8 text, the program's name first. Windows hands main()
// its arguments in the ANSI code page, which cannot hold every file name, so there they are
// taken from the wide-character command line.
[[nodiscard]] std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Whether `stream` goes to a terminal: only there does the progress bar redraw in place.
[[nodiscard]] bool IsTerminal(std::FILE* stream);

// Whether lines written to `stream` can be redrawn in place with terminal escape sequences: a
// terminal on Linux; a Windows console once its escape processing is switched on here.
[[nodiscard]] bool CanRedrawInPlace(std::FILE* stream);

// While it lives, the console shows what the program writes as UTF-8 (file names with any
// characters). A terminal on Linux already does; a Windows console is switched to UTF-8 and
// back.
class Utf8ConsoleScope {
 public:
  Utf8ConsoleScope();
  ~Utf8ConsoleScope();
  Utf8ConsoleScope(const Utf8ConsoleScope&) = delete;
  Utf8ConsoleScope& operator=(const Utf8ConsoleScope&) = delete;

 private:
  unsigned previous_ = 0;  // the code page to restore; 0 when nothing was changed
};

}  // namespace velmora::cli
