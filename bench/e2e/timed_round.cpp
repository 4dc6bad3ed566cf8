#include "timed_round.h"

#include <chrono>
#include <optional>

#include "chip_start.h"
#include "cpu_time.h"
#include "files/utf8_path.h"
#include "isp/part_catalogue.h"
#include "serial/port_mapper.h"
#include "stamped_view.h"
#include "support/test_image.h"

namespace velmora::bench {
namespace {

// The chip reports a run once the answer to finish is out, or half a second after a host that
// failed closed the port for good.
constexpr std::chrono::milliseconds kRunEndWait(5000);

// Where a chip that did not pass stopped, the boxes a window would have shown and the system's
// reasons below them.
std::string WhyFailed(const ChipRecord& chip) {
  std::string why =
      std::string(ResultName(chip.result)) + " at \"" + chip.step + "\": " + chip.ErrorText();
  for (const std::string& detail : chip.details)
    why += " [" + detail + "]";
  return why;
}

// How the chip saw the same run: a host's failure shows whether the chip had gone quiet or was
// still waiting for the host.
std::string ChipSide(const std::optional<sim::RunReport>& served) {
  if (!served) return "; the chip reported no end of its run";
  return "; the chip's run: " + std::string(sim::RunEndName(served->end)) + ", " +
         std::to_string(served->blocks_written) + " blocks written, its worst reply " +
         std::to_string(served->times.worst_send_lateness_us) + " us late";
}

// The longest silence of the host during a run, and of the chip: which side stopped.
std::string Gaps(const sim::RunReport& run) {
  std::int64_t host = 0, chip = 0, last_host = -1, last_chip = -1;
  for (const sim::TraceEntry& entry : run.transcript) {
    const bool from_host = entry.direction == sim::Direction::kToChip;
    std::int64_t& last = from_host ? last_host : last_chip;
    std::int64_t& longest = from_host ? host : chip;
    if (last >= 0) longest = std::max(longest, entry.time_us - last);
    last = entry.time_us;
  }
  return "; longest silence: host " + std::to_string(host / 1000) + " ms, chip " +
         std::to_string(chip / 1000) + " ms";
}

}  // namespace

bool TimedRound::Passed() const {
  for (const SocketRun& socket : sockets) {
    if (socket.result != ChipResult::kPass || !socket.image_matches) return false;
  }
  return !sockets.empty();
}

Nanos TimedRound::HostCpu() const {
  Nanos total{};
  for (const SocketRun& socket : sockets)
    total += socket.host_cpu;
  return total;
}

RoundFixture::RoundFixture(const RoundSetup& setup)
    : image_(support::TestImage(setup.code_size)), observer_(setup.sockets) {
  if (!folder_.Made()) {
    error_ = "no scratch folder";
    return;
  }
  std::vector<ComPortName> ports;
  if (!StartChips(setup, ports) || !LoadJob(setup, ports)) return;
  if (!records_.BeginJob(job_->Identity(), error_)) return;
  line_ = std::make_unique<Station>(*job_, records_, observer_);
}

RoundFixture::~RoundFixture() = default;

// A chip per socket behind ports/COM1, ports/COM2, ...
bool RoundFixture::StartChips(const RoundSetup& setup, std::vector<ComPortName>& ports) {
  for (std::size_t socket = 0; socket < setup.sockets; ++socket) {
    const auto n = static_cast<std::uint32_t>(socket + 1);
    sim::SimOptions options = setup.chip;
    options.link = folder_.path() / kPortsFolderName / ("COM" + std::to_string(n));
    chips_.push_back(std::make_unique<sim::Simulator>(options));
    if (!StartChip(*chips_.back(), setup.fine_chip_timer, error_)) return false;
    ports.push_back(MakeComPortName(n));
  }
  return true;
}

bool RoundFixture::LoadJob(const RoundSetup& setup, const std::vector<ComPortName>& ports) {
  const std::filesystem::path file = folder_.path() / "code.bin";
  const std::optional<std::size_t> part = FindPart(setup.part);
  if (!support::WriteFileBytes(file, image_) || !part) {
    error_ = "cannot write the code file, or no part " + setup.part;
    return false;
  }
  JobSettings settings;
  settings.file_path = Utf8FromPath(file);
  settings.part_row = *part;
  settings.ports = ports;
  // The Update command's probes, which the floor's detection assumes.
  settings.detect_window = std::nullopt;
  settings.settings_folder = folder_.path();
  // No default devices: a port without its ports/ entry opens nothing rather than a real
  // serial device of this machine.
  settings.default_devices = {};
  StampedView view;
  job_ = Job::Load(settings, view);
  if (job_) return true;
  const std::vector<std::string> boxes = view.Boxes();
  error_ = "the job was refused: " + (boxes.empty() ? std::string("no box") : boxes.front());
  return false;
}

TimedRound RoundFixture::Run() {
  TimedRound round;
  if (!line_) return round;
  observer_.Forget();
  const Nanos cpu_before = ProcessCpuTime();
  const BenchClock::time_point begin = BenchClock::now();
  line_->RunRound(never_);
  round.wall = BenchClock::now() - begin;
  round.process_cpu = ProcessCpuTime() - cpu_before;
  round.number = line_->Rounds();
  for (std::size_t socket = 0; socket < chips_.size(); ++socket)
    round.sockets.push_back(Collect(socket, round.number));
  return round;
}

// A socket's time is its record's duration. The engine reads the monotonic clock on the
// socket's thread just before it opens the port and just after it closes it, around the same
// steps that timed_update times around OnUpdate (detection to the finish exchange). Timing them
// from here as timed_update does would mean running ProgramChip on threads of our own instead
// of RunRound, and then the engine's threads and record keeping would not be what is measured;
// what they add around the chips shows in the round's wall time instead.
std::vector<std::string> RoundFixture::SkipChipRuns() {
  std::vector<std::string> unfinished;
  for (std::size_t socket = 0; socket < chips_.size(); ++socket) {
    std::optional<sim::RunReport> served = chips_[socket]->WaitForRunEnd(kRunEndWait);
    for (; served; served = chips_[socket]->WaitForRunEnd(std::chrono::milliseconds(0))) {
      if (served->end != sim::RunEnd::kFinished)
        unfinished.push_back("COM" + std::to_string(socket + 1) + ChipSide(served) + Gaps(*served));
    }
  }
  return unfinished;
}

SocketRun RoundFixture::Collect(std::size_t socket, std::uint32_t round) {
  SocketRun run;
  run.host_cpu = observer_.HostCpu(socket);
  // Collected whatever the record says, so that the next round's run is the next one reported.
  const std::optional<sim::RunReport> served = chips_[socket]->WaitForRunEnd(kRunEndWait);
  const std::optional<ChipRecord> chip = records_.Find(round, job_->Sockets()[socket].port.Shown());
  if (!chip) {
    run.why = "no record";
    return run;
  }
  run.result = chip->result;
  run.duration = std::chrono::duration_cast<Nanos>(std::chrono::duration<double>(chip->duration_s));
  run.image_matches = served && served->end == sim::RunEnd::kFinished && served->image == image_;
  if (chip->result != ChipResult::kPass) {
    run.why = WhyFailed(*chip) + ChipSide(served) + (served ? Gaps(*served) : std::string());
  } else if (!run.image_matches) {
    run.why = "passed" + ChipSide(served) +
              (served && served->image != image_ ? "; its image differs from the file" : "");
  }
  return run;
}

}  // namespace velmora::bench
