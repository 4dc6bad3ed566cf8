#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "image/code_image.h"
#include "view/dialog_view.h"

namespace velmora::cli {

// The --format option shared by the commands that load a code file: auto (the extension
// decides, as in the window), hex or bin.
void AddFormatOption(CLI::App& command, std::string& format);

// Chooses the file as the window's Load File dialog would: full path, and the HEX decision from
// --format or the extension.
void ChooseCodeFile(const std::string& file, const std::string& format, CodeImage& image);

// Loads the chosen file; on failure the box has been shown (a file that cannot be read gets
// "Code file cannot be opened !" and a detail line). True when it loaded.
[[nodiscard]] bool LoadChosenFile(CodeImage& image, DialogView& view);

}  // namespace velmora::cli
