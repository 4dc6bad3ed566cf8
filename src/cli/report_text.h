#pragma once

#include <string>
#include <vector>

#include "production/job_report.h"

namespace velmora::cli {

// What velmora-cli report writes, in its three forms. `chips`: every chip's row as well.
[[nodiscard]] std::string ReportTable(const std::vector<JobReport>& reports, bool chips);
[[nodiscard]] std::string ReportCsv(const std::vector<JobReport>& reports, bool chips);
[[nodiscard]] std::string ReportJson(const std::vector<JobReport>& reports, bool chips);

}  // namespace velmora::cli
