/*
 * Keeps the rules for a serial number's state as a table and looks changes up in it. RecordEvent
 * turns a chip's outcome into an event, NextNumberState finds the state that event leads to, and
 * the name functions translate states to and from their stored text.
 */
#include "production/number_life.h"

#include <array>

namespace velmora {
namespace {

struct Step {
  NumberState from;
  NumberEvent event;
  NumberState to;
};

// Every change a number can go through; anything not here cannot happen.
constexpr std::array<Step, 11> kSteps = {{
    {NumberState::kFree, NumberEvent::kReserve, NumberState::kReserved},
    {NumberState::kReserved, NumberEvent::kWrite, NumberState::kWritten},
    // A chip that never got its number's block: whatever it did, it does not carry the number.
    {NumberState::kReserved, NumberEvent::kGiveBack, NumberState::kFree},
    {NumberState::kReserved, NumberEvent::kMayRun, NumberState::kFree},
    {NumberState::kReserved, NumberEvent::kUnrecorded, NumberState::kFree},
    {NumberState::kReserved, NumberEvent::kHolderGone, NumberState::kFree},
    {NumberState::kWritten, NumberEvent::kPassRecorded, NumberState::kUsed},
    {NumberState::kWritten, NumberEvent::kGiveBack, NumberState::kFree},
    {NumberState::kWritten, NumberEvent::kMayRun, NumberState::kVoid},
    {NumberState::kWritten, NumberEvent::kUnrecorded, NumberState::kVoid},
    {NumberState::kWritten, NumberEvent::kHolderGone, NumberState::kVoid},
}};

// Indexed by NumberState's value, so the order must match the enum's; StateName and StateNamed
// both depend on it.
constexpr std::array<std::string_view, 5> kStateNames = {"free", "reserved", "written", "used",
                                                         "void"};

}  // namespace

// Each pair of state and event has at most one row, so the first match is the answer. kUsed and
// kVoid start no row, which makes them final: kUsed with kGiveBack gives none.
std::optional<NumberState> NextNumberState(NumberState from, NumberEvent event) {
  for (const Step& step : kSteps) {
    if (step.from == from && step.event == event) return step.to;
  }
  return std::nullopt;
}

// A pass counts as such whatever `past_last_block` says; the flag only separates the other
// results.
NumberEvent RecordEvent(ChipResult result, bool past_last_block) {
  if (result == ChipResult::kPass) return NumberEvent::kPassRecorded;
  return past_last_block ? NumberEvent::kMayRun : NumberEvent::kGiveBack;
}

std::string_view StateName(NumberState state) {
  return kStateNames[static_cast<std::size_t>(state)];
}

std::optional<NumberState> StateNamed(std::string_view name) {
  for (std::size_t i = 0; i < kStateNames.size(); ++i) {
    if (kStateNames[i] == name) return static_cast<NumberState>(i);
  }
  return std::nullopt;
}

// Looks at the event alone. The same events lead from kReserved to kFree, so the text applies only
// when the number really went to kVoid.
std::string_view VoidReason(NumberEvent event) {
  switch (event) {
    case NumberEvent::kMayRun:
      return "its chip failed after its last block";
    case NumberEvent::kUnrecorded:
      return "its chip passed but the record was not stored";
    case NumberEvent::kHolderGone:
      return "its station ended before the chip's record";
    default:
      return "";
  }
}

}  // namespace velmora
