#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "sim/simulator.h"

namespace velmora::testing {

// A production fixture in a folder: simulated chips pinned as ports/COM1, COM2, ... (each with
// its own faults), every other port number up to the probe's last leading nowhere, so that the
// host's own serial ports never count. Fails the calling test when a chip does not start.
class ChipFixture {
 public:
  void Start(const std::filesystem::path& folder, std::vector<sim::SimOptions> chips);

  [[nodiscard]] std::vector<std::unique_ptr<sim::Simulator>>& Chips() { return chips_; }

 private:
  std::vector<std::unique_ptr<sim::Simulator>> chips_;
};

}  // namespace velmora::testing
