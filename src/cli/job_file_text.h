#pragma once

#include <string>

#include "production/job_file.h"

namespace velmora::cli {

// What `job show` prints of a job file: title, part, image, numbers, sockets, rounds, records
// and the file's own SHA-256, one line each.
[[nodiscard]] std::string JobFileSummary(const JobFile& job, const std::string& file_sha256);

}  // namespace velmora::cli
