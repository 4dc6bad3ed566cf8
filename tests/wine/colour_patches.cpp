/*
 * Finds the areas of one colour in a picture by having ImageMagick reduce it to black and white
 * and list the connected areas, then parsing that list into patches sorted by their left edge.
 */
#include "colour_patches.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "support/run_process.h"

namespace velmora::testing {

std::optional<std::vector<ColourPatch>> ColourPatches(const std::filesystem::path& png, Rgb colour,
                                                      int min_area) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
  // The colour white, all else black; then ImageMagick's list of connected areas:
  //   2: 101x81+150+10 200.0,50.0 8181 srgb(255,255,255)
  const ProcessResult r = RunProcess(
      {"convert", png.string(), "-fill", "black", "+opaque", hex, "-fill", "white", "-opaque", hex,
       "-define", "connected-components:verbose=true", "-connected-components", "4", "null:"});
  // A failed run gives no value, while a picture without the colour gives an empty list.
  if (r.exit_code != 0) return std::nullopt;
  std::vector<ColourPatch> patches;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // Black areas are everything else in the picture.
    if (line.find("srgb(255,255,255)") == std::string::npos) continue;
    ColourPatch patch;
    int id = 0;
    // The centre is read but not stored, so six values count. The line above gives width 101,
    // height 81, x 150, y 10 and area 8181.
    if (std::sscanf(line.c_str(), " %d: %dx%d+%d+%d %*f,%*f %d", &id, &patch.width, &patch.height,
                    &patch.x, &patch.y, &patch.area) != 6)
      continue;
    if (patch.area >= min_area) patches.push_back(patch);
  }
  std::sort(patches.begin(), patches.end(),
            [](const ColourPatch& a, const ColourPatch& b) { return a.x < b.x; });
  return patches;
}

}  // namespace velmora::testing
