#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "production/chip_record.h"
#include "production/serial_rule.h"
#include "production/socket_state.h"
#include "production/tally.h"

namespace velmora::cli {

// The texts of a production job on the console; pure, so that their layout is tested alone.

// What the console knows of one socket at a moment.
struct SocketShown {
  std::string port;  // "COM2"
  SocketState state = SocketState::kIdle;
  int done = 0;  // probes while detecting, blocks while programming
  int total = 0;
  std::chrono::duration<double> in_state{};  // since the present state began
  std::uint32_t block_bytes = 128;
  const ChipRecord* last = nullptr;  // the chip that ended last on it, if any
  std::string skipped{};             // why the socket sat the round out, if it did
};

// The line of a socket on a terminal, redrawn in place:
//   COM2   programming [##########..........]  512/1024 blocks  11.0 KB/s
//   COM3   pass        in 19.4 s
//   COM4   FAIL        at block 17: Program error, please try again !
[[nodiscard]] std::string SocketLine(const SocketShown& socket);

// How a chip ended, in one line: "pass in 19.4 s", "FAIL at erase: Erase error ! / ...",
// "no chip", "aborted at block 3"; and its two halves.
[[nodiscard]] std::string ChipOutcome(const ChipRecord& chip);
[[nodiscard]] std::string ResultLabel(const ChipRecord& chip);
[[nodiscard]] std::string ResultDetail(const ChipRecord& chip);

// The summary under the sockets, with the rate once a round has ended (the first chips alone
// would give a rate of nothing but chance):
//   Round 2: 7 passed, 1 failed, 0 no chip; yield 87.5 %, 412 chips/h
[[nodiscard]] std::string SummaryLine(std::uint32_t round, const Tally& totals,
                                      std::optional<double> chips_per_hour);

// Why a job that numbers its chips ends: its range has no number left.
[[nodiscard]] std::string NumbersUsedUp(const SerialRule& rule);

// The table at the end of a job: a row per port, then the totals.
[[nodiscard]] std::string FinalTable(std::span<const std::string> ports,
                                     std::span<const Tally> tallies,
                                     std::chrono::duration<double> elapsed);

}  // namespace velmora::cli
