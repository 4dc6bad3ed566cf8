#include "production/chip_run.h"

#include "app/app_texts.h"
#include "isp/detect_target.h"
#include "isp/isp_protocol.h"
#include "isp/isp_texts.h"
#include "isp/program_target.h"
#include "isp/transfers.h"
#include "production/production_texts.h"
#include "production/socket_view.h"
#include "serial/pause.h"

namespace velmora {
namespace {

struct Ending {
  ChipResult result;
  std::string step;
};

// Where a chip that failed in `view`'s present state stopped.
std::string StepOf(const SocketView& view) {
  switch (view.State()) {
    case SocketState::kIdle:
    case SocketState::kDetecting:
      // A port that never opened is told apart from a chip that did not answer.
      if (!view.Boxes().empty() && view.Boxes().front() == kPortCannotBeOpened)
        return std::string(kStepOpen);
      return std::string(kStepDetect);
    case SocketState::kErasing:
      return std::string(kStepErase);
    case SocketState::kProgramming:
      return std::string(kStepBlockPrefix) + std::to_string(view.Done());
    case SocketState::kFinishing:
    case SocketState::kEnded:
      return std::string(kStepFinish);
  }
  return {};
}

// The steps, each ending the chip where it fails; the port is left for the caller to close.
Ending RunSteps(std::span<const std::uint8_t> image, IspRun& run, SerialPort& port,
                SocketView& view, std::span<const ComPortName> port_list) {
  const auto ended = [&](ChipResult result) { return Ending{result, StepOf(view)}; };
  if (run.StopRequested()) return {ChipResult::kAborted, {}};
  // 1. Detection. No box and no stop: nobody answered, which in a fixture is an empty socket.
  if (!DetectTarget(run, port, port_list, view)) {
    if (run.StopRequested()) return ended(ChipResult::kAborted);
    const bool empty_socket = view.Boxes().empty();
    view.AddBox(kNotReady);
    return ended(empty_socket ? ChipResult::kNoChip : ChipResult::kFail);
  }
  // 2. The erase and the blocks.
  view.EnterState(SocketState::kErasing);
  if (!ProgramTarget(run, port, image, view)) {
    if (run.StopRequested()) return ended(ChipResult::kAborted);
    const Ending failed = ended(ChipResult::kFail);
    view.AddBox(kProgramError);
    return failed;
  }
  // 3. The finish exchange; a chip that does not acknowledge it may not start its program.
  view.EnterState(SocketState::kFinishing);
  if (!SendByte(port, kFinish) || !ReceiveAck(port)) {
    view.AddBox(kFinishNotAcknowledged);
    return ended(ChipResult::kFail);
  }
  return {ChipResult::kPass, {}};
}

}  // namespace

ChipRecord ProgramChip(const ProductionJob& job, std::size_t socket, std::uint32_t round,
                       std::span<const std::uint8_t> image, const StopRequest& abort,
                       ProductionObserver& observer, PortObserver* trace) {
  const Socket& where = job.Sockets()[socket];
  ChipRecord record;
  record.port = std::string(where.port.Shown());
  record.device = where.device;
  record.round = round;
  record.start = ChipRecord::WallClock::now();
  const auto started = std::chrono::steady_clock::now();

  SocketView view(socket, observer);
  SerialPort port(job.Mapper());
  port.SetObserver(trace);
  IspRun run;
  run.SplitIntoBlocks(static_cast<std::uint32_t>(image.size()));
  run.stop_request = &abort;
  run.detect_window = job.DetectWindow();
  {
    const FineTimerScope fine_timer;
    const Ending ending = RunSteps(image, run, port, view, std::span(&where.port, 1));
    record.result = ending.result;
    record.step = ending.step;
  }
  port.CloseComPort();  // false when none is open, which is as good

  record.errors = view.Boxes();
  record.details = view.Details();
  record.end = ChipRecord::WallClock::now();
  record.duration_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  view.EnterState(SocketState::kEnded);
  return record;
}

}  // namespace velmora
