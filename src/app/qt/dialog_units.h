#pragma once

#include <QFont>
#include <QRect>

#include "view/window_layout.h"

namespace velmora::qt {

// A font's dialog base units: its average character width and its height, in pixels. A
// horizontal dialog unit is a quarter of the width, a vertical unit an eighth of the height, so
// a window laid out in dialog units keeps its proportions at any font size and resolution.
struct BaseUnits {
  int average_width;
  int height;
};

// The base units of a font as the Windows dialog manager takes them: the width of the 52 Latin
// letters divided by 26, rounded, and the font's height.
[[nodiscard]] BaseUnits BaseUnitsOf(const QFont& font);

// A rectangle in dialog units in pixels, each value rounded to the nearest pixel.
[[nodiscard]] QRect ToPixels(const DialogRect& rect, BaseUnits units);
[[nodiscard]] int HorizontalPixels(int dialog_units, BaseUnits units);
[[nodiscard]] int VerticalPixels(int dialog_units, BaseUnits units);

// The font a window's template names. When the system has neither that family nor a font made
// to its metrics (Liberation Sans stands in for Arial), the application's own font, whose
// metrics are known to fit its texts, is taken instead.
[[nodiscard]] QFont DialogFont(const DialogTemplate& layout);

}  // namespace velmora::qt
