/*
 * Puts a production job's data into the words the window shows: the image, a running round, a
 * chip's outcome, the counts and the history's cells. Each function builds its text from its
 * arguments alone and keeps nothing between calls. SayRoundEnd reuses CountsText, so a round's
 * message and a plain count read alike.
 */
#include "app/production/window_texts.h"

#include "app/production/history_time.h"
#include "image/code_image.h"
#include "production/text_format.h"

namespace velmora {

std::string ImageInfoText(const JobIdentity& image) {
  return FormatCodeSize(image.image_size) + ", sum " + FormatChecksum(image.image_sum) +
         "\nSHA-256 " + image.image_sha256;
}

std::string RoundRunningText(std::uint32_t round) {
  return Format("Round %u running", static_cast<unsigned>(round));
}

std::string ChipDetail(const ChipRecord& chip) {
  switch (chip.result) {
    case ChipResult::kPass:
      // A lost record comes before the number or the time, so that the reason is what the tile
      // shows.
      if (!chip.Recorded()) return std::string(kPassedNotRecorded) + chip.record_error;
      return chip.serial_number ? "No. " + chip.serial : Format("%.1f s", chip.duration_s);
    case ChipResult::kFail:
      return chip.step + ": " + chip.ErrorText();
    case ChipResult::kAborted:
      return chip.step;
    case ChipResult::kNoChip:
      // An empty socket has nothing to add, so its detail is the empty text below.
      break;
  }
  return {};
}

std::string ProgressDetail(SocketState state, int done, int total) {
  // Programming is counted in blocks: 3 of 16 reads "block 3/16". With a total of 0 there is
  // nothing to count against, and the step stands alone.
  const std::string step(state == SocketState::kProgramming ? "block" : StateName(state));
  return total > 0 ? Format("%s %d/%d", step.c_str(), done, total) : step;
}

std::string CountsText(const Tally& tally) {
  std::string text =
      Format("%u passed, %u failed, %u no chip", static_cast<unsigned>(tally.passed),
             static_cast<unsigned>(tally.failed), static_cast<unsigned>(tally.no_chip));
  // Named only when there are some, so the usual line stays short.
  if (tally.unrecorded > 0)
    text += Format(", %u not recorded", static_cast<unsigned>(tally.unrecorded));
  return text;
}

std::string TotalsText(const Tally& totals, std::optional<double> chips_per_hour) {
  std::string text =
      Format("Passed %u   Failed %u   No chip %u   ", static_cast<unsigned>(totals.passed),
             static_cast<unsigned>(totals.failed), static_cast<unsigned>(totals.no_chip));
  if (totals.unrecorded > 0)
    text += Format("Not recorded %u   ", static_cast<unsigned>(totals.unrecorded));
  text += "Yield " + YieldText(totals);
  // Left out until a rate is known; 119.6 is shown as "120 chips/h".
  if (chips_per_hour) text += Format("   %.0f chips/h", *chips_per_hour);
  return text;
}

RoundSaying SayRoundEnd(const RoundEnd& end, bool session_ended) {
  const std::string said =
      Format("Round %u: ", static_cast<unsigned>(end.round)) + CountsText(end.round_tally);
  // The first reason that holds is the one told: a lost record, then used-up numbers, then a job
  // ended otherwise. These three carry true, and only a job that goes on carries false and asks
  // for new chips.
  if (end.store_error)
    return {
        said + ". The record of a chip could not be written, so the job ends: " + *end.store_error,
        true};
  if (end.numbers_used_up) return {said + ". The job's numbers are used up: the job ends.", true};
  if (session_ended) return {said + ". " + std::string(kJobHasEnded), true};
  return {said + ". Replace the chips, then press Start.", false};
}

std::array<std::string, kHistoryColumns> HistoryCells(const ChipRecord& chip,
                                                      std::chrono::local_days today) {
  const std::optional<std::chrono::local_seconds> ended = LocalTimeOf(chip.end);
  // The same test as TileStateOf makes on a record, so a chip's history row and its tile agree.
  const bool unrecorded = chip.result == ChipResult::kPass && !chip.Recorded();
  // An end that has no local time shows dashes, and the row keeps its other cells.
  return {ended ? HistoryTime(*ended, today) : std::string("--:--:--"),
          chip.port,
          chip.serial,
          std::string(unrecorded ? kPassNotRecorded : ResultName(chip.result)),
          chip.step,
          Format("%.1f s", chip.duration_s)};
}

}  // namespace velmora
