#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "production/stored_job.h"
#include "production/tally.h"

namespace velmora {

// Numbers that follow one another in their range, each one step after the last.
struct NumberRun {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string first_text;  // as written
  std::string last_text;
  std::uint64_t count = 0;  // numbers in the run
};

// `numbers` (each with its text as written) as runs of numbers `step` apart, lowest first: with
// a step of 2, 1, 3 and 5 make one run. A step below 1 counts as 1.
[[nodiscard]] std::vector<NumberRun> NumberRuns(const std::map<std::int64_t, std::string>& numbers,
                                                std::int64_t step);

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
  // Every number a passed chip holds, as written, and the same as runs (the range's step).
  std::map<std::int64_t, std::string> serials;
  std::vector<NumberRun> serial_runs;

  [[nodiscard]] std::uint32_t Chips() const {
    return tally.passed + tally.failed + tally.no_chip + tally.aborted;
  }
};

struct JobReport {
  const StoredJob* job = nullptr;
  std::vector<PortReport> ports;  // by port name
  PortReport total;
  // The job's range with its void numbers and any number used twice; none for a job without
  // numbers or when the ranges were not read.
  const RangeNumbers* range = nullptr;
};

// Each job's chips summed up per port and in all, each job beside its range out of `ranges`.
// The reports point into `jobs` and `ranges`, which must outlive them.
[[nodiscard]] std::vector<JobReport> Summarise(const std::vector<StoredJob>& jobs,
                                               const std::vector<RangeNumbers>& ranges = {});

// Whether a number of any of `ranges` is held by more than one passed chip.
[[nodiscard]] bool AnyNumberUsedTwice(const std::vector<RangeNumbers>& ranges);

}  // namespace velmora
