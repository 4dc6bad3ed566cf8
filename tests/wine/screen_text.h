#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::testing {

// A rectangle of a picture, in pixels from its top left corner.
struct PictureArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The text in `area` of the picture `png`, as a person reads it off the screen: cut out, made
// grey (light letters on a dark ground turned dark on light when `light_text`), enlarged, and
// read by tesseract, line by line. None, with why in `error`, when a tool failed or is missing.
[[nodiscard]] std::optional<std::string> ScreenText(const std::filesystem::path& png,
                                                    PictureArea area, bool light_text,
                                                    std::string& error);

// `text` without its spaces, for finding "No. 4711" in a reading that may space it otherwise.
[[nodiscard]] std::string WithoutSpaces(const std::string& text);

}  // namespace velmora::testing
