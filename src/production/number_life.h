#pragma once

#include <optional>
#include <string_view>

#include "production/chip_result.h"

namespace velmora {

// The life of a serial number in its range, one rule for every store:
//
//   free --reserve--> reserved --write--> written --pass on record--> used
//     ^                  |                   |
//     +--- give back ----+---- give back ----+ (a failure, an empty socket or an abort on record)
//                                            |
//                                            +--> void (its fate is unknown: never given again)
//
// A number is reserved once detection found a chip, and written (committed) before the block
// that holds it is sent; so a chip carries only a written number. Where a station can stop
// between two steps (a kill, a power cut, a lost connection, a record that cannot be stored),
// the number is left as below, and in no case can it reach a second chip:
//   - after the reservation, before the write commits: reserved, held by a dead station. The
//     next station to reserve finds the holder gone and frees it: no chip carries it.
//   - after the write, before the chip's record: written, held by a dead station. The holder
//     gone makes it void: the chip may carry it (its block may have been sent).
//   - a chip passed but its record could not be stored: void, so that no proof of a pass is
//     ever missing for a number that a chip carries.
//   - a chip failed after its last block was acknowledged (the finish exchange): it may well
//     run with the number: void.
//   - its record committed: used (a pass) or free (anything else, on record).
enum class NumberState { kFree, kReserved, kWritten, kUsed, kVoid };

enum class NumberEvent {
  kReserve,       // a chip was found in its socket
  kWrite,         // the block that holds the number is about to be sent
  kPassRecorded,  // the chip passed and its record is committed with the number's change
  kGiveBack,      // its chip failed before its last block, was not there or was aborted, on record
  kMayRun,        // its chip failed after its last block was acknowledged, on record
  kUnrecorded,    // its chip passed but the record could not be stored
  kHolderGone,    // the station that holds it ended (or lost its connection) before the record
};

// The state that `event` leaves a number in `from` in; none when the event cannot happen to a
// number in that state (the store then changes nothing and says so).
[[nodiscard]] std::optional<NumberState> NextNumberState(NumberState from, NumberEvent event);

// The event of a chip's record for its number: how it ended, and whether its last block was
// acknowledged (it failed in the finish exchange).
[[nodiscard]] NumberEvent RecordEvent(ChipResult result, bool past_last_block);

// As the records store a state: "free", "reserved", "written", "used", "void"; and back (none
// for anything else).
[[nodiscard]] std::string_view StateName(NumberState state);
[[nodiscard]] std::optional<NumberState> StateNamed(std::string_view name);

// Why a number went void, as the records keep it and the report shows it; "" for the events
// that do not make one void.
[[nodiscard]] std::string_view VoidReason(NumberEvent event);

}  // namespace velmora
