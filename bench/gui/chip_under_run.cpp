#include "chip_under_run.h"

#include "serial/pause.h"

namespace velmora::bench {
namespace {

// The chip reports a run once the answer to finish is out, or half a second after the host
// closed the port for good.
constexpr std::chrono::milliseconds kRunEndWait(5000);

}  // namespace

ChipUnderRun::ChipUnderRun(const sim::SimOptions& options, std::vector<std::uint8_t> image)
    : image_(std::move(image)), options_(options) {}

bool ChipUnderRun::Start(std::string& error) {
  file_ = folder_.path() / "code.bin";
  if (!folder_.Made() || !WriteFileBytes(file_, image_)) {
    error = "cannot write the code file in a temporary folder";
    return false;
  }
  options_.link = folder_.path() / "ports" / "COM1";
  chip_ = std::make_unique<sim::Simulator>(options_);
  // A thread takes its timer slack from the thread that makes it: the simulator's is made here.
  const FineTimerScope fine;
  return chip_->Start(error);
}

std::optional<sim::RunReport> ChipUnderRun::Collect(std::string& error) {
  if (!chip_) {
    error = "the chip was not started";
    return std::nullopt;
  }
  std::optional<sim::RunReport> run = chip_->WaitForRunEnd(kRunEndWait);
  if (!run) {
    error = "the chip reported no end of the run";
  } else if (run->end != sim::RunEnd::kFinished) {
    error = "the chip's run ended " + std::string(sim::RunEndName(run->end));
  } else if (run->image != image_) {
    error = "the chip's image differs from the file";
  } else {
    return run;
  }
  return std::nullopt;
}

}  // namespace velmora::bench
