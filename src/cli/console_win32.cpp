#include <windows.h>
// After windows.h, which they need.
#include <io.h>
#include <shellapi.h>

#include <memory>

#include "cli/console.h"
#include "files/wide_text.h"

namespace velmora::cli {
namespace {

struct LocalFreer {
  void operator()(LPWSTR* memory) const { ::LocalFree(memory); }
};

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // Should the wide command line be unavailable, the ANSI arguments still serve every name
  // that the code page can hold.
  const std::vector<std::string> ansi(argv, argv + argc);
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!wide || count != argc) return ansi;
  std::vector<std::string> arguments(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::error_code error;
    if (!Utf8FromWide(wide.get()[i], arguments[static_cast<std::size_t>(i)], error)) return ansi;
  }
  return arguments;
}

bool IsTerminal(std::FILE* stream) {
  return ::_isatty(::_fileno(stream)) != 0;
}

bool CanRedrawInPlace(std::FILE* stream) {
  if (!IsTerminal(stream)) return false;
  const HANDLE console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode)) return false;
  // Left on when the program ends: the console then only understands more than before.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

Utf8ConsoleScope::Utf8ConsoleScope() {
  // No console (output to a file or a pipe): the bytes go out as they are anyway.
  const UINT current = ::GetConsoleOutputCP();
  if (current == 0 || current == CP_UTF8) return;
  if (::SetConsoleOutputCP(CP_UTF8) != 0) previous_ = current;
}

Utf8ConsoleScope::~Utf8ConsoleScope() {
  // The console outlives us: it goes back to the code page it had. Nobody is left to tell of
  // a failure.
  if (previous_ != 0) (void)::SetConsoleOutputCP(previous_);
}

}  // namespace velmora::cli
