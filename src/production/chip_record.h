#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "production/chip_result.h"

namespace velmora {

// What every chip of a job shares: the station, the image and the part. The image's SHA-256
// and its 16-bit sum identify the job.
struct JobIdentity {
  std::string station;  // the host name
  std::string user;     // who runs the job: the account's name
  std::string part;     // "KX111"
  std::string file;     // the code file as given
  std::uint32_t image_size = 0;
  std::string image_sha256;     // 64 lower-case hex digits
  std::uint16_t image_sum = 0;  // the 16-bit sum that the window shows
  std::string version;          // of this program
  // The job file the job was run from, as given, and the SHA-256 of its bytes (64 lower-case
  // hex digits); both empty for a job set up by its options or a window's panel.
  std::string job_file;
  std::string job_file_sha256;
};

// One chip of one round, as it ended.
struct ChipRecord {
  using WallClock = std::chrono::system_clock;

  std::string port;         // "COM2"
  std::string device;       // "/dev/ttyUSB1"
  std::uint32_t round = 0;  // from 1
  // The number reserved for the chip once detection found it there; its record settles it.
  std::optional<std::uint64_t> reserved_number;
  // The chip's own number: the reserved one, once the block that holds it was sent (the chip
  // may carry it from then on); none before, and for a job without numbers.
  std::optional<std::uint64_t> serial_number;
  std::string serial;           // that number as written into the image: "1042", "00:1A:2B"
  std::uint16_t image_sum = 0;  // of the chip's own image: the job's, unless a number is in it
  ChipResult result = ChipResult::kFail;
  std::string step;                  // where it ended: "detect", "block 17", ...; "" on a pass
  std::vector<std::string> errors;   // the texts of the boxes a window would have shown, in order
  std::vector<std::string> details;  // the system's reasons below them, for a console to show
  WallClock::time_point start{};
  WallClock::time_point end{};
  double duration_s = 0;  // from the monotonic clock, so a clock change does not skew it
  // Why the record could not be stored, for the front ends once the chip ended; "" when it was.
  // Not itself part of the record.
  std::string record_error;

  [[nodiscard]] bool Recorded() const { return record_error.empty(); }

  // The box texts joined by " / ".
  [[nodiscard]] std::string ErrorText() const;
};

}  // namespace velmora
