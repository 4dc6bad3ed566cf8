#include "app/port_probe.h"
#include "cli/ports_learn.h"
#include "serial/com_device.h"

namespace velmora::cli {

// Windows gives each adapter a COM number of its own and keeps it: the adapters are the ports
// that open, as the port list finds them, and learning only names the number each one got.
LearnPlatform SystemLearnPlatform(const LearnOptions&) {
  auto list = [] {
    const ComPortMapper mapper(".", SystemDeviceTable());
    const ComPortList ports = EnumerateComPorts(mapper);
    std::vector<Adapter> adapters;
    for (std::size_t row = 0; row < ports.Count(); ++row)
      adapters.push_back(Adapter{std::string(ports.rows[row].Shown()), {}, false});
    return adapters;
  };
  return {list, false,
          [](std::uint32_t port, std::uint32_t from) { return std::to_string(port - from + 1); }};
}

}  // namespace velmora::cli
