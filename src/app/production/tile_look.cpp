/*
 * Translates what the engine reports into a tile's state, and that state into fixed colours, a
 * word and a symbol. The TileStateOf overloads take a socket's state while a round runs, and a
 * result or a whole record once a chip has ended; LookOf then gives the appearance. ContrastRatio
 * measures a pair of colours by their luminance.
 */
#include "app/production/tile_look.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kFailRed{0xC0, 0x1C, 0x28};

// sRGB to linear light, one channel.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  // The curve is straight near black: channel 10 (0.039) is divided by 12.92, channel 11 (0.043)
  // takes the power.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

}  // namespace

TileLook LookOf(TileState state) {
  switch (state) {
    case TileState::kIdle:
      return {{0xD0, 0xD0, 0xD0}, kBlack, "READY", "\u25CB"};  // ○
    case TileState::kWorking:
      return {{0x1F, 0x5F, 0xBF}, kWhite, "WORKING", "\u21BB"};  // ↻
    case TileState::kPass:
      return {{0x1B, 0x7F, 0x3B}, kWhite, "PASS", "\u2714"};  // ✔
    case TileState::kFail:
      return {kFailRed, kWhite, "FAIL", "\u2718"};  // ✘
    case TileState::kNoChip:
      return {{0xF5, 0xB0, 0x00}, kBlack, "NO CHIP", "\u25CC"};  // ◌
    case TileState::kAborted:
      return {{0x30, 0x30, 0x30}, kWhite, "ABORTED", "\u25A0"};  // ■
    case TileState::kSkipped:
      return {{0xF5, 0xB0, 0x00}, kBlack, "NO NUMBER", "\u2205"};  // ∅
    case TileState::kUnrecorded:
      // A failure's colours: the chip must be set aside as a failed one is.
      return {kFailRed, kWhite, "NOT RECORDED", "\u26A0"};  // ⚠
  }
  // Reached only by a value outside the enumeration. With no default case above, a compiler can
  // warn when a new state lacks its look.
  return {{0xD0, 0xD0, 0xD0}, kBlack, "", ""};
}

TileState TileStateOf(SocketState state) {
  return state == SocketState::kIdle || state == SocketState::kEnded ? TileState::kIdle
                                                                     : TileState::kWorking;
}

TileState TileStateOf(ChipResult result) {
  switch (result) {
    case ChipResult::kPass:
      return TileState::kPass;
    case ChipResult::kFail:
      return TileState::kFail;
    case ChipResult::kNoChip:
      return TileState::kNoChip;
    case ChipResult::kAborted:
      return TileState::kAborted;
  }
  return TileState::kIdle;
}

TileState TileStateOf(const ChipRecord& chip) {
  // Only a pass is changed by a lost record; a failed chip stays FAIL.
  if (chip.result == ChipResult::kPass && !chip.Recorded()) return TileState::kUnrecorded;
  return TileStateOf(chip.result);
}

double ContrastRatio(Rgb first, Rgb second) {
  const double a = Luminance(first);
  const double b = Luminance(second);
  // The lighter colour goes on top, so the arguments' order does not matter. White on black gives
  // 1.05 / 0.05 = 21, equal colours 1.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace velmora
