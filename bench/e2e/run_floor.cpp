#include "run_floor.h"

#include <algorithm>
#include <cstdio>

#include "isp/isp_protocol.h"
#include "serial/com_timeouts.h"
#include "sim/boot_loader_bytes.h"
#include "sim/wire_model.h"

// The floor of a run, phase by phase. B is one byte on the line (bits per byte / rate), L the
// adapter's latency, which every byte of the chip's pays before the host can read it:
//
//   detection = DTR pulse + 2 * B9600 + L
//               the probe reaches the chip, its baud code comes back
//   pause     = the pause after the baud code (1000 ms)
//   erase     = 2 * B + erase_time + L
//               the command arrives, the chip erases, the status goes out; the ack travels
//               while the chip erases
//   block(n)  = max(pause after command, 2 * B + L)
//               the ack comes back while the host pauses; the host reads it after the pause
//             + pause after length (1 ms)
//             + max(pause after data + 2 * pause after a sum byte,
//                   (n + 3) * B + block_time + L)
//               the data and both sum bytes queue on the line one after another, so the pauses
//               after them run while they travel: the chip has the last sum byte (n + 2) * B
//               after the data was handed over, writes the block, and sends its status (B)
//   finish    = 2 * B + L
//
// Below 10000 baud the length byte is still on the line when the data comes; that remainder,
// B - 1 ms, is added to the data's wire term.

namespace velmora::bench {
namespace {

using std::chrono::milliseconds;

Nanos Ms(std::uint32_t ms) {
  return milliseconds(ms);
}

}  // namespace

LineModel LineModel::Of(const sim::SimOptions& options) {
  return {sim::wire::kDetectionBaud, sim::wire::BaudOfCode(options.baud_code),
          options.adapter_latency, options.erase_time, options.block_time};
}

Nanos LineModel::ByteTime() const {
  return sim::WireModel::ByteTime(baud);
}

Nanos LineModel::DetectByteTime() const {
  return sim::WireModel::ByteTime(detect_baud);
}

BlockTerms BlockFloor(const LineModel& line, std::uint32_t n) {
  const Nanos b = line.ByteTime();
  BlockTerms terms;
  terms.ack = 2 * b + line.latency;
  terms.command = std::max(Ms(kAfterCommandMs), terms.ack);
  terms.length = Ms(kAfterLengthMs);
  const Nanos length_left = std::max(Nanos{}, b - Ms(kAfterLengthMs));
  const Nanos pauses = Ms(kAfterDataMs) + 2 * Ms(kAfterSumByteMs);
  const Nanos wire = length_left + (n + 3) * b + line.block_time + line.latency;
  terms.tail = std::max(pauses, wire);
  return terms;
}

PhaseTimes UpdateFloor(const LineModel& line, std::uint32_t code_size) {
  const Nanos b = line.ByteTime();
  PhaseTimes floor;
  floor[Phase::kDetection] = Ms(kDtrPulseMs) + 2 * line.DetectByteTime() + line.latency;
  floor[Phase::kPause] = Ms(kBaudSwitchPauseMs);
  floor[Phase::kErase] = 2 * b + line.erase_time + line.latency;
  floor[Phase::kBlocks] = (code_size / BlockSize) * BlockFloor(line, BlockSize).Total();
  if (code_size % BlockSize != 0)
    floor[Phase::kBlocks] += BlockFloor(line, code_size % BlockSize).Total();
  floor[Phase::kFinish] = 2 * b + line.latency;
  return floor;
}

Nanos SilentDetectionFloor() {
  // The port is opened at the detection rate with the time-outs (t, 1, t, 1, t).
  const ComTimeouts detection{kDetectTimeoutMs, 1, kDetectTimeoutMs, 1, kDetectTimeoutMs};
  const std::uint64_t read_ms = ReadTimeLimitMs(detection, 1).value_or(0);
  return Ms(kDtrPulseMs) + DetectAttempts * milliseconds(read_ms);
}

std::string FloorFormula(const LineModel& line) {
  char text[1024];
  const int written = std::snprintf(
      text, sizeof text,
      "  B = %u bits / %u baud = %.2f us, B9600 = %.2f us, L = %.1f ms, erase_time = %.1f ms, "
      "block_time = %.1f ms\n"
      "  detection = DTR %u ms + 2*B9600 + L\n"
      "  pause     = %u ms\n"
      "  erase     = 2*B + erase_time + L\n"
      "  block(n)  = max(%u ms, 2*B + L) + %u ms + max(%u ms + 2*%u ms, (n+3)*B + block_time + "
      "L)\n"
      "  block(128) = %.3f ms\n"
      "  finish    = 2*B + L\n",
      sim::wire::kBitsPerByte, line.baud, Millis(line.ByteTime()) * 1e3,
      Millis(line.DetectByteTime()) * 1e3, Millis(line.latency), Millis(line.erase_time),
      Millis(line.block_time), kDtrPulseMs, kBaudSwitchPauseMs, kAfterCommandMs, kAfterLengthMs,
      kAfterDataMs, kAfterSumByteMs, Millis(BlockFloor(line, BlockSize).Total()));
  return written > 0 ? std::string(text) : std::string();
}

}  // namespace velmora::bench
