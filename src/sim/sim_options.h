#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "sim/boot_loader_bytes.h"
#include "sim/fault_plan.h"
#include "sim/run_faults.h"
#include "sim/sim_time.h"

namespace velmora::sim {

struct SimOptions {
  std::uint8_t baud_code = wire::kDefaultBaudCode;  // must be one of wire::kBaudCodes
  FaultPlan faults;                                 // every run's
  std::vector<RunFaults> run_faults;                // one run's on top of those; runs count from 1
  Nanos adapter_latency{};                          // added to every byte for the host
  Nanos erase_time = std::chrono::milliseconds(100);  // the chip erasing its flash
  Nanos block_time = std::chrono::milliseconds(4);    // the chip writing one block
  // Not empty: a symbolic link to the device, made (with its folders) at start, removed at the
  // end; for instance <settings folder>/ports/COM1.
  std::filesystem::path link;
  // A host that closes the port and opens it again within this time is still in the same run:
  // the tool does so on purpose when it changes the rate after detection.
  Nanos reopen_grace = std::chrono::milliseconds(500);
};

}  // namespace velmora::sim
