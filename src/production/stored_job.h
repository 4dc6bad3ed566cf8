#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "production/chip_result.h"

namespace velmora {

// A chip's row as the records keep it.
struct StoredChip {
  std::string port;
  std::string device;
  std::uint32_t round = 0;
  std::optional<std::int64_t> serial_number;
  std::string serial;  // as written into the image
  std::uint16_t image_sum = 0;
  ChipResult result = ChipResult::kFail;
  std::string step;
  std::string error;
  std::string start;  // ISO 8601, UTC
  std::string end;
  double duration_s = 0;
};

// A job's row with the rows of its chips, in the order they ended.
struct StoredJob {
  std::int64_t id = 0;
  std::string station;
  std::string user;
  std::string part;
  std::string file;
  std::uint32_t image_size = 0;
  std::string image_sha256;
  std::uint16_t image_sum = 0;
  std::string serial_range;  // the job's name; "" for a job without numbers
  std::string serial_rule;
  std::string version;
  std::string start;
  std::string end;  // "" for a job that was cut off
  std::vector<StoredChip> chips;
};

// "pass", "fail", ... back to the result; none for a name no record holds.
[[nodiscard]] std::optional<ChipResult> ResultFromName(std::string_view name);

}  // namespace velmora
