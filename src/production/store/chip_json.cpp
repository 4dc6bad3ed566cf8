#include "production/store/chip_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "production/iso_time.h"

namespace velmora {

std::string ChipJsonLine(const JobIdentity& job, const ChipRecord& chip) {
  // Kept in the order written here, so that a line reads the same in a plain text viewer.
  nlohmann::ordered_json line;
  line["station"] = job.station;
  line["port"] = chip.port;
  line["device"] = chip.device;
  line["round"] = chip.round;
  line["part"] = job.part;
  line["file"] = job.file;
  line["image_size"] = job.image_size;
  line["image_sha256"] = job.image_sha256;
  line["image_sum"] = job.image_sum;
  // The job file the job was run from; a job set up by its options has none, and its lines
  // keep the keys they always had.
  if (!job.job_file.empty()) {
    line["job_file"] = job.job_file;
    line["job_file_sha256"] = job.job_file_sha256;
  }
  if (chip.serial_number) {
    // The chip's own number, and the sum of its own image, which the number changes.
    line["serial"] = chip.serial;
    line["chip_image_sum"] = chip.image_sum;
  }
  line["result"] = ResultName(chip.result);
  line["step"] = chip.step;
  line["error"] = chip.ErrorText();
  line["start"] = IsoUtcMillis(chip.start);
  line["end"] = IsoUtcMillis(chip.end);
  // Milliseconds are as fine as the times beside it.
  line["duration_s"] = std::round(chip.duration_s * 1000.0) / 1000.0;
  line["version"] = job.version;
  // A file name that is not UTF-8 is written with replacement characters rather than refused:
  // the chip's record matters more than one character of its name.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace velmora
