#include "production/chip_run.h"

#include "image/code_image.h"
#include "isp/detect_target.h"
#include "isp/isp_protocol.h"
#include "isp/isp_texts.h"
#include "isp/program_target.h"
#include "isp/transfers.h"
#include "production/chip_image.h"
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

// The chip's image: the job's, or its own copy with its number. The number is recorded as
// written just before the first block that holds a byte of its field is sent.
class ChipImage : public BlockGate {
 public:
  ChipImage(const Job& job, ChipNumbers* numbers) : job_(job), numbers_(numbers) {}

  // Takes a number for the chip just found, for a job that numbers its chips; false, with why
  // in `skipped`, when there is none for it.
  [[nodiscard]] bool TakeNumber(ChipRecord& record, std::string& skipped) {
    if (numbers_ == nullptr) return true;
    number_ = numbers_->Reserve(skipped);
    if (!number_) return false;
    record.reserved_number = number_;
    own_ = NumberedImage(job_, *number_);
    return true;
  }
  [[nodiscard]] std::span<const std::uint8_t> Bytes() const {
    return number_ ? std::span(own_) : job_.Image().Bytes();
  }
  [[nodiscard]] bool MaySend(std::uint32_t block) override {
    if (!number_ || written_ || block < job_.Serial()->address / BlockSize) return true;
    written_ = numbers_->MarkWritten(*number_, write_error_);
    return written_;
  }
  // The number reached the chip's port (its block was sent, or was about to be).
  [[nodiscard]] bool Written() const { return written_; }
  // Why the number could not be recorded as written; none when it was, or was not asked.
  [[nodiscard]] std::optional<std::string> WriteFailure() const {
    if (!number_ || written_ || write_error_.empty()) return std::nullopt;
    return write_error_;
  }

 private:
  const Job& job_;
  ChipNumbers* numbers_;
  std::optional<std::uint64_t> number_;
  std::vector<std::uint8_t> own_;
  bool written_ = false;
  std::string write_error_;
};

// The steps, each ending the chip where it fails; the port is left for the caller to close.
// None when the socket sits the round out (no number for its chip).
std::optional<Ending> RunSteps(ChipImage& image, IspRun& run, SerialPort& port, SocketView& view,
                               std::span<const ComPortName> port_list, ChipRecord& record,
                               std::string& skipped) {
  const auto ended = [&](ChipResult result) { return Ending{result, StepOf(view)}; };
  if (run.StopRequested()) return Ending{ChipResult::kAborted, {}};
  // 1. Detection. No box and no stop: nobody answered, which in a fixture is an empty socket.
  if (!DetectTarget(run, port, port_list, view)) {
    if (run.StopRequested()) return ended(ChipResult::kAborted);
    const bool empty_socket = view.Boxes().empty();
    view.AddBox(kNotReady);
    return ended(empty_socket ? ChipResult::kNoChip : ChipResult::kFail);
  }
  // 2. A chip is there: its number, and its image.
  if (!image.TakeNumber(record, skipped)) return std::nullopt;
  run.SplitIntoBlocks(static_cast<std::uint32_t>(image.Bytes().size()));
  run.block_gate = &image;
  // 3. The erase and the blocks.
  view.EnterState(SocketState::kErasing);
  if (!ProgramTarget(run, port, image.Bytes(), view)) {
    if (run.StopRequested()) return ended(ChipResult::kAborted);
    if (const std::optional<std::string> why = image.WriteFailure()) {
      view.AddBox(kNumberNotRecorded);
      view.ShowDetail(*why);
      return Ending{ChipResult::kFail, std::string(kStepNumber)};
    }
    const Ending failed = ended(ChipResult::kFail);
    view.AddBox(kProgramError);
    return failed;
  }
  // 4. The finish exchange; a chip that does not acknowledge it may not start its program.
  view.EnterState(SocketState::kFinishing);
  if (!SendByte(port, kFinish) || !ReceiveAck(port)) {
    view.AddBox(kFinishNotAcknowledged);
    return ended(ChipResult::kFail);
  }
  return Ending{ChipResult::kPass, {}};
}

// What the chip's record shows of its number and image.
void NoteImage(const Job& job, const ChipImage& image, ChipRecord& record) {
  record.image_sum = static_cast<std::uint16_t>(SumBytes(image.Bytes()));
  if (!image.Written()) return;
  record.serial_number = record.reserved_number;
  record.serial = job.Serial()->Shown(*record.reserved_number);
}

}  // namespace

ChipRun ProgramChip(const Job& job, std::size_t socket, std::uint32_t round,
                    const StopRequest& abort, StationObserver& observer, ChipNumbers* numbers,
                    PortObserver* trace) {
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
  ChipImage image(job, job.Serial() ? numbers : nullptr);
  IspRun run;
  run.SplitIntoBlocks(static_cast<std::uint32_t>(image.Bytes().size()));
  run.stop_request = &abort;
  run.detect_window = job.DetectWindow();
  ChipRun ran;
  std::optional<Ending> ending;
  {
    const FineTimerScope fine_timer;
    ending = RunSteps(image, run, port, view, std::span(&where.port, 1), record, ran.skipped);
  }
  port.CloseComPort();  // false when none is open, which is as good
  if (!ending) return ran;

  record.result = ending->result;
  record.step = ending->step;
  NoteImage(job, image, record);
  record.errors = view.Boxes();
  record.details = view.Details();
  record.end = ChipRecord::WallClock::now();
  record.duration_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  view.EnterState(SocketState::kEnded);
  ran.record = std::move(record);
  return ran;
}

}  // namespace velmora
