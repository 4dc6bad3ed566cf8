#include "view/production_layout.h"

#include <algorithm>
#include <cmath>

namespace velmora {

int TileColumns(int count) {
  return std::max(1, static_cast<int>(std::ceil(std::sqrt(std::max(count, 1)))));
}

PixelRect TileCell(PixelRect area, int count, int index, int gap) {
  const int columns = TileColumns(count);
  const int rows = std::max(1, (count + columns - 1) / columns);
  const int column = index % columns;
  const int row = index / columns;
  // Each edge at its share of the area, so the cells meet the area's far edges exactly.
  const auto edge = [gap](int start, int length, int parts, int part) {
    return start + (length + gap) * part / parts;
  };
  const int left = edge(area.x, area.width, columns, column);
  const int top = edge(area.y, area.height, rows, row);
  return {left, top, edge(area.x, area.width, columns, column + 1) - gap - left,
          edge(area.y, area.height, rows, row + 1) - gap - top};
}

}  // namespace velmora
