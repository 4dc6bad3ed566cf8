/*
 * Loads the kernel's terminal driver table as text and decides from such text whether a
 * major:minor pair belongs to a listed driver. The lookup takes one line at a time, cuts out two
 * columns and compares them as numbers; it touches no file, so one loaded table can serve many
 * lookups.
 */
#include "serial/posix/tty_drivers.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>

namespace velmora::posix {
namespace {

// The columns of one line: driver name, device node, major, minors, type.
constexpr std::size_t kMajorColumn = 2;
constexpr std::size_t kMinorsColumn = 3;
constexpr std::size_t kTableLimitBytes = 64 * 1024;

// A run of spaces counts as one separator. A line with too few columns gives an empty view, which
// Number turns into none.
std::string_view Column(std::string_view line, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t i = 0;; ++i) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return {};
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (i == index) return line.substr(at, end - at);
    at = end;
  }
}

std::optional<unsigned> Number(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "64-111" or "64".
bool InMinors(std::string_view minors, unsigned minor) {
  const std::size_t dash = minors.find('-');
  const std::optional<unsigned> first = Number(minors.substr(0, dash));
  // "64-111" gives 64 and 111; a lone "64" is the range 64 to 64; "64-" has no last number and
  // matches nothing.
  const std::optional<unsigned> last =
      dash == std::string_view::npos ? first : Number(minors.substr(dash + 1));
  return first && last && *first <= minor && minor <= *last;
}

}  // namespace

bool TtyDriversInclude(std::string_view table, unsigned major, unsigned minor) {
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    const std::string_view line = table.substr(0, end);
    // Skips the newline too; the min covers a last line that has none.
    table.remove_prefix(std::min(end + 1, table.size()));
    if (Number(Column(line, kMajorColumn)) == major && InMinors(Column(line, kMinorsColumn), minor))
      return true;
  }
  return false;
}

std::optional<std::string> ReadTtyDrivers() {
  const int fd = ::open("/proc/tty/drivers", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string table;
  char chunk[4096];
  ssize_t got = 0;
  while (table.size() < kTableLimitBytes && (got = ::read(fd, chunk, sizeof chunk)) > 0)
    table.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  // A failed read discards the part already gathered, while reaching the size limit returns what
  // was read.
  if (got < 0) return std::nullopt;
  return table;
}

}  // namespace velmora::posix
