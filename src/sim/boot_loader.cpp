/*
 * Plays the chip's side of the programming protocol as a state machine fed one byte at a time.
 * Hear picks a handler by state: a probe leads to detection, commands follow, and a block command
 * leads through length, data and sum back to waiting for commands. Faults from the setup are
 * applied at the step they concern, either by changing the reply or by entering the hung state.
 * Replies are only described, with their delays and rate changes; sending them is left to the
 * caller.
 */
#include "sim/boot_loader.h"

#include <numeric>

#include "sim/boot_loader_bytes.h"

namespace velmora::sim {

BootLoader::BootLoader(const ChipSetup& setup) : setup_(setup) {}

ChipResponse BootLoader::Hear(std::uint8_t byte, SimTime arrival) {
  switch (state_) {
    case State::kListening:
      // Before detection the boot loader reacts to the probe alone.
      return byte == wire::kProbe ? HearProbe(arrival) : ChipResponse{};
    case State::kCommand:
      return HearCommand(byte, arrival);
    case State::kLength:
    case State::kData:
    case State::kSumHigh:
    case State::kSumLow:
      return HearBlockByte(byte);
    case State::kHung:
      // A hung chip comes back only through a reset, which the host follows with probes.
      if (byte == wire::kProbe && arrival - detected_at_ >= kStrayProbeWindow) {
        // Only the event tells of the restart: state and image stay as they are.
        return {{}, ChipEvent::kRestart};
      }
      return {};
    case State::kDone:
      return {};
  }
  return {};
}

// Probes are counted from 0: with first_answered_probe = 2, the first two get no answer and the
// third does.
ChipResponse BootLoader::HearProbe(SimTime arrival) {
  const std::uint32_t probe = probes_heard_++;
  const FaultPlan& faults = setup_.faults;
  if (faults.silent || probe < faults.first_answered_probe) return {};

  ChipResponse response{{}, ChipEvent::kDetected};
  if (faults.noise_before_code) {
    for (const std::uint8_t noise : kNoiseBytes)
      response.replies.push_back({noise});
  }
  // The rate change hangs on the code itself, so any noise before it still goes out at the old
  // rate.
  response.replies.push_back({setup_.baud_code, {}, wire::BaudOfCode(setup_.baud_code)});
  // The delay goes on whichever byte is first, noise or code, so it holds back the whole answer.
  response.replies.front().work = std::chrono::milliseconds(faults.late_answer_ms);
  state_ = State::kCommand;
  detected_at_ = arrival;
  return response;
}

ChipResponse BootLoader::HearCommand(std::uint8_t byte, SimTime arrival) {
  switch (byte) {
    case wire::kEraseCommand:
      return HearErase();
    case wire::kBlockCommand:
      return HearBlockCommand();
    case wire::kFinishCommand:
      return HearFinish();
    case wire::kProbe:
      if (arrival - detected_at_ >= kStrayProbeWindow) return {{}, ChipEvent::kRestart};
      return {};
    default:
      return {};
  }
}

ChipResponse BootLoader::HearErase() {
  if (setup_.faults.erase_no_ack) return Hang();
  // The image is emptied even when the erase is to report failure. block_index_ runs on, so block
  // faults count across erases.
  image_.clear();
  blocks_written_ = 0;
  const bool fails = setup_.faults.erase_bad_status;
  const std::uint8_t status = fails ? wire::kStatusFailed : wire::kStatusOk;
  return {{{wire::kAck}, {status, setup_.timing.erase_time}}, ChipEvent::kErased};
}

ChipResponse BootLoader::HearBlockCommand() {
  // An unset fault is an empty optional, which equals no index.
  if (setup_.faults.block_no_ack == block_index_) return Hang();
  state_ = State::kLength;
  return {{{wire::kAck}}, ChipEvent::kNone};
}

ChipResponse BootLoader::HearFinish() {
  if (setup_.faults.finish_no_ack) return Hang();
  state_ = State::kDone;
  const std::uint8_t answer = setup_.faults.finish_bad_ack ? kWrongFinishAck : wire::kAck;
  return {{{answer}}, ChipEvent::kFinished};
}

ChipResponse BootLoader::HearBlockByte(std::uint8_t byte) {
  switch (state_) {
    case State::kLength:
      block_length_ = byte;
      block_.clear();
      // A block of length 0 has no data byte to wait for. Without this, the first sum byte would
      // be taken as data.
      state_ = block_length_ == 0 ? State::kSumHigh : State::kData;
      return {};
    case State::kData:
      block_.push_back(byte);
      if (block_.size() == block_length_) state_ = State::kSumHigh;
      return {};
    case State::kSumHigh:
      // The high byte comes first: 0x01 then 0x2C gives 256 + 44 = 300.
      sum_sent_ = std::uint32_t{byte} << 8;
      state_ = State::kSumLow;
      return {};
    default:
      sum_sent_ |= byte;
      return EndBlock();
  }
}

bool BootLoader::BlockAcceptable() const {
  // The whole sum goes over the line: 128 * 255 fits in 16 bits.
  const std::uint32_t sum = std::accumulate(block_.begin(), block_.end(), std::uint32_t{0});
  // A block longer than the buffer is still taken in whole and refused only here, so its bytes are
  // never read as commands. Its sum fits too: 255 * 255 is 65025.
  return sum == sum_sent_ && block_length_ <= wire::kMaxBlockBytes &&
         image_.size() + block_length_ <= wire::kFlashBytes &&
         setup_.faults.block_bad_status != block_index_;
}

ChipResponse BootLoader::EndBlock() {
  // A refused block is not written, and the next block goes where this one would have.
  const bool accepted = BlockAcceptable();
  if (accepted) {
    image_.insert(image_.end(), block_.begin(), block_.end());
    ++blocks_written_;
  }
  Reply status{accepted ? wire::kStatusOk : wire::kStatusFailed, setup_.timing.block_time};
  state_ = State::kCommand;
  // The status still goes out, whether the block was accepted or refused; only then does the line
  // go dead.
  if (setup_.faults.hang_up_after_block == block_index_) {
    status.hang_up_after = true;
    state_ = State::kHung;
  }
  // Refused blocks count as well, so a fault's K is the number of the exchange, not of the block
  // written.
  ++block_index_;
  return {{status}, accepted ? ChipEvent::kBlockWritten : ChipEvent::kBlockRefused};
}

ChipResponse BootLoader::Hang() {
  state_ = State::kHung;
  return {};
}

}  // namespace velmora::sim
