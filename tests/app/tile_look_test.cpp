// The production window's tiles: every state readable from a step away (its text keeps WCAG's
// contrast against its own colour) and told apart by more than colour.
#include "app/production/tile_look.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velmora {
namespace {

constexpr TileState kStates[] = {TileState::kIdle,   TileState::kWorking, TileState::kPass,
                                 TileState::kFail,   TileState::kNoChip,  TileState::kAborted,
                                 TileState::kSkipped};

TEST(TileLook, EveryStateKeepsItsContrastAndHasAWordAndASymbolOfItsOwn) {
  std::set<std::string> words;
  std::set<std::string> symbols;
  for (const TileState state : kStates) {
    const TileLook look = LookOf(state);
    EXPECT_GE(ContrastRatio(look.text, look.background), 4.5) << look.word;
    EXPECT_FALSE(look.word.empty());
    words.insert(std::string(look.word));
    symbols.insert(std::string(look.symbol));
  }
  EXPECT_EQ(words.size(), std::size(kStates));
  EXPECT_EQ(symbols.size(), std::size(kStates));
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

}  // namespace
}  // namespace velmora
