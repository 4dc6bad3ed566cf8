/*
 * Turns the state of sockets, chip results and tallies into the text an operator reads. The
 * functions keep no state and print nothing; they return strings for the caller to write.
 * SocketLine combines a state or result label with the matching detail, and ChipOutcome joins the
 * same label and detail for plain output, so both describe a chip in the same words.
 */
#include "cli/production_text.h"

#include <algorithm>
#include <cstdio>

#include "production/text_format.h"

namespace velmora::cli {
namespace {

constexpr int kBarWidth = 20;

std::string Bar(int done, int total) {
  // With 150 of 600 done, 150 * 20 / 600 fills 5 of the 20 places. A total of zero gives an empty
  // bar instead of a division by zero. The clamp keeps the count within the width; beyond it, the
  // number of dots would turn negative and become a huge size.
  const int filled = total <= 0 ? 0 : std::clamp(done, 0, total) * kBarWidth / total;
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "]";
}

// What the socket does now, after its port and state.
std::string Activity(const SocketShown& s) {
  switch (s.state) {
    case SocketState::kDetecting:
      return Bar(s.done, s.total) + Format(" probe %d, %.0f s", s.done, s.in_state.count());
    case SocketState::kProgramming: {
      std::string text = Bar(s.done, s.total) + Format(" %4d/%d blocks", s.done, s.total);
      const double seconds = s.in_state.count();
      // No speed is shown before the first block is done or while no time has passed, which would
      // divide by zero. A KB is 1000 bytes here: 40 blocks of 128 bytes in 2 s give 2.6 KB/s.
      if (s.done > 0 && seconds > 0) {
        text +=
            Format("  %.1f KB/s", s.done * static_cast<double>(s.block_bytes) / seconds / 1000.0);
      }
      return text;
    }
    case SocketState::kErasing:
    case SocketState::kFinishing:
      return {};
    case SocketState::kIdle:
    case SocketState::kEnded:
      return s.last != nullptr ? ResultDetail(*s.last) : std::string{};
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new state is not handled.
  return {};
}

}  // namespace

std::string ResultLabel(const ChipRecord& chip) {
  switch (chip.result) {
    case ChipResult::kPass:
      // Nothing proves a pass whose record was lost: its number is void.
      return chip.Recorded() ? "pass" : "passed, NOT recorded";
    case ChipResult::kNoChip:
      return "no chip";
    case ChipResult::kAborted:
      return "aborted";
    case ChipResult::kFail:
      return "FAIL";
  }
  return {};
}

std::string ResultDetail(const ChipRecord& chip) {
  switch (chip.result) {
    case ChipResult::kPass:
      // The serial appears only for a numbered chip, and the tail only for a pass without a
      // record, as in "in 3.2 s, serial 0007 (void): disk full".
      return Format("in %.1f s", chip.duration_s) +
             (chip.serial_number ? ", serial " + chip.serial : std::string()) +
             (chip.Recorded() ? std::string() : " (void): " + chip.record_error);
    case ChipResult::kNoChip:
      return {};
    case ChipResult::kAborted:
      // Without a step there is no detail, and ChipOutcome then gives the bare "aborted".
      return chip.step.empty() ? std::string{} : "at " + chip.step;
    case ChipResult::kFail:
      return "at " + chip.step + ": " + chip.ErrorText();
  }
  return {};
}

std::string ChipOutcome(const ChipRecord& chip) {
  const std::string detail = ResultDetail(chip);
  return ResultLabel(chip) + (detail.empty() ? "" : " " + detail);
}

std::string SocketLine(const SocketShown& socket) {
  // A skip reason or an earlier result is shown only while the socket is at rest, so neither can
  // hide the state of a chip in progress.
  const bool over = socket.state == SocketState::kIdle || socket.state == SocketState::kEnded;
  if (over && !socket.skipped.empty())
    return Format("%-6s %-12s", socket.port.c_str(), "skipped") + socket.skipped;
  const std::string state = over && socket.last != nullptr ? ResultLabel(*socket.last)
                                                           : std::string(StateName(socket.state));
  return Format("%-6s %-12s", socket.port.c_str(), state.c_str()) + Activity(socket);
}

std::string SummaryLine(std::uint32_t round, const Tally& totals,
                        std::optional<double> chips_per_hour) {
  // Aborted and unrecorded chips are named only when there are some, and the rate only when the
  // caller has one.
  return Format("Round %u: %u passed, %u failed, %u no chip", round, totals.passed, totals.failed,
                totals.no_chip) +
         (totals.aborted > 0 ? Format(", %u aborted", totals.aborted) : std::string{}) +
         (totals.unrecorded > 0 ? Format(", %u passed NOT recorded", totals.unrecorded)
                                : std::string{}) +
         "; yield " + YieldText(totals) +
         (chips_per_hour ? Format(", %.0f chips/h", *chips_per_hour) : std::string{});
}

std::string FinalTable(std::span<const std::string> ports, std::span<const Tally> tallies,
                       std::chrono::duration<double> elapsed) {
  const auto row = [](std::string_view name, const Tally& t) {
    // A string_view need not end in a null character, so the precision limits how much of the name
    // is read. It is the name's own length, so a name longer than 8 characters widens its row and
    // is not cut.
    return Format("%-8.*s %7u %7u %8u %8u %s\n", static_cast<int>(name.size()), name.data(),
                  t.passed, t.failed, t.no_chip, t.aborted, AlignRight(YieldText(t), 9).c_str());
  };
  std::string text = Format("%-8s %7s %7s %8s %8s %9s\n", "Port", "Passed", "Failed", "No chip",
                            "Aborted", "Yield");
  Tally totals;
  // Stops at the shorter of the two lists, so a port without a tally gets no row.
  for (std::size_t i = 0; i < ports.size() && i < tallies.size(); ++i) {
    text += row(ports[i], tallies[i]);
    totals += tallies[i];
  }
  // The total yield is worked out from the summed counts, not averaged over the sockets, so a busy
  // socket weighs more than an idle one.
  text += row("Total", totals);
  if (totals.unrecorded > 0) {
    text += Format(
        "%u passed chips were NOT recorded: their numbers are void, their passes count "
        "for nothing\n",
        totals.unrecorded);
  }
  text += Format("%.0f chips/h over %.0f s\n", totals.PerHour(elapsed), elapsed.count());
  return text;
}

std::string NumbersUsedUp(const SerialRule& rule) {
  return "The numbers of job '" + rule.name + "' are used up (the last is " +
         rule.Shown(rule.Last()) + "): the job ends.";
}

}  // namespace velmora::cli
