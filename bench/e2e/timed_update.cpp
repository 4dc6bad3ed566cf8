#include "timed_update.h"

#include <algorithm>
#include <optional>

#include "chip_start.h"
#include "cpu_time.h"
#include "isp/isp_protocol.h"
#include "isp/isp_texts.h"
#include "isp/part_catalogue.h"
#include "sim/simulator.h"
#include "stamped_view.h"

namespace velmora::bench {
namespace {

using sim::Direction;
using Time = BenchClock::time_point;

// The chip reports a run once the answer to finish is out, or half a second after the host
// closed the port for good.
constexpr std::chrono::milliseconds kRunEndWait(5000);

std::string Shown(std::string_view prefix, std::string_view text) {
  return std::string(prefix) + std::string(text);
}

// Start-up, Load File and the part, as the user does them before pressing Update.
bool PrepareWindow(CIspDlg& dlg, StampedView& view, const std::string& file, std::string_view part,
                   std::string& error) {
  dlg.OnInitDialog();
  if (!view.port_row) {
    error = "the simulated port was not found at start-up";
    return false;
  }
  view.file_choice = file;
  dlg.OnLoadFile();
  const std::optional<std::size_t> row = FindPart(part);
  if (!row || !view.Boxes().empty()) {
    error = "the file or the part was refused before the run";
    return false;
  }
  view.part_row = static_cast<int>(*row);
  view.Forget();
  return true;
}

// On the chip's clock: from its baud code going out to the erase command coming in. The host
// spends that time in its pause and in re-opening the port.
std::optional<Nanos> ChipPause(const sim::Transcript& transcript) {
  const auto is_code = [](const sim::TraceEntry& e) { return e.direction == Direction::kToHost; };
  const auto code = std::find_if(transcript.begin(), transcript.end(), is_code);
  const auto is_erase = [](const sim::TraceEntry& e) {
    return e.direction == Direction::kToChip && e.value == kErase;
  };
  const auto erase = std::find_if(code, transcript.end(), is_erase);
  if (erase == transcript.end()) return std::nullopt;
  return std::chrono::microseconds(erase->time_us - code->time_us);
}

// Cuts a passed run into its phases by the status texts and the pass box; the pause comes from
// the chip's side, since the host shows nothing between its pause and the erase.
bool CutIntoPhases(const StampedView& view, Time begin, Time end, const sim::Transcript& chip,
                   PhaseTimes& phases) {
  const auto detecting = view.FirstShown(Shown("status: ", kDetectingStatus));
  const auto detected = view.FirstShown(Shown("status: ", kDetectedStatus));
  const auto programming = view.FirstShown(Shown("status: ", kProgrammingStatus));
  const auto passed = view.FirstShown(Shown("box PASS: ", kUpdated));
  const std::optional<Nanos> pause = ChipPause(chip);
  if (!detecting || !detected || !programming || !passed || !pause) return false;
  phases[Phase::kPrepare] = *detecting - begin;
  phases[Phase::kDetection] = *detected - *detecting;
  phases[Phase::kPause] = *pause;
  phases[Phase::kErase] = (*programming - *detected) - *pause;
  phases[Phase::kBlocks] = *passed - *programming;
  phases[Phase::kFinish] = end - *passed;
  return true;
}

// From the detection status to the first status after it: found, or not found.
Nanos DetectionSpan(const StampedView& view) {
  const auto detecting = view.FirstShown(Shown("status: ", kDetectingStatus));
  auto ended = view.FirstShown(Shown("status: ", kDetectedStatus));
  if (!ended) ended = view.FirstShown(Shown("status: ", kNotFoundStatus));
  return detecting && ended ? *ended - *detecting : Nanos{};
}

struct Span {
  Time begin{};
  Time end{};
  Nanos cpu{};  // the processor time of this thread in between
};

// The run itself, with the window made and gone inside: the port is closed before the chip's
// run is collected.
std::optional<Span> TimeOnUpdate(const std::filesystem::path& folder, const std::string& file,
                                 const UpdateSetup& setup, StampedView& view, TimedUpdate& result) {
  CIspDlg dlg(view, Environment{folder, {}});
  if (!PrepareWindow(dlg, view, file, setup.part, result.error)) return std::nullopt;
  Span span;
  const Nanos cpu_before = ThreadCpuTime();
  span.begin = BenchClock::now();
  result.outcome = dlg.OnUpdate();
  span.end = BenchClock::now();
  span.cpu = ThreadCpuTime() - cpu_before;
  return span;
}

// What the chip saw, and the phases as both sides saw them.
void CollectRun(sim::Simulator& chip, const std::vector<std::uint8_t>& image,
                const StampedView& view, const Span& span, TimedUpdate& result) {
  result.on_update = span.end - span.begin;
  result.cpu = span.cpu;
  result.boxes = view.Boxes();
  result.detection = DetectionSpan(view);
  const std::optional<sim::RunReport> run = chip.WaitForRunEnd(kRunEndWait);
  if (!run) {
    result.error = "the chip reported no end of the run";
    return;
  }
  result.chip = *run;
  result.image_matches = run->image == image;
  if (result.outcome == UpdateOutcome::kPassed &&
      !CutIntoPhases(view, span.begin, span.end, run->transcript, result.phases)) {
    result.error = "the run cannot be cut into its phases";
  }
}

}  // namespace

TimedUpdate RunTimedUpdate(const UpdateSetup& setup) {
  TimedUpdate result;
  // Declared in this order so that the window goes first (closing the port), then the chip
  // (removing its link), then the folder.
  const ScratchFolder folder;
  const std::vector<std::uint8_t> image = TestImage(setup.code_size);
  const std::filesystem::path file = folder.path() / "code.bin";
  if (!folder.Made() || !WriteFileBytes(file, image)) {
    result.error = "cannot write the code file in a temporary folder";
    return result;
  }
  sim::SimOptions options = setup.chip;
  options.link = folder.path() / "ports" / "COM1";
  sim::Simulator chip(options);
  if (!StartChip(chip, setup.fine_chip_timer, result.error)) return result;
  StampedView view;
  const std::optional<Span> span = TimeOnUpdate(folder.path(), file.string(), setup, view, result);
  if (span) CollectRun(chip, image, view, *span, result);
  chip.Stop();
  return result;
}

}  // namespace velmora::bench
