// The production window's tiles: every state readable from a step away (its text keeps WCAG's
// contrast against its own colour) and told apart by more than colour.
#include "app/production/tile_look.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace velmora {
namespace {

TEST(TileLook, EveryStateKeepsItsContrastAndHasAWordAndASymbolOfItsOwn) {
  std::set<std::string> words;
  std::set<std::string> symbols;
  for (const TileState state : kTileStates) {
    const TileLook look = LookOf(state);
    EXPECT_GE(ContrastRatio(look.text, look.background), 4.5) << look.word;
    EXPECT_FALSE(look.word.empty());
    words.insert(std::string(look.word));
    symbols.insert(std::string(look.symbol));
  }
  EXPECT_EQ(words.size(), std::size(kTileStates));
  EXPECT_EQ(symbols.size(), std::size(kTileStates));
}

TEST(TileLook, ContrastRatioAsWcagDefinesIt) {
  EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);
  EXPECT_NEAR(ContrastRatio({10, 20, 30}, {10, 20, 30}), 1.0, 1e-9);
}

TEST(TileLook, ResultsAndStatesMapToTheirTiles) {
  EXPECT_EQ(TileStateOf(ChipResult::kPass), TileState::kPass);
  EXPECT_EQ(TileStateOf(ChipResult::kFail), TileState::kFail);
  EXPECT_EQ(TileStateOf(ChipResult::kNoChip), TileState::kNoChip);
  EXPECT_EQ(TileStateOf(ChipResult::kAborted), TileState::kAborted);
  EXPECT_EQ(TileStateOf(SocketState::kProgramming), TileState::kWorking);
  EXPECT_EQ(TileStateOf(SocketState::kIdle), TileState::kIdle);
}

// A pass whose record was lost has a tile of its own, in a failure's colours: the chip is set
// aside as a failed one is, and the word says why it is not green.
TEST(TileLook, APassWithoutItsRecordIsNoGreenTile) {
  ChipRecord chip;
  chip.result = ChipResult::kPass;
  EXPECT_EQ(TileStateOf(chip), TileState::kPass);
  chip.record_error = "disk full";
  EXPECT_EQ(TileStateOf(chip), TileState::kUnrecorded);
  const TileLook look = LookOf(TileState::kUnrecorded);
  EXPECT_EQ(look.word, "NOT RECORDED");
  const TileLook fail = LookOf(TileState::kFail);
  EXPECT_EQ(std::tie(look.background.red, look.background.green, look.background.blue),
            std::tie(fail.background.red, fail.background.green, fail.background.blue));
  // Only a pass can lose its proof: a failure without its record is still a failure.
  chip.result = ChipResult::kFail;
  EXPECT_EQ(TileStateOf(chip), TileState::kFail);
}

}  // namespace
}  // namespace velmora
