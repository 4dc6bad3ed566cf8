/*
 * Declares the --format option that commands share, and turns a file argument and that format into
 * a full path and a hex-or-binary decision.
 */
#include "cli/code_file_option.h"

#include <filesystem>

#include "files/utf8_path.h"
#include "image/code_image.h"

namespace velmora::cli {

void AddFormatOption(CLI::App& command, std::string& format) {
  command.add_option("--format", format, "How to read FILE: auto (by its extension), hex or bin")
      ->check(CLI::IsMember({"auto", "hex", "bin"}))
      ->capture_default_str();
}

CodeFileChoice ChooseCodeFile(const std::string& file, const std::string& format) {
  std::error_code ignored;  // an unresolvable path stays as given; the load then reports it
  const std::filesystem::path full = std::filesystem::absolute(PathFromUtf8(file), ignored);
  CodeFileChoice choice;
  // lexically_normal() works on the text alone, so "a/../b.hex" becomes "b.hex" without a look at
  // the disk.
  choice.full_path = full.empty() ? file : Utf8FromPath(full.lexically_normal());
  choice.is_hex = ReadsAsHex(format, choice.full_path);
  return choice;
}

}  // namespace velmora::cli
