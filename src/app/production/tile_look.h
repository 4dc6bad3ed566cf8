#pragma once

#include <cstdint>
#include <string_view>

#include "production/chip_record.h"
#include "production/chip_result.h"
#include "production/socket_state.h"

namespace velmora {

// What a socket's tile in the production window shows in its large area, in both windows.
enum class TileState {
  kIdle,     // no chip yet, or waiting for the next round
  kWorking,  // detecting, erasing, programming, finishing
  kPass,
  kFail,
  kNoChip,
  kAborted,
  kSkipped,     // no number was left for its chip
  kUnrecorded,  // it passed, but its record was not stored: nothing proves the pass
};

// Every state, in order: for those who must know them all (a font that draws every symbol).
inline constexpr TileState kTileStates[] = {
    TileState::kIdle,   TileState::kWorking, TileState::kPass,    TileState::kFail,
    TileState::kNoChip, TileState::kAborted, TileState::kSkipped, TileState::kUnrecorded};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// A state's colours, word and symbol. Never colour alone: the word and the symbol say the same
// for an operator who cannot tell red from green. The colours are the tile's own, whatever the
// desktop's theme, so a dark theme keeps their contrast.
struct TileLook {
  Rgb background;
  Rgb text;
  std::string_view word;    // "PASS", "FAIL", ...
  std::string_view symbol;  // "✔", "✘", ... (UTF-8)
};

[[nodiscard]] TileLook LookOf(TileState state);

// The tile of a socket as the engine last told of it.
[[nodiscard]] TileState TileStateOf(SocketState state);
[[nodiscard]] TileState TileStateOf(ChipResult result);
// A chip that ended: its result's tile, unless it passed and its record was lost.
[[nodiscard]] TileState TileStateOf(const ChipRecord& chip);

// WCAG's contrast ratio of two colours, 1 to 21: what a tile's text must keep against its
// background (4.5 for text that must be read).
[[nodiscard]] double ContrastRatio(Rgb first, Rgb second);

}  // namespace velmora
