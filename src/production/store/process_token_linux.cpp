#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "production/store/process_token.h"

namespace velmora {
namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The 22nd field of /proc/PID/stat: when the process started, in clock ticks after the boot.
// The fields after the name are counted from its closing parenthesis: a name may hold blanks.
std::string StartTicks(long pid) {
  const std::string stat = FirstLine("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return {};
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) return field;
  }
  return {};
}

std::string Token(long pid) {
  const std::string start = StartTicks(pid);
  if (start.empty()) return {};
  return FirstLine("/proc/sys/kernel/random/boot_id") + "/" + std::to_string(pid) + "/" + start;
}

}  // namespace

std::string ThisProcessToken() {
  return Token(static_cast<long>(getpid()));
}

bool ProcessRuns(std::string_view token) {
  const std::size_t first = token.find('/');
  const std::size_t second = token.find('/', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  long pid = 0;
  try {
    pid = std::stol(std::string(token.substr(first + 1, second - first - 1)));
  } catch (const std::exception&) {
    return false;
  }
  if (pid <= 0) return false;
  if (!StartTicks(pid).empty()) return Token(pid) == token;
  // A process this user may not look at (/proc mounted with hidepid) still runs when it can be
  // signalled or signalling it is refused: its numbers stay with it.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace velmora
