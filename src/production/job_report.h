#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "production/stored_job.h"
#include "production/tally.h"

namespace velmora {

// What the chips of one port (or of a whole job) came to.
struct PortReport {
  std::string port;  // "COM2"; "Total" for the job's sum
  Tally tally;
  std::map<std::string, std::uint32_t> failures_by_step;  // "erase" -> 2, "block 17" -> 1
  std::string first;  // when the first chip started, ISO 8601 UTC
  std::string last;   // when the last chip ended
  // The passed chips' lowest and highest numbers, as written.
  std::optional<std::int64_t> lowest_serial;
  std::optional<std::int64_t> highest_serial;
  std::string lowest_serial_text;
  std::string highest_serial_text;

  [[nodiscard]] std::uint32_t Chips() const {
    return tally.passed + tally.failed + tally.no_chip + tally.aborted;
  }
};

struct JobReport {
  const StoredJob* job = nullptr;
  std::vector<PortReport> ports;  // by port name
  PortReport total;
};

// Each job's chips summed up per port and in all.
[[nodiscard]] std::vector<JobReport> Summarise(const std::vector<StoredJob>& jobs);

}  // namespace velmora
