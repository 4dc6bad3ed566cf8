/*
 * Pins down the part catalogue and its lookups. Row order matters because the fit check and the
 * default part address rows by index, and FindPart returns such an index. The tests therefore fix
 * each row's name and highest address first, then the limits derived from them.
 */
#include "isp/part_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(PartCatalogue, RowsInOrder) {
  const std::uint32_t highest[22] = {
      0x0FFF, 0x1FFF,  0x37FF,  0x7FFF, 0xFFFF,  0xFFFF,  0xFFFF, 0x7FFF, 0xFFFF, 0xFFFF, 0x1FFFF,
      0x3FFF, 0x1FFFF, 0x1FFFF, 0x7FFF, 0x1FFFF, 0x1FFFF, 0x7FFF, 0xFFFF, 0x3FFF, 0x7FFF, 0xFFFF};
  ASSERT_EQ(PartCatalogue.size(), 22u);
  for (std::size_t row = 0; row < PartCatalogue.size(); ++row) {
    // Rows count from 0 and names from 1, padded to two digits: row 0 is KX101, row 9 is KX110.
    const std::string name = "KX1" + std::string(row + 1 < 10 ? "0" : "") + std::to_string(row + 1);
    EXPECT_EQ(PartCatalogue[row].name, name);
    EXPECT_EQ(PartCatalogue[row].highest_code_address, highest[row]) << name;
  }
  EXPECT_EQ(PartCatalogue[DefaultPartIndex].name, "KX103");
}

TEST(CodeFitsPart, Boundaries) {
  struct Case {
    std::size_t row;
    std::uint32_t size;  // a loaded image of this many bytes: last address size - 1
    bool fits;
  };
  const Case cases[] = {
      {0, 4096, true},    {0, 4097, false},    {2, 14336, true},  {2, 14337, false},
      {10, 131072, true}, {10, 131073, false}, {11, 16384, true}, {11, 16385, false},
      {4, 65536, true},   {4, 65537, false},   {0, 1, true},      {21, 1, true},
  };
  for (const Case& c : cases) {
    // The function takes the last address, not the size: 4096 bytes end at 0x0FFF and fit row 0,
    // while 4097 end at 0x1000 and do not.
    EXPECT_EQ(CodeFitsPart(c.row, c.size - 1), c.fits) << "row " << c.row << " size " << c.size;
  }
  for (std::size_t row = 0; row < PartCatalogue.size(); ++row) {
    // For size 0, size - 1 wraps to this value.
    EXPECT_FALSE(CodeFitsPart(row, 0xFFFFFFFFu)) << "an empty image fits no part, row " << row;
    EXPECT_TRUE(CodeFitsPart(row, 0)) << row;
  }
  EXPECT_FALSE(CodeFitsPart(22, 0)) << "no row beyond the catalogue";
}

TEST(FindPart, ExactNamesOnly) {
  EXPECT_EQ(FindPart("KX101"), 0u);
  EXPECT_EQ(FindPart("KX122"), 21u);
  EXPECT_EQ(FindPart("kx101"), std::nullopt);
  EXPECT_EQ(FindPart("KX123"), std::nullopt);
  EXPECT_EQ(FindPart(""), std::nullopt);
}

}  // namespace
}  // namespace velmora
