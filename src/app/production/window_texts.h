#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/production/production_session.h"
#include "production/chip_record.h"
#include "production/socket_state.h"
#include "production/tally.h"

namespace velmora {

// The production window's words, the same in the Qt window and the Windows dialog.

inline constexpr std::string_view kProductionBoxCaption = "Production";
inline constexpr std::string_view kAskStopAndClose =
    "A round is running. Stop its chips now and close the window? They are recorded as aborted.";
inline constexpr std::string_view kStoppingAfterRound = "Stopping after this round";
inline constexpr std::string_view kStoppingThenClosing = "Stopping the chips, then closing";
inline constexpr std::string_view kJobHasEnded = "The job has ended.";
inline constexpr std::string_view kSettingsNotSaved = "The settings could not be saved: ";
inline constexpr std::string_view kStarting = "starting";

inline constexpr std::size_t kHistoryColumns = 6;
inline constexpr std::array<std::string_view, kHistoryColumns> kHistoryHeaders = {
    "Time", "Socket", "Serial", "Result", "Step", "Duration"};

// The code file as Load File shows it: "Code Size" and "Checksum" as the main window shows them,
// then the SHA-256 on a line of its own.
[[nodiscard]] std::string ImageInfoText(const JobIdentity& image);

// "Round 3 running".
[[nodiscard]] std::string RoundRunningText(std::uint32_t round);

// What a tile says of a chip that ended: its number or time when it passed, the failing step
// and error when it failed, the step where it was stopped.
[[nodiscard]] std::string ChipDetail(const ChipRecord& chip);
// What a tile says while its chip is worked on: "block 12/1024", "erasing".
[[nodiscard]] std::string ProgressDetail(SocketState state, int done, int total);
// A socket's counts: "3 passed, 1 failed, 0 no chip".
[[nodiscard]] std::string CountsText(const Tally& tally);
// The job's totals: "Passed 7   Failed 1   No chip 0   Yield 87.5 %   412 chips/h".
[[nodiscard]] std::string TotalsText(const Tally& totals, std::optional<double> chips_per_hour);

// What the window says when a round has ended, and whether the job ended with it.
struct RoundSaying {
  std::string text;
  bool job_ended = false;
};
[[nodiscard]] RoundSaying SayRoundEnd(const RoundEnd& end, bool session_ended);

// A chip's row of the history: time (local, hh:mm:ss), socket, serial, result, step, duration.
[[nodiscard]] std::array<std::string, kHistoryColumns> HistoryCells(const ChipRecord& chip);

}  // namespace velmora
