// The Windows programs are two files that run on any Windows: every DLL they import is one that
// Windows itself ships, so nothing (the C++ runtime, SQLite, a database client) has to be
// installed beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "support/run_process.h"
#include "windows_programs.h"

namespace velmora::testing {
namespace {

// Windows' own libraries that the programs may import, in capitals.
const std::set<std::string> kWindowsOwn = {
    "ADVAPI32.DLL", "BCRYPT.DLL", "COMCTL32.DLL", "COMDLG32.DLL", "GDI32.DLL", "KERNEL32.DLL",
    "MSVCRT.DLL",   "ODBC32.DLL", "SHELL32.DLL",  "USER32.DLL",   "WINMM.DLL",
};

// The DLLs that `program` names in its import table, as objdump lists them.
std::set<std::string> ImportedDlls(const std::filesystem::path& program) {
  const ProcessResult dump = RunProcess({"x86_64-w64-mingw32-objdump", "-p", program.string()});
  EXPECT_EQ(dump.exit_code, 0) << dump.err;
  std::set<std::string> dlls;
  std::istringstream lines(dump.out);
  constexpr std::string_view kField = "DLL Name: ";
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(kField);
    if (at == std::string::npos) continue;
    std::string name = line.substr(at + kField.size());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    dlls.insert(name);
  }
  return dlls;
}

TEST(WindowsImports, EachProgramNeedsOnlyWindowsOwnLibraries) {
  for (const std::string_view program : {kCliProgram, kWindowProgram}) {
    const std::filesystem::path path = WindowsProgramPath(program);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << MissingProgramMessage(path);
    const std::set<std::string> dlls = ImportedDlls(path);
    EXPECT_TRUE(dlls.contains("KERNEL32.DLL")) << program;  // the table was read
    for (const std::string& dll : dlls)
      EXPECT_TRUE(kWindowsOwn.contains(dll)) << program << " imports " << dll;
  }
}

}  // namespace
}  // namespace velmora::testing
