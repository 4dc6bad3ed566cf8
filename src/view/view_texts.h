#pragma once

#include <string_view>

namespace velmora {

// Texts of the window itself, used exactly as they stand.
inline constexpr std::string_view kReadyStatus = "Ready...";
inline constexpr std::string_view kPreviousPrefix = "Previous: ";
inline constexpr std::string_view kErrorCaption = "ERROR";
inline constexpr std::string_view kPassCaption = "PASS";

// Filters of the open-file dialog, in order; the first is in effect when it opens.
struct FileFilter {
  std::string_view description;
  std::string_view pattern;
};
inline constexpr FileFilter kCodeFileFilters[] = {
    {"HEX Files (*.HEX)", "*.HEX"},
    {"Binary Files (*.BIN)", "*.BIN"},
    {"All Files (*.*)", "*.*"},
};

}  // namespace velmora
