/*
 * Looks parts up in the catalogue table, by row or by name.
 */
#include "isp/part_catalogue.h"

#include <algorithm>

namespace velmora {

bool CodeFitsPart(std::size_t row, std::uint32_t last_address) {
  // The row is tested first, so an index past the table is never read. Row 0 takes a last address
  // of 0x0FFF but not 0x1000.
  return row < PartCatalogue.size() && last_address <= PartCatalogue[row].highest_code_address;
}

std::optional<std::size_t> FindPart(std::string_view name) {
  const auto it = std::find_if(PartCatalogue.begin(), PartCatalogue.end(),
                               [name](const PartRow& row) { return row.name == name; });
  if (it == PartCatalogue.end()) return std::nullopt;
  return static_cast<std::size_t>(it - PartCatalogue.begin());
}

}  // namespace velmora
