#pragma once

#include <string>
#include <vector>

#include "production/job_report.h"

namespace velmora::cli {

// A line without the blanks at its end.
[[nodiscard]] std::string Trimmed(std::string line);
// "2026-12-17T09:05:00.007Z" as a table shows it: "2026-12-17 09:05:00".
[[nodiscard]] std::string ShortTime(const std::string& iso);

// What velmora-cli report writes, in its three forms. `chips`: every chip's row as well. The table
// ends with each range's void numbers and opens with a warning when a number went to two chips; the
// JSON gives each job its range's; the CSV has them on each job's total row.
[[nodiscard]] std::string ReportTable(const std::vector<JobReport>& reports, bool chips);
[[nodiscard]] std::string ReportCsv(const std::vector<JobReport>& reports, bool chips);
[[nodiscard]] std::string ReportJson(const std::vector<JobReport>& reports, bool chips);

}  // namespace velmora::cli
