#include "isp/program_target.h"

#include <cassert>
#include <numeric>

#include "isp/isp_protocol.h"
#include "isp/isp_texts.h"
#include "isp/transfers.h"
#include "serial/pause.h"

namespace velmora {
namespace {

enum class EraseOutcome { kErased, kNoAnswer, kRefused };

EraseOutcome Erase(SerialPort& port) {
  std::uint8_t status = 0;
  if (!SendByte(port, kErase) || !ReceiveAck(port) || !ReceiveByte(port, status)) {
    return EraseOutcome::kNoAnswer;
  }
  return status == kStatusOk ? EraseOutcome::kErased : EraseOutcome::kRefused;
}

// Sends a byte and then pauses; false, without the pause, when the byte cannot be written.
bool SendAndPause(SerialPort& port, std::uint8_t byte, std::uint32_t pause_ms) {
  if (!SendByte(port, byte)) return false;
  PauseMs(pause_ms);
  return true;
}

// One block exchange: command, ack, length, data, the 16-bit sum high byte first, status.
bool SendProgramBlock(SerialPort& port, std::span<const std::uint8_t> block) {
  const std::uint32_t sum = std::accumulate(block.begin(), block.end(), std::uint32_t{0});
  if (!SendAndPause(port, kProgramBlock, kAfterCommandMs) || !ReceiveAck(port)) return false;
  if (!SendAndPause(port, static_cast<std::uint8_t>(block.size()), kAfterLengthMs)) return false;
  if (!SendBlock(port, block.data(), static_cast<std::uint32_t>(block.size()))) return false;
  PauseMs(kAfterDataMs);
  if (!SendAndPause(port, static_cast<std::uint8_t>(sum >> 8), kAfterSumByteMs) ||
      !SendAndPause(port, static_cast<std::uint8_t>(sum), kAfterSumByteMs)) {
    return false;
  }
  std::uint8_t status = 0;
  return ReceiveByte(port, status) && status == kStatusOk;
}

}  // namespace

bool ProgramTarget(const IspRun& run, SerialPort& port, std::span<const std::uint8_t> image,
                   DialogView& view) {
  // The caller splits this very image just before; a split of another one is a fault of the
  // program's, not of the chip's.
  assert(image.size() == std::size_t{run.BlockCount} * BlockSize + run.TailSize);

  // Erase; only a refusal by the chip has a box here.
  if (run.StopRequested()) return false;
  switch (Erase(port)) {
    case EraseOutcome::kNoAnswer:
      return false;
    case EraseOutcome::kRefused:
      view.ReportError(kEraseError);
      return false;
    case EraseOutcome::kErased:
      break;
  }

  // The bar counts the blocks.
  view.SetStatus(kProgrammingStatus);
  view.SetProgressRange(static_cast<std::uint16_t>(run.Blocks()));
  view.SetProgressStep(1);
  view.SetProgressPos(0);

  // The full blocks, then the partial one; the chip places them one after another from
  // address 0. The first refusal ends the run: nothing more is sent.
  for (std::uint32_t k = 0; k < run.Blocks(); ++k) {
    if (run.StopRequested()) return false;
    if (run.block_gate != nullptr && !run.block_gate->MaySend(k)) return false;
    const std::size_t length = k < run.BlockCount ? BlockSize : run.TailSize;
    if (!SendProgramBlock(port, image.subspan(std::size_t{k} * BlockSize, length))) return false;
    view.StepProgress();
  }
  return true;
}

}  // namespace velmora
