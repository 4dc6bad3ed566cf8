/*
 * Makes one chip's image by encoding its number under the job's serial rule and placing that field
 * in the job's bytes.
 */
#include "production/chip_image.h"

#include <stdexcept>

#include "production/serial_field.h"

namespace velmora {

std::vector<std::uint8_t> NumberedImage(const Job& job, std::uint64_t number) {
  const SerialRule& rule = job.Serial().value();
  const std::optional<std::vector<std::uint8_t>> field = rule.Field(number);
  // Throwing here keeps an image without its number from reaching the caller.
  if (!field) throw std::out_of_range("number " + std::to_string(number) + " is out of range");
  return WithField(job.Image().Bytes(), rule.address, *field);
}

}  // namespace velmora
