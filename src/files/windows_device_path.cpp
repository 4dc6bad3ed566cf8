/*
 * Decides from the text of a path alone whether Windows would take it for a device. The two
 * namespace prefixes are tested first and can settle the answer at once. Otherwise the path is cut
 * down to the stem of its last part, and that stem is compared with the reserved names without
 * regard to case.
 */
#include "files/windows_device_path.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace velmora {
namespace {

constexpr std::array<std::string_view, 4> kPlainDevices = {"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};
constexpr std::string_view kDeviceNamespace = "\\\\.\\";
constexpr std::string_view kLongPathNamespace = "\\\\?\\";

bool SameLetters(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal takes its length from `a` alone. The casts keep
  // UTF-8 bytes above 0x7F from reaching toupper as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool IsReservedName(std::string_view stem) {
  for (const std::string_view name : kPlainDevices)
    if (SameLetters(stem, name)) return true;
  // A numbered device is three letters and one digit: "COM1" matches, "COM" and "COM10" do not.
  if (stem.size() != 4) return false;
  for (const std::string_view name : kNumberedDevices)
    if (SameLetters(stem.substr(0, 3), name) && std::isdigit(static_cast<unsigned char>(stem[3])))
      return true;
  return false;
}

// The last part of the path up to its first dot, without trailing blanks or a stream colon:
// "C:\work\Com1 .hex" -> "Com1".
std::string_view Stem(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // "C:nul.hex" has no slash, so its drive goes first; otherwise the cut at ':' below would leave
  // "C" instead of "nul".
  if (last.size() >= 2 && last[1] == ':' && slash == std::string_view::npos) last.remove_prefix(2);
  last = last.substr(0, last.find_first_of(".:"));
  while (!last.empty() && last.back() == ' ')
    last.remove_suffix(1);
  return last;
}

// "\\?\C:\..." and "\\?\UNC\server\..." are files; anything else in that namespace is not.
bool IsLongFilePath(std::string_view rest) {
  const bool drive = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
                     rest[1] == ':' && rest[2] == '\\';
  // substr shortens to what is there, so a rest under four characters compares unequal.
  return drive || SameLetters(rest.substr(0, 4), "UNC\\");
}

// Windows takes '/' for '\' in these prefixes too: "//./COM1" is a device.
bool StartsWith(std::string_view path, std::string_view prefix) {
  if (path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = path[i] == '/' ? '\\' : path[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool NamesAWindowsDevice(std::string_view utf8_path) {
  if (StartsWith(utf8_path, kDeviceNamespace)) return true;
  if (StartsWith(utf8_path, kLongPathNamespace) &&
      !IsLongFilePath(utf8_path.substr(kLongPathNamespace.size()))) {
    return true;
  }
  return IsReservedName(Stem(utf8_path));
}

}  // namespace velmora
