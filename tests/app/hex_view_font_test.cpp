// The Windows hex view's font keeps its size in points on every monitor: its height in pixels
// follows the monitor's DPI.
#include "app/win32/hex_view_font.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora::win32 {
namespace {

struct DpiCase {
  int dpi;     // 100 %, 125 %, 150 %, 200 %, 300 % of 96
  int height;  // 8 points of 1/72 inch at `dpi` pixels an inch, to the nearest pixel
};

TEST(HexViewFontHeight, IsEightPointsAtEachMonitorsDpi) {
  const DpiCase cases[] = {{96, -11}, {120, -13}, {144, -16}, {192, -21}, {288, -32}};
  for (const DpiCase& c : cases) {
    EXPECT_EQ(HexViewFontHeight(c.dpi), c.height) << c.dpi << " dpi";
  }
}

// Moving to a monitor of twice the DPI doubles the font, within the pixel's rounding; never is
// the height the one of the monitor the view started on.
TEST(HexViewFontHeight, ScalesWithTheDpi) {
  for (int dpi = 96; dpi <= 480; dpi += 24) {
    SCOPED_TRACE(dpi);
    EXPECT_LE(std::abs(HexViewFontHeight(2 * dpi) - 2 * HexViewFontHeight(dpi)), 1);
    EXPECT_LT(HexViewFontHeight(dpi + 24), HexViewFontHeight(dpi));
  }
}

}  // namespace
}  // namespace velmora::win32
