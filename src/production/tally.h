#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "production/chip_result.h"

namespace velmora {

// Chips counted by how they ended: of one socket, or of the whole job.
struct Tally {
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t no_chip = 0;
  std::uint32_t aborted = 0;
  // Passed chips whose record could not be stored: a pass to nobody, since nothing proves it.
  std::uint32_t unrecorded = 0;

  void Add(ChipResult result, bool recorded = true);
  Tally& operator+=(const Tally& other);
  // The chips that were there and ran to a result: an empty socket or a stop says nothing
  // about the boards.
  [[nodiscard]] std::uint32_t Attempted() const { return passed + failed + unrecorded; }
  // Passed of attempted, 0 to 1; none attempted counts as 1 (nothing failed).
  [[nodiscard]] double PassedShare() const;
  // Attempted chips per hour over `elapsed`; 0 before any time has passed.
  [[nodiscard]] double PerHour(std::chrono::duration<double> elapsed) const;
};

// The yield as the windows, the console and the report show it: "87.5 %"; "–" while no chip was
// attempted, which says nothing of the boards yet.
[[nodiscard]] std::string YieldText(const Tally& tally);

}  // namespace velmora
