/*
 * Finds the erase command and the block exchanges in a recorded transcript, going by each byte's
 * direction and position. FindBlockExchanges starts from EraseCommandAt, steps over the erase
 * exchange, then walks block by block, and one misplaced byte voids the whole result.
 */
#include "sim/block_exchanges.h"

#include "sim/boot_loader_bytes.h"

namespace velmora::sim {
namespace {

bool Is(const Transcript& t, std::size_t i, Direction direction) {
  return i < t.size() && t[i].direction == direction;
}

bool IsByte(const Transcript& t, std::size_t i, Direction direction, std::uint8_t value) {
  return Is(t, i, direction) && t[i].value == value;
}

// Checks directions only: a wrong ack value, a bad sum or a refused status still counts as well
// formed. The loop covers the data and both sum bytes.
bool WellFormed(const Transcript& t, const BlockExchange& e) {
  if (!Is(t, e.Ack(), Direction::kToHost) || !Is(t, e.Length(), Direction::kToChip) ||
      !Is(t, e.Status(), Direction::kToHost)) {
    return false;
  }
  for (std::size_t i = e.FirstData(); i < e.Status(); ++i) {
    if (!Is(t, i, Direction::kToChip)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> EraseCommandAt(const Transcript& t) {
  std::size_t i = 0;
  while (i < t.size() && !Is(t, i, Direction::kToHost))
    ++i;
  while (i < t.size() && !IsByte(t, i, Direction::kToChip, wire::kEraseCommand))
    ++i;
  if (i == t.size()) return std::nullopt;
  return i;
}

std::optional<std::vector<BlockExchange>> FindBlockExchanges(const Transcript& t) {
  const std::optional<std::size_t> erase = EraseCommandAt(t);
  // The erase command, its ack and its status.
  if (!erase || !Is(t, *erase + 1, Direction::kToHost) || !Is(t, *erase + 2, Direction::kToHost))
    return std::nullopt;
  std::vector<BlockExchange> exchanges;
  std::size_t i = *erase + 3;
  while (i < t.size() && !IsByte(t, i, Direction::kToChip, wire::kFinishCommand)) {
    // The length byte must be known to exist before its value is read below.
    if (!IsByte(t, i, Direction::kToChip, wire::kBlockCommand) || !Is(t, i + 2, Direction::kToChip))
      return std::nullopt;
    const BlockExchange e{i, t[i + 2].value};
    if (!WellFormed(t, e)) return std::nullopt;
    exchanges.push_back(e);
    // With the command at 10 and n = 2, the status is at 17 and the next command is due at 18.
    i = e.Status() + 1;
  }
  return exchanges;
}

}  // namespace velmora::sim
