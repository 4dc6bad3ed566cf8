#include "production/job_report.h"

#include <algorithm>
#include <cstdint>

namespace velmora {
namespace {

void Add(PortReport& report, const StoredChip& chip) {
  report.tally.Add(chip.result);
  if (chip.result == ChipResult::kFail) ++report.failures_by_step[chip.step];
  if (report.first.empty() || chip.start < report.first) report.first = chip.start;
  if (chip.end > report.last) report.last = chip.end;
  if (chip.result != ChipResult::kPass || !chip.serial_number) return;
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

}  // namespace

std::optional<ChipResult> ResultFromName(std::string_view name) {
  for (const ChipResult result :
       {ChipResult::kPass, ChipResult::kFail, ChipResult::kNoChip, ChipResult::kAborted}) {
    if (ResultName(result) == name) return result;
  }
  return std::nullopt;
}

std::vector<JobReport> Summarise(const std::vector<StoredJob>& jobs) {
  std::vector<JobReport> reports;
  for (const StoredJob& job : jobs) {
    JobReport& report = reports.emplace_back();
    report.job = &job;
    report.total.port = "Total";
    std::map<std::string, PortReport> ports;
    for (const StoredChip& chip : job.chips) {
      PortReport& port = ports[chip.port];
      port.port = chip.port;
      Add(port, chip);
      Add(report.total, chip);
    }
    for (auto& [name, port] : ports)
      report.ports.push_back(std::move(port));
    std::sort(report.ports.begin(), report.ports.end(), PortOrder);
  }
  return reports;
}

}  // namespace velmora
