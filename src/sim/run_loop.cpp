#include "sim/run_loop.h"

#include <algorithm>
#include <deque>

#include "sim/boot_loader.h"
#include "sim/wire_model.h"

namespace velmora::sim {
namespace {

// A byte of the chip's on its way, with the moment the host may have it.
struct Outgoing {
  std::uint8_t value = 0;
  SimTime delivery{};
  std::uint32_t baud = 0;
  bool hang_up_after = false;
  bool ends_run = false;
};

[[nodiscard]] std::optional<SimTime> Earlier(std::optional<SimTime> a, std::optional<SimTime> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

class RunLoop {
 public:
  RunLoop(const SimOptions& options, const FaultPlan& faults, MasterPort& port, RunBoard& board)
      : options_(options),
        port_(port),
        board_(board),
        chip_({options.baud_code, faults, {options.erase_time, options.block_time}}),
        wire_(options.adapter_latency) {}

  RunOutcome Serve(const CarriedBytes& carried) {
    host_present_published_ = port_.host_present();
    board_.SetHostPresent(host_present_published_);
    if (!carried.bytes.empty()) HearAll(carried.bytes, carried.seen);
    while (!end_) {
      HandleEvent(port_.Wait(NextDeadline()));
      PublishHostPresence();
      SendDue();
      CheckTimers();
    }
    return {*end_, Times(), std::move(carried_)};
  }

 private:
  [[nodiscard]] std::optional<RunTimes> Times() const {
    if (!origin_) return std::nullopt;
    RunTimes times;
    times.duration_us = MicrosBetween(*origin_, SimClock::now());
    if (opened_at_) times.open_to_first_byte_us = MicrosBetween(*opened_at_, *origin_);
    times.worst_send_lateness_us = worst_send_lateness_us_;
    return times;
  }

  // Only a change goes to the board: a byte costs no lock for it.
  void PublishHostPresence() {
    if (port_.host_present() == host_present_published_) return;
    host_present_published_ = port_.host_present();
    board_.SetHostPresent(host_present_published_);
  }

  void HandleEvent(PortEvent event) {
    switch (event) {
      case PortEvent::kInput:
        HearInput();
        break;
      case PortEvent::kHostLeft:
        host_left_at_ = SimClock::now();
        break;
      case PortEvent::kHostBack:
        host_left_at_.reset();
        if (!origin_) opened_at_ = SimClock::now();
        break;
      case PortEvent::kStop:
        end_ = RunEnd::kStopped;
        break;
      case PortEvent::kError:
        end_ = RunEnd::kPortError;
        break;
      case PortEvent::kDeadline:
        break;
    }
  }

  void HearInput() {
    std::vector<std::uint8_t> bytes;
    if (!port_.Read(bytes)) {
      end_ = RunEnd::kPortError;
      return;
    }
    const SimTime seen = SimClock::now();
    if (!port_.host_present()) host_left_at_ = seen;
    HearAll(bytes, seen);
  }

  // Bytes that came in one piece share the moment they were seen; the wire model spaces them.
  void HearAll(const std::vector<std::uint8_t>& bytes, SimTime seen) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (!Hear(bytes[i], seen)) {
        carried_ = {{bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end()}, seen};
        end_ = RunEnd::kRestarted;
        return;
      }
    }
  }

  // False when the byte starts a new run instead.
  [[nodiscard]] bool Hear(std::uint8_t byte, SimTime seen) {
    const HostByteTiming timing = wire_.HostByte(seen);
    const ChipResponse response = chip_.Hear(byte, timing.arrival);
    if (response.event == ChipEvent::kRestart) return false;
    Record(Direction::kToChip, seen, byte, timing.baud);
    Schedule(response, timing.arrival);
    Publish(response.event);
    return true;
  }

  // The chip answers once it has the byte and has done its work; its bytes then queue for the
  // line, and the rate changes once the baud code is off the line.
  void Schedule(const ChipResponse& response, SimTime arrival) {
    SimTime ready = arrival;
    for (const Reply& reply : response.replies) {
      ready += reply.work;
      const ChipByteTiming timing = wire_.ChipByte(ready);
      if (reply.switch_to_baud != 0) wire_.SwitchBaud(timing.sent, reply.switch_to_baud);
      outgoing_.push_back({reply.value, timing.delivery, timing.baud, reply.hang_up_after, false});
    }
    if (response.event == ChipEvent::kFinished && !outgoing_.empty()) {
      outgoing_.back().ends_run = true;
    }
  }

  void Publish(ChipEvent event) {
    if (event == ChipEvent::kDetected) board_.SetBaud(wire::BaudOfCode(options_.baud_code));
    if (event == ChipEvent::kErased || event == ChipEvent::kBlockWritten) {
      board_.SyncImage(chip_.Image(), chip_.BlocksWritten());
    }
  }

  void SendDue() {
    while (!end_ && !outgoing_.empty() && outgoing_.front().delivery <= SimClock::now()) {
      const Outgoing byte = outgoing_.front();
      outgoing_.pop_front();
      // A byte the host is not there to take is lost, as on a real line; it was sent all the same.
      [[maybe_unused]] const bool delivered = port_.Write(byte.value);
      const SimTime now = SimClock::now();
      worst_send_lateness_us_ =
          std::max(worst_send_lateness_us_, MicrosBetween(byte.delivery, now));
      Record(Direction::kToHost, now, byte.value, byte.baud);
      if (byte.hang_up_after) hang_up_at_ = now + kHangUpHold;
      if (byte.ends_run) end_ = RunEnd::kFinished;
    }
  }

  void CheckTimers() {
    if (end_) return;
    const SimTime now = SimClock::now();
    if (hang_up_at_ && now >= *hang_up_at_) {
      port_.HangUp();
      end_ = RunEnd::kHungUp;
    } else if (const auto gone = HostGoneAt(); gone && now >= *gone) {
      end_ = RunEnd::kHostLeft;
    }
  }

  // A host that leaves before its first byte has not begun a run: wait for it without a limit.
  [[nodiscard]] std::optional<SimTime> HostGoneAt() const {
    if (!host_left_at_ || !origin_) return std::nullopt;
    return *host_left_at_ + options_.reopen_grace;
  }

  [[nodiscard]] std::optional<SimTime> NextDeadline() const {
    std::optional<SimTime> next = Earlier(hang_up_at_, HostGoneAt());
    if (!outgoing_.empty()) next = Earlier(next, outgoing_.front().delivery);
    return next;
  }

  void Record(Direction direction, SimTime when, std::uint8_t value, std::uint32_t baud) {
    if (!origin_) origin_ = when;
    board_.Record({direction, MicrosBetween(*origin_, when), value, baud});
  }

  const SimOptions& options_;
  MasterPort& port_;
  RunBoard& board_;
  BootLoader chip_;
  WireModel wire_;
  std::deque<Outgoing> outgoing_;
  std::optional<SimTime> origin_;  // the run's first byte
  std::optional<SimTime> hang_up_at_;
  std::optional<SimTime> host_left_at_;
  std::optional<SimTime> opened_at_;  // the host's open before the run's first byte
  std::int64_t worst_send_lateness_us_ = 0;
  bool host_present_published_ = true;  // as the board last heard it
  std::optional<RunEnd> end_;
  CarriedBytes carried_;
};

}  // namespace

RunOutcome ServeRun(const SimOptions& options, const FaultPlan& faults, MasterPort& port,
                    RunBoard& board, const CarriedBytes& carried) {
  return RunLoop(options, faults, port, board).Serve(carried);
}

}  // namespace velmora::sim
