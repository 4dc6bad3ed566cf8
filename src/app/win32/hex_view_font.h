#pragma once

namespace velmora::win32 {

// The hex view's font: 8 points, whatever the screen. A point is 1/72 inch and the window's DPI
// says how many pixels an inch takes, so the font's height in pixels follows the DPI of the
// monitor the view is on; it is worked out again when the window moves to another monitor.
inline constexpr int kHexViewFontPoints = 8;

// The LOGFONT height for the view's font at `dpi`: negative, as a character height (without
// the internal leading), rounded to the nearest pixel as MulDiv rounds.
[[nodiscard]] constexpr int HexViewFontHeight(int dpi) {
  return -((kHexViewFontPoints * dpi + 36) / 72);
}

}  // namespace velmora::win32
