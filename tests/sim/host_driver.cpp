/*
 * Plays the host's side of the protocol against a simulated chip and reports where it stopped.
 * DriveHost opens the port, probes for a baud code, pauses, reopens the port if the script says
 * so, and then erases, sends the image in blocks and finishes. The first step that fails ends the
 * run, and its HostStop value becomes the outcome.
 */
#include "host_driver.h"

#include <numeric>
#include <span>
#include <thread>

#include "scripted_host.h"
#include "sim/boot_loader_bytes.h"

namespace velmora::sim::testing {
namespace {

constexpr std::uint8_t kProbe = 0x00;
constexpr std::uint8_t kErase = 0xC1;
constexpr std::uint8_t kBlock = 0xC2;
constexpr std::uint8_t kFinish = 0xC3;
constexpr std::uint8_t kAck = 0x5A;
constexpr std::uint8_t kOk = 0xA5;
// Must fit the one-byte length that SendBlock sends.
constexpr std::size_t kBlockBytes = 128;

[[nodiscard]] bool IsBaudCode(std::uint8_t byte) {
  return wire::BaudOfCode(byte) != 0;
}

// Reads one byte; a timeout, a hang-up, an error and a wrong value all count as failure.
[[nodiscard]] bool Got(ScriptedHost& host, std::chrono::milliseconds wait, std::uint8_t value) {
  const HostRead read = host.Read(wait);
  return read.result == HostReadResult::kByte && read.value == value;
}

// Probes until a baud code comes; every byte of an answer is read before the next probe.
[[nodiscard]] bool Detect(ScriptedHost& host, const HostScript& script, std::uint8_t& code) {
  for (int probe = 0; probe < script.max_probes; ++probe) {
    if (!host.WriteByte(kProbe)) return false;
    // Bytes that are no baud code are skipped without a new probe: of FF 5A 73, the first two are
    // passed over and 73 is returned. The inner loop ends when a read brings no byte, and then the
    // next probe goes out.
    for (HostRead read = host.Read(script.probe_silence); read.result == HostReadResult::kByte;
         read = host.Read(script.probe_silence)) {
      if (IsBaudCode(read.value)) {
        code = read.value;
        return true;
      }
    }
  }
  return false;
}

[[nodiscard]] HostStop Erase(ScriptedHost& host, const HostScript& script) {
  // A failed write is reported the same way as a missing ack.
  if (!host.WriteByte(kErase) || !Got(host, script.reply_wait, kAck)) return HostStop::kEraseAck;
  if (!Got(host, script.reply_wait, kOk)) return HostStop::kEraseStatus;
  return HostStop::kDone;
}

[[nodiscard]] HostStop SendBlock(ScriptedHost& host, const HostScript& script,
                                 std::span<const std::uint8_t> data) {
  if (!host.WriteByte(kBlock) || !Got(host, script.reply_wait, kAck)) return HostStop::kBlockAck;
  const std::uint32_t sum = std::accumulate(data.begin(), data.end(), std::uint32_t{0});
  // The && chain keeps the wire order and stops at the first write that fails.
  const bool sent = host.WriteByte(static_cast<std::uint8_t>(data.size())) && host.Write(data) &&
                    host.WriteByte(static_cast<std::uint8_t>(sum >> 8)) &&
                    host.WriteByte(static_cast<std::uint8_t>(sum & 0xFF));
  if (!sent || !Got(host, script.reply_wait, kOk)) return HostStop::kBlockStatus;
  return HostStop::kDone;
}

[[nodiscard]] HostStop Program(ScriptedHost& host, const HostScript& script, HostOutcome& outcome) {
  if (const HostStop stop = Erase(host, script); stop != HostStop::kDone) return stop;
  const std::span<const std::uint8_t> image(script.image);
  for (std::size_t at = 0; at < image.size(); at += kBlockBytes) {
    const HostStop stop =
        SendBlock(host, script, image.subspan(at, std::min(kBlockBytes, image.size() - at)));
    if (stop != HostStop::kDone) return stop;
    // The count before the increment is the index of the block just accepted, so 0 matches after
    // the first block. An unset option equals no number, but the increment still takes place.
    if (script.hang_up_after_block == outcome.blocks_accepted++) {
      // Only a hang-up counts as the expected end; a timeout or a further byte is reported as
      // kBlockAck.
      const bool died = host.Read(script.reply_wait).result == HostReadResult::kHangUp;
      return died ? HostStop::kHungUp : HostStop::kBlockAck;
    }
  }
  if (!host.WriteByte(kFinish) || !Got(host, script.reply_wait, kAck)) return HostStop::kFinishAck;
  return HostStop::kDone;
}

}  // namespace

HostOutcome DriveHost(ScriptedHost& host, const std::string& path, const HostScript& script) {
  HostOutcome outcome;
  if (!host.Open(path)) return outcome;
  // The outcome starts as kCannotOpen, so it has to change once the port is open.
  outcome.stop = HostStop::kNotDetected;
  if (!Detect(host, script, outcome.baud_code)) return outcome;
  std::this_thread::sleep_for(script.pause_after_detection);
  if (script.reopen_after_detection) {
    host.Close();
    if (!host.Open(path)) {
      // The baud code already found stays in the outcome.
      outcome.stop = HostStop::kCannotOpen;
      return outcome;
    }
  }
  outcome.stop = Program(host, script, outcome);
  return outcome;
}

HostOutcome DriveHost(const std::string& path, const HostScript& script) {
  ScriptedHost host;
  return DriveHost(host, path, script);
}

}  // namespace velmora::sim::testing
