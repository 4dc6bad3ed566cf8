/*
 * Reads the symbolic links of a ports folder as pins of a COM name to an adapter path, and looks
 * pins up by adapter. Reading only takes the text of a link, so a pin survives while its adapter
 * is unplugged; the lookups are what ask the file system about the target.
 */
#include "app/pinned_ports.h"

#include <algorithm>
#include <system_error>

#include "files/utf8_path.h"

namespace velmora {
namespace {

std::optional<PinnedPort> ReadPin(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_symlink(error)) return std::nullopt;
  const std::string file = Utf8FromPath(entry.path().filename());
  // Leaves room for at least one zero byte after the copied text, and keeps the copy inside the
  // array.
  if (file.size() + kHiddenPrefixChars >= kComPortNameBytes) return std::nullopt;
  ComPortName name{};
  const std::string text = std::string(kComPortNamePrefix.substr(0, kHiddenPrefixChars)) + file;
  std::copy(text.begin(), text.end(), name.bytes.begin());
  if (!ComPortNumber(name)) return std::nullopt;
  const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
  if (error) return std::nullopt;
  // A relative target is joined to the ports folder; an absolute one replaces it, as operator/
  // does.
  return PinnedPort{name, entry.path().parent_path() / target};
}

}  // namespace

std::vector<PinnedPort> ReadPinnedPorts(const std::filesystem::path& ports_folder) {
  std::vector<PinnedPort> pins;
  std::error_code error;
  // A folder that can't be opened gives no pins; an error midway ends the loop with those read so
  // far.
  for (std::filesystem::directory_iterator it(ports_folder, error), end; !error && it != end;
       it.increment(error)) {
    if (std::optional<PinnedPort> pin = ReadPin(*it)) pins.push_back(std::move(*pin));
  }
  std::sort(pins.begin(), pins.end(), [](const PinnedPort& a, const PinnedPort& b) {
    return ComPortNumber(a.name) < ComPortNumber(b.name);
  });
  return pins;
}

std::string AdapterName(const PinnedPort& pin) {
  std::error_code error;
  const std::filesystem::path target = pin.target.lexically_normal();
  if (std::filesystem::is_symlink(target, error)) return Utf8FromPath(target.filename());
  return Utf8FromPath(target);
}

std::optional<PinnedPort> FindPinFor(const std::vector<PinnedPort>& pins,
                                     const std::filesystem::path& stable,
                                     const std::string& device) {
  for (const PinnedPort& pin : pins) {
    // Text is compared first because canonical() fails for a path that doesn't exist.
    if (pin.target.lexically_normal() == stable.lexically_normal()) return pin;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(pin.target, error);
    if (!error && Utf8FromPath(resolved) == device) return pin;
  }
  return std::nullopt;
}

}  // namespace velmora
