#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "app/production/tile_look.h"

namespace velmora::testing {

// A patch of one colour in a picture: its bounding box and how many pixels it holds.
struct ColourPatch {
  int x = 0, y = 0, width = 0, height = 0;
  int area = 0;
};

// The patches of exactly `colour` in the PNG file `png` that hold `min_area` pixels or more
// (what a tile's state area is, not a stray pixel of a letter), left to right; none when the
// picture could not be read. Text inside a patch leaves it one patch.
[[nodiscard]] std::optional<std::vector<ColourPatch>> ColourPatches(
    const std::filesystem::path& png, Rgb colour, int min_area);

}  // namespace velmora::testing
