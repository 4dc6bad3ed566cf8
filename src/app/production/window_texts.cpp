#include "app/production/window_texts.h"

#include "image/code_image.h"
#include "production/iso_time.h"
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
      return chip.serial_number ? "No. " + chip.serial : Format("%.1f s", chip.duration_s);
    case ChipResult::kFail:
      return chip.step + ": " + chip.ErrorText();
    case ChipResult::kAborted:
      return chip.step;
    case ChipResult::kNoChip:
      break;
  }
  return {};
}

std::string ProgressDetail(SocketState state, int done, int total) {
  const std::string step(state == SocketState::kProgramming ? "block" : StateName(state));
  return total > 0 ? Format("%s %d/%d", step.c_str(), done, total) : step;
}

std::string CountsText(const Tally& tally) {
  return Format("%u passed, %u failed, %u no chip", static_cast<unsigned>(tally.passed),
                static_cast<unsigned>(tally.failed), static_cast<unsigned>(tally.no_chip));
}

std::string TotalsText(const Tally& totals, std::optional<double> chips_per_hour) {
  std::string text =
      Format("Passed %u   Failed %u   No chip %u   Yield ", static_cast<unsigned>(totals.passed),
             static_cast<unsigned>(totals.failed), static_cast<unsigned>(totals.no_chip)) +
      Percent(totals.Yield());
  if (chips_per_hour) text += Format("   %.0f chips/h", *chips_per_hour);
  return text;
}

RoundSaying SayRoundEnd(const RoundEnd& end, bool session_ended) {
  const std::string said = Format(
      "Round %u: %u passed, %u failed, %u no chip", static_cast<unsigned>(end.round),
      static_cast<unsigned>(end.round_tally.passed), static_cast<unsigned>(end.round_tally.failed),
      static_cast<unsigned>(end.round_tally.no_chip));
  if (end.store_error)
    return {
        said + ". The record of a chip could not be written, so the job ends: " + *end.store_error,
        true};
  if (end.numbers_used_up) return {said + ". The job's numbers are used up: the job ends.", true};
  if (session_ended) return {said + ". " + std::string(kJobHasEnded), true};
  return {said + ". Replace the chips, then press Start.", false};
}

std::array<std::string, kHistoryColumns> HistoryCells(const ChipRecord& chip) {
  return {LocalClock(chip.end),
          chip.port,
          chip.serial,
          std::string(ResultName(chip.result)),
          chip.step,
          Format("%.1f s", chip.duration_s)};
}

}  // namespace velmora
