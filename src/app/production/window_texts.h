#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/production/station_thread.h"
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
// While the job begins (its image loaded, its records opened, on a thread of their own).
inline constexpr std::string_view kStartingJob = "Starting the job...";
inline constexpr std::string_view kStartingThenClosing = "Starting the job, then closing";
inline constexpr std::string_view kStoppingWhileStarting =
    "Stopping: the job ends as soon as it has begun";
// While the job's end is written to its records before the window goes.
inline constexpr std::string_view kEndingThenClosing =
    "Ending the job in its records, then closing";
// A chip that passed but whose record was not stored: the history's result, and the tile's
// detail before why.
inline constexpr std::string_view kPassNotRecorded = "pass, NOT recorded";
inline constexpr std::string_view kPassedNotRecorded = "passed, NOT recorded: ";

inline constexpr std::size_t kHistoryColumns = 6;
inline constexpr std::array<std::string_view, kHistoryColumns> kHistoryHeaders = {
    "Time", "Socket", "Serial", "Result", "Step", "Duration"};
inline constexpr std::size_t kHistoryTimeColumn = 0;
inline constexpr std::size_t kHistoryResultColumn = 3;

// The code file as Load File shows it: "Code Size" and "Checksum" as the main window shows them,
// then the SHA-256 on a line of its own.
[[nodiscard]] std::string ImageInfoText(const JobIdentity& image);

// "Round 3 running".
[[nodiscard]] std::string RoundRunningText(std::uint32_t round);

// What a tile says of a chip that ended: its number or time when it passed, the failing step
// and error when it failed, the step where it was stopped; why its record was lost when it
// passed without one.
[[nodiscard]] std::string ChipDetail(const ChipRecord& chip);
// What a tile says while its chip is worked on: "block 12/1024", "erasing".
[[nodiscard]] std::string ProgressDetail(SocketState state, int done, int total);
// A socket's counts: "3 passed, 1 failed, 0 no chip", and ", 1 not recorded" when any was not.
[[nodiscard]] std::string CountsText(const Tally& tally);
// The job's totals: "Passed 7   Failed 1   No chip 0   Yield 87.5 %   412 chips/h", with
// "Not recorded 1" after the chips without a chip when any pass was not recorded.
[[nodiscard]] std::string TotalsText(const Tally& totals, std::optional<double> chips_per_hour);

// What the window says when a round has ended, and whether the job ended with it.
struct RoundSaying {
  std::string text;
  bool job_ended = false;
};
[[nodiscard]] RoundSaying SayRoundEnd(const RoundEnd& end, bool session_ended);

// A chip's row of the history: time (local; with the date unless the chip is of `today`),
// socket, serial, result ("pass, NOT recorded" for a pass whose record was lost), step,
// duration.
[[nodiscard]] std::array<std::string, kHistoryColumns> HistoryCells(const ChipRecord& chip,
                                                                    std::chrono::local_days today);

}  // namespace velmora
