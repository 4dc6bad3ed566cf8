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
  // Of the job's range: numbers this far apart follow one another.
  std::int64_t serial_step = 1;
  // The numbers are the positions of a list's values (hex bytes), not counted values.
  bool serial_list = false;
  std::string version;
  std::string start;
  std::string end;  // "" for a job that was cut off
  // The job file the job was run from and the SHA-256 of its bytes; "" for a job without one.
  std::string job_file;
  std::string job_file_sha256;
  std::vector<StoredChip> chips;
};

// A number of a range whose fate is unknown (number_life.h): a chip may carry it, so it is
// never given again.
struct VoidNumber {
  std::int64_t number = 0;
  std::string serial;   // as written into the image; "" for a list's value no chip's row holds
  std::string station;  // the host of the station that held it; "" when none is on record
  std::string port;     // where its chip was found; "" when not on record
  std::optional<std::uint32_t> round;
  std::string reason;  // why it went void
};

// A passed chip's row, as a number used twice points at it.
struct PassedChip {
  std::int64_t job = 0;
  std::string station;  // the job's
  std::string port;
  std::uint32_t round = 0;
  std::string start;  // ISO 8601, UTC
};

// A number that more than one passed chip holds. The numbering never lets this happen: records
// that show it are wrong, or two boards carry one number.
struct NumberUsedTwice {
  std::int64_t number = 0;
  std::string serial;             // as written
  std::vector<PassedChip> chips;  // two or more, in the order they were recorded
};

// What the records say of a range's numbers beside its chips.
struct RangeNumbers {
  std::string name;
  bool list = false;                        // as StoredJob::serial_list
  std::vector<VoidNumber> voids;            // lowest first
  std::vector<NumberUsedTwice> used_twice;  // lowest first; empty, as it should be
};

// "pass", "fail", ... back to the result; none for a name no record holds.
[[nodiscard]] std::optional<ChipResult> ResultFromName(std::string_view name);

}  // namespace velmora
