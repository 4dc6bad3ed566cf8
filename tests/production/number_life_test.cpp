// The life of a serial number: every change a number may go through and, as important, every
// change it must never go through (above all: a number that may be in a chip never becomes free).
#include "production/number_life.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using State = NumberState;
using Event = NumberEvent;

constexpr State kStates[] = {State::kFree, State::kReserved, State::kWritten, State::kUsed,
                             State::kVoid};
constexpr Event kEvents[] = {Event::kReserve,    Event::kWrite,  Event::kPassRecorded,
                             Event::kGiveBack,   Event::kMayRun, Event::kUnrecorded,
                             Event::kHolderGone};

TEST(NumberLife, EveryStateAndEvent) {
  struct Case {
    State from;
    Event event;
    std::optional<State> to;
  } const cases[] = {
      {State::kFree, Event::kReserve, State::kReserved},
      {State::kReserved, Event::kWrite, State::kWritten},
      {State::kWritten, Event::kPassRecorded, State::kUsed},
      // Given back on record, before or after the number's block.
      {State::kReserved, Event::kGiveBack, State::kFree},
      {State::kWritten, Event::kGiveBack, State::kFree},
      // A chip that may run with its number keeps it out of use.
      {State::kWritten, Event::kMayRun, State::kVoid},
      {State::kReserved, Event::kMayRun, State::kFree},
      // A pass without its record proves nothing: the number may be in a chip.
      {State::kWritten, Event::kUnrecorded, State::kVoid},
      // A station gone: a number that never reached a chip goes back, one that may have goes void.
      {State::kReserved, Event::kHolderGone, State::kFree},
      {State::kWritten, Event::kHolderGone, State::kVoid},
      // What cannot happen.
      {State::kFree, Event::kWrite, std::nullopt},
      {State::kReserved, Event::kPassRecorded, std::nullopt},
      {State::kWritten, Event::kReserve, std::nullopt},
      {State::kUsed, Event::kGiveBack, std::nullopt},
      {State::kUsed, Event::kHolderGone, std::nullopt},
      {State::kVoid, Event::kReserve, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextNumberState(c.from, c.event), c.to)
        << StateName(c.from) << " + event " << static_cast<int>(c.event);
  }
}

// The promise of the whole table: whatever happens, a number that may be in a chip (written)
// is never free again, and a used or void number never changes.
TEST(NumberLife, ANumberThatMayBeInAChipIsNeverGivenAgain) {
  for (const Event event : kEvents) {
    const std::optional<State> after = NextNumberState(State::kWritten, event);
    if (event != Event::kGiveBack) {
      EXPECT_NE(after, State::kFree) << static_cast<int>(event);
    }
    EXPECT_FALSE(NextNumberState(State::kUsed, event)) << static_cast<int>(event);
    EXPECT_FALSE(NextNumberState(State::kVoid, event)) << static_cast<int>(event);
  }
  // Only a reservation takes a free number.
  for (const Event event : kEvents) {
    if (event != Event::kReserve) {
      EXPECT_FALSE(NextNumberState(State::kFree, event));
    }
  }
}

TEST(NumberLife, ARecordsEventFollowsItsChip) {
  struct Case {
    ChipResult result;
    bool past_last_block;
    Event event;
  } const cases[] = {
      {ChipResult::kPass, true, Event::kPassRecorded},
      {ChipResult::kFail, false, Event::kGiveBack},
      {ChipResult::kFail, true, Event::kMayRun},
      {ChipResult::kNoChip, false, Event::kGiveBack},
      {ChipResult::kAborted, false, Event::kGiveBack},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordEvent(c.result, c.past_last_block), c.event) << ResultName(c.result);
}

TEST(NumberLife, StatesByNameAndWhyANumberIsVoid) {
  for (const State state : kStates)
    EXPECT_EQ(StateNamed(StateName(state)), state) << StateName(state);
  EXPECT_FALSE(StateNamed("taken"));
  for (const Event event : kEvents) {
    const bool voids = NextNumberState(State::kWritten, event) == State::kVoid;
    EXPECT_EQ(VoidReason(event).empty(), !voids) << static_cast<int>(event);
  }
}

}  // namespace
}  // namespace velmora
