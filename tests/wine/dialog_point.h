#pragma once

#include <optional>
#include <span>

#include "view/window_layout.h"
#include "x_desktop.h"

namespace velmora::testing {

// A point in a window on the screen, in pixels from its top left corner, frame included.
struct WindowPoint {
  int x = 0;
  int y = 0;
};

// The middle of control `id` of a dialog made from `layout` and `controls`, shown as a window of
// outer size `window`, for a click; none when the table has no such control. The client area is
// the window less the frame Wine draws (without a window manager it draws its own), and the
// dialog units scale to it as the template's width and height do.
[[nodiscard]] std::optional<WindowPoint> ControlCentre(const DialogTemplate& layout,
                                                       std::span<const ControlRow> controls, int id,
                                                       XDesktop::Size window);

// Where control `id` lies in such a window: its top left corner and its size, in pixels.
struct WindowBox {
  WindowPoint at;
  int width = 0;
  int height = 0;
};
[[nodiscard]] std::optional<WindowBox> ControlBox(const DialogTemplate& layout,
                                                  std::span<const ControlRow> controls, int id,
                                                  XDesktop::Size window);

}  // namespace velmora::testing
