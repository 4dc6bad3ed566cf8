/*
 * Keeps the last port and part row in two small files under SettingsFolder. The two loads read
 * just the head of a file and write a default when it cannot be read, while the saves replace the
 * content. Write failures are not thrown: WriteSetting reports them through the DialogView, and
 * the program goes on with the values in memory.
 */
#include "app/settings_files.h"

#include <algorithm>
#include <string>

#include "app/app_texts.h"
#include "files/file_io.h"
#include "files/utf8_path.h"
#include "isp/part_catalogue.h"

namespace velmora {
namespace {

// The most of ComPort.LOG that a port name record can hold: 15 characters and its zero.
constexpr std::size_t kSavedPortNameChars = kComPortNameBytes - 1;
constexpr std::string_view kDefaultPortPath = "\\\\.\\COM1";

// Borrows the text without copying, so the text must outlive the span; no terminating zero is
// added.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Rewrites a settings file; shows `failure` when that cannot be done.
bool WriteSetting(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  std::string_view failure, DialogView& view) {
  std::error_code error;
  if (WriteWholeFile(Utf8FromPath(file), bytes, error)) return true;
  view.ReportError(failure);
  view.ShowDetail(Utf8FromPath(file) + ": " + error.message());
  return false;
}

}  // namespace

std::filesystem::path Settings::PortFile() const {
  return SettingsFolder / kPortFileName;
}
std::filesystem::path Settings::PartFile() const {
  return SettingsFolder / kPartFileName;
}

std::filesystem::path CaptureSettingsFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  // Without a working folder the files are named relative to whatever it is when they are used.
  return error ? std::filesystem::path{} : folder;
}

bool LoadPortSetting(Settings& settings, DialogView& view) {
  const FileContents file = ReadFileHead(Utf8FromPath(settings.PortFile()), kSavedPortNameChars);
  if (file.status == ReadStatus::kOk) {
    // Copies just the bytes read, 8 for "\\.\COM1", and writes no zero after them. The name
    // therefore ends correctly only if SavedPortName was zeroed beforehand.
    std::copy(file.bytes.begin(), file.bytes.end(), settings.SavedPortName.bytes.begin());
    return true;
  }
  // Only the file gets the default: SavedPortName stays as it was, and false tells the caller that
  // no port was loaded.
  WriteSetting(settings.PortFile(), AsBytes(kDefaultPortPath), kPortFileCannotBeCreated, view);
  return false;
}

void LoadPartSetting(Settings& settings, DialogView& view) {
  const FileContents file = ReadFileHead(Utf8FromPath(settings.PartFile()), 1);
  if (file.status == ReadStatus::kOk) {
    // An empty file counts as read: the index keeps its value and the file is not rewritten.
    if (!file.bytes.empty()) settings.SavedPartIndex = file.bytes[0];
    return;
  }
  const std::uint8_t row = DefaultPartIndex;
  if (WriteSetting(settings.PartFile(), {&row, 1}, kPartFileCannotBeCreated, view)) {
    settings.SavedPartIndex = row;
  }
}

// An empty result lets the caller tell a missing choice from a saved row 0.
std::optional<std::uint8_t> PeekPartSetting(const Settings& settings) {
  const FileContents file = ReadFileHead(Utf8FromPath(settings.PartFile()), 1);
  if (file.status != ReadStatus::kOk || file.bytes.empty()) return std::nullopt;
  return file.bytes[0];
}

void SavePartSetting(const Settings& settings, int part_row, DialogView& view) {
  // One byte is all the file holds: row 258 would be stored as 2, and -1 as 255.
  const std::uint8_t row = static_cast<std::uint8_t>(part_row & 0xFF);
  WriteSetting(settings.PartFile(), {&row, 1}, kPartFileCannotBeCreated, view);
}

void SavePortSetting(const Settings& settings, const ComPortName& port, DialogView& view) {
  WriteSetting(settings.PortFile(), AsBytes(port.Text()), kPortFileCannotBeSaved, view);
}

}  // namespace velmora
