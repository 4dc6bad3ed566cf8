#pragma once

#include <array>
#include <cstddef>

#include "serial/com_port_name.h"
#include "serial/port_mapper.h"

namespace velmora {

inline constexpr std::size_t kComPortListRows = 256;

// The ports found at start-up, in the order of the port list: rows from 0 on without gaps, in
// ascending port number. A row whose first byte is zero ends the list; when all 256 rows are in
// use none does, and a reader stops after the last row.
struct ComPortList {
  std::array<ComPortName, kComPortListRows> rows{};

  // The rows in use.
  [[nodiscard]] std::size_t Count() const;
};

// The start-up probe: tries \\.\COM1 to \\.\COM256 in order and lists each name whose device
// opens exclusively; each is closed again at once, neither configured nor used. A name that
// cannot be opened (no device, held by another program, not a terminal) is only left out.
[[nodiscard]] ComPortList EnumerateComPorts(const ComPortMapper& mapper);

}  // namespace velmora
