// A station's process and machine as Windows names them: a process token is "windows/PID/
// CREATED" and names its process while it runs, and no other; the machine is its MachineGuid.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "production/store/machine_identity.h"
#include "production/store/process_token.h"
#include "production/windows_child_process.h"

namespace velmora {
namespace {

using testing::ChildProcess;

constexpr DWORD kEndWithinMs = 60'000;
// What a child of this program is given to run: none of its cases.
constexpr wchar_t kNoCase[] = L"--gtest_filter=-*";

std::uint64_t ThisProcessCreated() {
  FILETIME created{}, exited{}, kernel{}, user{};
  EXPECT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
      << GetLastError();
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::string Pid() {
  return std::to_string(GetCurrentProcessId());
}

TEST(WindowsProcessToken, NamesThisProcessByItsIdAndCreationTime) {
  const std::string token = ThisProcessToken();
  EXPECT_EQ(token, "windows/" + Pid() + "/" + std::to_string(ThisProcessCreated()));
  EXPECT_TRUE(ProcessRuns(token)) << token;
}

TEST(WindowsProcessToken, AChildRunsUntilItEndsAndNotAfter) {
  const std::unique_ptr<ChildProcess> child =
      ChildProcess::Run(testing::ThisProgramWith(kNoCase), ChildProcess::Start::kSuspended);
  ASSERT_TRUE(child);
  const std::string token = child->Token();
  ASSERT_FALSE(token.empty());
  EXPECT_TRUE(ProcessRuns(token)) << token << " has not begun yet, but it is there";
  ASSERT_TRUE(child->Resume()) << GetLastError();
  ASSERT_EQ(child->WaitForEnd(kEndWithinMs), 0u) << child->Output();
  // Ended while this test still holds its handle (its id is not free yet), then released.
  EXPECT_FALSE(ProcessRuns(token)) << token;
  child->Release();
  EXPECT_FALSE(ProcessRuns(token)) << token;
}

// A process may end with 259, the exit code that GetExitCodeProcess gives one that still runs.
TEST(WindowsProcessToken, AChildThatEndsWithTheCodeOfARunningOneHasEnded) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH) << GetLastError();
  const std::unique_ptr<ChildProcess> child =
      ChildProcess::Run(L"\"" + std::wstring(system) + L"\\cmd.exe\" /c exit 259");
  ASSERT_TRUE(child);
  const std::string token = child->Token();
  ASSERT_EQ(child->WaitForEnd(kEndWithinMs), static_cast<DWORD>(STILL_ACTIVE)) << child->Output();
  EXPECT_FALSE(ProcessRuns(token)) << token;
}

// A process id is given again once its process has gone: the creation time tells them apart.
TEST(WindowsProcessToken, TheRightIdWithAnotherCreationTimeNamesAnotherProcess) {
  const std::uint64_t created = ThisProcessCreated();
  for (const std::uint64_t other : {created - 1, created + 1, created + 10'000'000, 0ull}) {
    const std::string token = "windows/" + Pid() + "/" + std::to_string(other);
    EXPECT_FALSE(ProcessRuns(token)) << token;
  }
}

TEST(WindowsProcessToken, AGarbledOrLinuxTokenNamesNoProcess) {
  const std::string pid = Pid();
  const std::string created = std::to_string(ThisProcessCreated());
  struct Case {
    std::string token;
    bool runs;
  } const cases[] = {
      {"windows/" + pid + "/" + created, true},  // this process, as it is written
      {"", false},
      {"windows", false},
      {"windows/", false},
      {"windows//", false},
      {"windows/" + pid, false},
      {"windows/" + pid + "/", false},
      {"windows//" + created, false},
      {"windows/0/" + created, false},
      {"windows/x" + pid + "/" + created, false},
      {"windows/" + pid + "x/" + created, false},
      {"windows/" + pid + "/" + created + "x", false},
      {"windows/" + pid + "/" + created + "/1", false},
      {"windows/+" + pid + "/" + created, false},
      {"windows/ " + pid + "/" + created, false},
      {"windows/-" + pid + "/" + created, false},
      {"windows/" + pid + "/-" + created, false},
      {"windows/" + pid + "/ " + created, false},
      {"windows/" + std::to_string(GetCurrentProcessId() + 0x1'0000'0000ull) + "/" + created,
       false},
      {"windows/" + pid + "/" + created + "0000000000000000000000", false},
      {"Windows/" + pid + "/" + created, false},
      {"linux/" + pid + "/" + created, false},
      {"/" + pid + "/" + created, false},
      // Linux's form: the boot's id, the process id, its start in clock ticks after the boot.
      {"0b4c3f47-8f4e-4b2d-9d59-6a0c1e7f2a11/" + pid + "/" + created, false},
      {"0b4c3f47-8f4e-4b2d-9d59-6a0c1e7f2a11/" + pid + "/4242", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProcessRuns(c.token), c.runs) << "\"" << c.token << "\"";
}

// MachineGuid as `reg query` shows it: "    MachineGuid    REG_SZ    <value>".
std::string MachineGuidByReg() {
  const std::unique_ptr<ChildProcess> reg = ChildProcess::Run(
      L"reg.exe query \"HKLM\\SOFTWARE\\Microsoft\\Cryptography\" /v MachineGuid /reg:64");
  if (!reg) return {};
  EXPECT_EQ(reg->WaitForEnd(kEndWithinMs), 0u) << reg->Output();
  std::istringstream lines(reg->Output());
  std::string name, type, value;
  while (lines >> name) {
    if (name == "MachineGuid" && lines >> type >> value && type == "REG_SZ") return value;
  }
  ADD_FAILURE() << "no MachineGuid in: " << reg->Output();
  return {};
}

TEST(WindowsMachineIdentity, IsTheMachineGuidOfTheSystem) {
  const std::string guid = MachineGuidByReg();
  ASSERT_EQ(guid.size(), 36u) << guid;
  EXPECT_EQ(MachineIdentity(), guid);
}

}  // namespace
}  // namespace velmora
