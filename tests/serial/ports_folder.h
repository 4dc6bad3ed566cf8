#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "serial/port_mapper.h"
#include "support/temp_dir.h"

namespace velmora::testing {

// A settings folder whose ports/ entries the test makes, and mappers that know nothing else:
// their default table is empty, so no test ever opens the machine's own serial devices (on
// these machines /dev/ttyS0 is the system console).
class PortsFolder {
 public:
  PortsFolder();

  [[nodiscard]] const std::filesystem::path& path() const { return dir_.path(); }
  // ports/COMn becomes a link to `target` (replacing an earlier one).
  void Link(std::uint32_t port, const std::filesystem::path& target) const;
  [[nodiscard]] ComPortMapper Mapper() const { return ComPortMapper(dir_.path(), {}); }

 private:
  TempDir dir_;
};

}  // namespace velmora::testing
