#pragma once

#include <cstdint>
#include <vector>

#include "sim/fault_plan.h"
#include "sim/sim_time.h"

namespace velmora::sim {

// How long the chip's own work takes, apart from the line.
struct ChipTiming {
  Nanos erase_time{};  // from the erase command's arrival to its status
  Nanos block_time{};  // from a block's last sum byte to its status
};

struct ChipSetup {
  std::uint8_t baud_code = 0x73;  // the answer to a probe; must name a rate
  FaultPlan faults;
  ChipTiming timing;
};

// One byte that the chip puts on the line.
struct Reply {
  std::uint8_t value = 0;
  Nanos work{};                      // the chip is busy this long before it starts to send
  std::uint32_t switch_to_baud = 0;  // not 0: the chip's rate once this byte is out
  bool hang_up_after = false;        // the line goes dead once the host has had this byte
};

enum class ChipEvent {
  kNone,
  kDetected,      // a probe was answered
  kErased,        // the image is empty again
  kBlockWritten,  // the image grew by one block
  kBlockRefused,  // a block was answered with a failed status
  kFinished,      // finish was answered: the run is over once the answer is out
  kRestart,       // a probe long after detection: the chip was reset, a new run begins
};

struct ChipResponse {
  std::vector<Reply> replies;
  ChipEvent event = ChipEvent::kNone;
};

// The boot loader itself, without a line or a clock of its own: it hears one byte at a time,
// stamped with the moment the byte had fully arrived, and says what it sends back. Commands it
// does not know are ignored: the real boot loader acts only on its three commands, and after
// detection the line still carries the host's last probes, which reached it at the old rate.
class BootLoader {
 public:
  explicit BootLoader(const ChipSetup& setup);

  [[nodiscard]] ChipResponse Hear(std::uint8_t byte, SimTime arrival);

  // The programmed image: every accepted block since the last erase, one after another from 0.
  [[nodiscard]] const std::vector<std::uint8_t>& Image() const { return image_; }
  [[nodiscard]] std::uint32_t BlocksWritten() const { return blocks_written_; }
  [[nodiscard]] bool Detected() const { return state_ != State::kListening; }

 private:
  enum class State { kListening, kCommand, kLength, kData, kSumHigh, kSumLow, kHung, kDone };

  [[nodiscard]] ChipResponse HearProbe(SimTime arrival);
  [[nodiscard]] ChipResponse HearCommand(std::uint8_t byte, SimTime arrival);
  [[nodiscard]] ChipResponse HearErase();
  [[nodiscard]] ChipResponse HearBlockCommand();
  [[nodiscard]] ChipResponse HearFinish();
  [[nodiscard]] ChipResponse HearBlockByte(std::uint8_t byte);
  [[nodiscard]] ChipResponse EndBlock();
  [[nodiscard]] bool BlockAcceptable() const;
  [[nodiscard]] ChipResponse Hang();

  ChipSetup setup_;
  State state_ = State::kListening;
  std::uint32_t probes_heard_ = 0;
  SimTime detected_at_{};
  std::uint32_t block_index_ = 0;  // block exchanges begun, counted from 0
  std::uint32_t blocks_written_ = 0;
  std::uint32_t block_length_ = 0;
  std::vector<std::uint8_t> block_;
  std::uint32_t sum_sent_ = 0;
  std::vector<std::uint8_t> image_;
};

// A probe this long after detection cannot be a leftover of the host's probe loop (the host
// pauses a whole second before its first command), so the chip takes it as a fresh start.
inline constexpr Nanos kStrayProbeWindow = std::chrono::milliseconds(500);

}  // namespace velmora::sim
