#include "dialog_point.h"

#include <algorithm>

namespace velmora::testing {
namespace {

// Wine's frame of a dialog with a modal frame and a caption at 96 dpi, as near as it matters
// here: the edge on the left, right and bottom, and the edge plus the caption on top. The
// clicks aim at the middle of a button 18 units (about 30 pixels) high or more, so a few pixels
// off still hit it.
constexpr int kEdgePixels = 3;
constexpr int kTopPixels = 22;

}  // namespace

std::optional<WindowPoint> ControlCentre(const DialogTemplate& layout,
                                         std::span<const ControlRow> controls, int id,
                                         XDesktop::Size window) {
  const auto row = std::find_if(controls.begin(), controls.end(),
                                [id](const ControlRow& c) { return c.id == id; });
  if (row == controls.end()) return std::nullopt;
  const int client_width = window.width - 2 * kEdgePixels;
  const int client_height = window.height - kTopPixels - kEdgePixels;
  const int x_units = 2 * row->rect.x + row->rect.width;  // twice the middle: no rounding yet
  const int y_units = 2 * row->rect.y + row->rect.height;
  return WindowPoint{kEdgePixels + x_units * client_width / (2 * layout.width),
                     kTopPixels + y_units * client_height / (2 * layout.height)};
}

}  // namespace velmora::testing
