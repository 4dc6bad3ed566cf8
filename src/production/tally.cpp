/*
 * Counts chips by how they ended and derives the yield and the hourly rate from those counts. Both
 * rest on Attempted(), so empty sockets and aborted chips move neither figure.
 */
#include "production/tally.h"

#include "production/text_format.h"

namespace velmora {

void Tally::Add(ChipResult result, bool recorded) {
  switch (result) {
    case ChipResult::kPass:
      ++(recorded ? passed : unrecorded);
      break;
    case ChipResult::kFail:
      ++failed;
      break;
    case ChipResult::kNoChip:
      ++no_chip;
      break;
    case ChipResult::kAborted:
      ++aborted;
      break;
  }
}

Tally& Tally::operator+=(const Tally& other) {
  passed += other.passed;
  failed += other.failed;
  no_chip += other.no_chip;
  aborted += other.aborted;
  unrecorded += other.unrecorded;
  return *this;
}

double Tally::PassedShare() const {
  // An unrecorded pass counts in the divisor alone: 7 passed and 1 unrecorded give 7 / 8 = 0.875.
  // The zero test also keeps the division defined.
  return Attempted() == 0 ? 1.0 : static_cast<double>(passed) / Attempted();
}

double Tally::PerHour(std::chrono::duration<double> elapsed) const {
  return elapsed.count() <= 0 ? 0.0 : Attempted() * 3600.0 / elapsed.count();
}

std::string YieldText(const Tally& tally) {
  return tally.Attempted() == 0 ? "\u2013" : Percent(tally.PassedShare());
}

}  // namespace velmora
