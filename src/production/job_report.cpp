/*
 * Sums up stored jobs for a report. Summarise walks each job's chips once and adds every chip to
 * its port's report and to the job's total through Add; when all are in, NumberRuns condenses the
 * collected serial numbers into runs and the ports are sorted by number. The reports keep pointers
 * to the jobs and ranges instead of copies.
 */
#include "production/job_report.h"

#include <algorithm>
#include <cstdint>

namespace velmora {
namespace {

void Add(PortReport& report, const StoredChip& chip) {
  report.tally.Add(chip.result);
  if (chip.result == ChipResult::kFail) ++report.failures_by_step[chip.step];
  // Times are compared as text, which follows time order for ISO 8601 UTC in one layout. `first`
  // needs the empty check because "" sorts before any time; for `last` that same order makes the
  // check needless.
  if (report.first.empty() || chip.start < report.first) report.first = chip.start;
  if (chip.end > report.last) report.last = chip.end;
  if (chip.result != ChipResult::kPass || !chip.serial_number) return;
  // emplace keeps the first text for a number seen again, so a repeated number stands once in
  // `serials` and once in the runs.
  report.serials.emplace(*chip.serial_number, chip.serial);
  if (!report.lowest_serial || *chip.serial_number < *report.lowest_serial) {
    report.lowest_serial = chip.serial_number;
    report.lowest_serial_text = chip.serial;
  }
  if (!report.highest_serial || *chip.serial_number > *report.highest_serial) {
    report.highest_serial = chip.serial_number;
    report.highest_serial_text = chip.serial;
  }
}

// COM2 before COM10, as the ports command lists them.
bool PortOrder(const PortReport& a, const PortReport& b) {
  const auto number = [](const std::string& port) -> std::uint64_t {
    std::uint64_t value = 0;
    bool digits = false;
    for (const char c : port) {
      if (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        digits = true;
      }
    }
    return digits ? value : UINT64_MAX;
  };
  if (number(a.port) != number(b.port)) return number(a.port) < number(b.port);
  return a.port < b.port;
}

const RangeNumbers* RangeNamed(const std::vector<RangeNumbers>& ranges, const std::string& name) {
  if (name.empty()) return nullptr;
  for (const RangeNumbers& range : ranges) {
    if (range.name == name) return &range;
  }
  return nullptr;
}

}  // namespace

// The map yields each number once and in ascending order, so comparing with the last run is
// enough. With a step of 5, the numbers 10, 15 and 25 make two runs: 10 to 15 with a count of 2,
// and 25 alone.
std::vector<NumberRun> NumberRuns(const std::map<std::int64_t, std::string>& numbers,
                                  std::int64_t step) {
  const std::int64_t apart = std::max<std::int64_t>(step, 1);
  std::vector<NumberRun> runs;
  for (const auto& [number, text] : numbers) {
    // Compared as a difference: the next number of the highest one would not fit.
    if (!runs.empty() && number - runs.back().last == apart) {
      runs.back().last = number;
      runs.back().last_text = text;
      ++runs.back().count;
      continue;
    }
    runs.push_back(NumberRun{number, number, text, text, 1});
  }
  return runs;
}

// Searches the results listed here, so a new ChipResult must be added to the list to be read back.
std::optional<ChipResult> ResultFromName(std::string_view name) {
  for (const ChipResult result :
       {ChipResult::kPass, ChipResult::kFail, ChipResult::kNoChip, ChipResult::kAborted}) {
    if (ResultName(result) == name) return result;
  }
  return std::nullopt;
}

std::vector<JobReport> Summarise(const std::vector<StoredJob>& jobs,
                                 const std::vector<RangeNumbers>& ranges) {
  std::vector<JobReport> reports;
  for (const StoredJob& job : jobs) {
    // This reference holds only until the next emplace_back, which may move the reports; it is not
    // used beyond its own pass of the loop.
    JobReport& report = reports.emplace_back();
    report.job = &job;
    report.range = RangeNamed(ranges, job.serial_range);
    report.total.port = "Total";
    std::map<std::string, PortReport> ports;
    for (const StoredChip& chip : job.chips) {
      PortReport& port = ports[chip.port];
      port.port = chip.port;
      Add(port, chip);
      Add(report.total, chip);
    }
    for (auto& [name, port] : ports) {
      port.serial_runs = NumberRuns(port.serials, job.serial_step);
      report.ports.push_back(std::move(port));
    }
    // The map ordered the ports as plain text, with COM10 before COM2.
    std::sort(report.ports.begin(), report.ports.end(), PortOrder);
    report.total.serial_runs = NumberRuns(report.total.serials, job.serial_step);
  }
  return reports;
}

bool AnyNumberUsedTwice(const std::vector<RangeNumbers>& ranges) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [](const RangeNumbers& range) { return !range.used_twice.empty(); });
}

}  // namespace velmora
