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

const ControlRow* FindRow(std::span<const ControlRow> controls, int id) {
  const auto row = std::find_if(controls.begin(), controls.end(),
                                [id](const ControlRow& c) { return c.id == id; });
  return row == controls.end() ? nullptr : &*row;
}

// Dialog units (doubled, so that a middle needs no rounding yet) as pixels of the window.
WindowPoint Pixels(const DialogTemplate& layout, int x_half_units, int y_half_units,
                   XDesktop::Size window) {
  const int client_width = window.width - 2 * kEdgePixels;
  const int client_height = window.height - kTopPixels - kEdgePixels;
  return {kEdgePixels + x_half_units * client_width / (2 * layout.width),
          kTopPixels + y_half_units * client_height / (2 * layout.height)};
}

}  // namespace

std::optional<WindowPoint> ControlCentre(const DialogTemplate& layout,
                                         std::span<const ControlRow> controls, int id,
                                         XDesktop::Size window) {
  const ControlRow* row = FindRow(controls, id);
  if (row == nullptr) return std::nullopt;
  return Pixels(layout, 2 * row->rect.x + row->rect.width, 2 * row->rect.y + row->rect.height,
                window);
}

std::optional<WindowBox> ControlBox(const DialogTemplate& layout,
                                    std::span<const ControlRow> controls, int id,
                                    XDesktop::Size window) {
  const ControlRow* row = FindRow(controls, id);
  if (row == nullptr) return std::nullopt;
  const DialogRect& r = row->rect;
  const WindowPoint at = Pixels(layout, 2 * r.x, 2 * r.y, window);
  const WindowPoint end = Pixels(layout, 2 * (r.x + r.width), 2 * (r.y + r.height), window);
  return WindowBox{at, end.x - at.x, end.y - at.y};
}

}  // namespace velmora::testing
