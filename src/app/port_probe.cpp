/*
 * Probes the port names in ascending order and packs those that open into the list's first rows.
 */
#include "app/port_probe.h"

#include "serial/serial_port.h"

namespace velmora {

std::size_t ComPortList::Count() const {
  std::size_t count = 0;
  // The size test comes first, so a full list stops at 256 unread.
  while (count < rows.size() && !rows[count].Empty())
    ++count;
  return count;
}

ComPortList EnumerateComPorts(const ComPortMapper& mapper) {
  ComPortList list;
  std::size_t next_row = 0;
  for (std::uint32_t n = kFirstComPort; n <= kLastComPort; ++n) {
    const ComPortName name = MakeComPortName(n);
    if (ProbeComPort(mapper, name)) list.rows[next_row++] = name;
  }
  return list;
}

}  // namespace velmora
