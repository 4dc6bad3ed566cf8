#include "sim/sim_output.h"

#include <iostream>

#include "sim/sim_texts.h"

namespace velmora::sim {

void SimOutput::Line(std::string_view chip, std::string_view text) {
  const std::lock_guard lock(mutex_);
  // Flushed at once: whoever reads the output (a test, a fixture's script) waits for the device.
  std::cout << Prefix(chip) << text << std::endl;
}

void SimOutput::Error(std::string_view chip, std::string_view text) {
  const std::lock_guard lock(mutex_);
  std::cerr << texts::kErrorPrefix << Prefix(chip) << text << std::endl;
}

std::string SimOutput::Prefix(std::string_view chip) const {
  if (!fixture_ || chip.empty()) return {};
  return std::string(chip) + std::string(texts::kChipNameSeparator);
}

}  // namespace velmora::sim
