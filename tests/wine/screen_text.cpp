/*
 * Turns part of a picture into text by running two tools in turn: convert writes the prepared area
 * to a new PNG beside the original, and tesseract reads that file. A non-zero exit from either
 * ends the call with that tool's stderr in the error.
 */
#include "screen_text.h"

#include <algorithm>
#include <cctype>

#include "support/run_process.h"

namespace velmora::testing {
namespace {

// Letters of the dialog's font are some 12 pixels high; tesseract reads them best at three
// times that.
constexpr std::string_view kEnlarge = "300%";

}  // namespace

std::optional<std::string> ScreenText(const std::filesystem::path& png, PictureArea area,
                                      bool light_text, std::string& error) {
  // 1. The area alone, grey, dark on light, enlarged.
  const std::filesystem::path cut =
      png.parent_path() /
      (png.stem().string() + "-" + std::to_string(area.x) + "-" + std::to_string(area.y) + ".png");
  // An area of 200 by 40 at (10, 50) of shot.png is cropped with 200x40+10+50 and saved as
  // shot-10-50.png. +repage drops the offset that the cropped picture would otherwise keep.
  std::vector<std::string> convert = {"convert",
                                      png.string(),
                                      "-crop",
                                      std::to_string(area.width) + "x" +
                                          std::to_string(area.height) + "+" +
                                          std::to_string(area.x) + "+" + std::to_string(area.y),
                                      "+repage",
                                      "-colorspace",
                                      "Gray"};
  if (light_text) convert.emplace_back("-negate");
  convert.insert(convert.end(), {"-resize", std::string(kEnlarge), cut.string()});
  const ProcessResult cropped = RunProcess(convert);
  if (cropped.exit_code != 0) {
    error = "convert failed: " + cropped.err;
    return std::nullopt;
  }
  // 2. Read as a block of lines.
  const ProcessResult read = RunProcess({"tesseract", cut.string(), "stdout", "--psm", "6"});
  if (read.exit_code != 0) {
    error = "tesseract failed (scripts/setup installs it): " + read.err;
    return std::nullopt;
  }
  return read.out;
}

// Line breaks and tabs go as well, so "No. 4711\n" becomes "No.4711". The cast is needed because
// isspace is undefined for the negative values that non-ASCII bytes have where char is signed.
std::string WithoutSpaces(const std::string& text) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
               [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; });
  return kept;
}

}  // namespace velmora::testing
