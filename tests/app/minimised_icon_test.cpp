// Where the minimised Windows window draws its icon: centred, rounding toward zero.
#include "app/win32/minimised_icon.h"

#include <gtest/gtest.h>

namespace velmora::win32 {
namespace {

struct IconCase {
  int client, icon, origin;
};

TEST(MinimisedIconOrigin, CentresRoundingTowardZero) {
  const IconCase cases[] = {
      {30, 32, 0},   // (30 - 32 + 1) / 2 = -1 / 2: toward zero, not -1
      {29, 32, -1},  // -2 / 2
      {33, 32, 1},   // 2 / 2
      {32, 32, 0},   // 1 / 2
      {100, 32, 34},
  };
  for (const IconCase& c : cases) {
    const IconOrigin at = MinimisedIconOrigin(c.client, c.client, c.icon, c.icon);
    EXPECT_EQ(at.x, c.origin) << c.client << " - " << c.icon;
    EXPECT_EQ(at.y, c.origin) << c.client << " - " << c.icon;
  }
  EXPECT_EQ(MinimisedIconOrigin(30, 100, 32, 32).y, 34);  // each axis on its own
}

}  // namespace
}  // namespace velmora::win32
