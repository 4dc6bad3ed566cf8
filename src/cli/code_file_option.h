#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "view/dialog_view.h"

namespace velmora::cli {

// The --format option of the commands that load a code file: auto (the extension decides, as in
// the window), hex or bin.
void AddFormatOption(CLI::App& command, std::string& format);

// A code file as the window's Load File dialog hands it over: its full path, and whether it is
// read as Intel HEX.
struct CodeFileChoice {
  std::string full_path;
  bool is_hex = false;
};
[[nodiscard]] CodeFileChoice ChooseCodeFile(const std::string& file, const std::string& format);

}  // namespace velmora::cli
