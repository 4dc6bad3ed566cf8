#include "read_wake_check.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "serial/com_device.h"
#include "serial/pause.h"
#include "serial/posix/fd_wait.h"
#include "sim/file_descriptor.h"
#include "sim/pseudo_terminal.h"
#include "stamped_view.h"

namespace velmora::bench {
namespace {

constexpr std::uint32_t kReadLimitMs = 200;

// The writer's clock reading just before its latest write, shared with the reader.
struct WriteStamp {
  std::atomic<BenchClock::rep> ticks{0};
  std::atomic<bool> reader_gone{false};
};

// Writes one byte per repetition through `write_one`, each after 0.3 to 1.3 ms, so that the
// reader is back in its wait when the byte comes; notes the time just before each write.
void WriteBytes(std::uint32_t repetitions, WriteStamp& stamp,
                const std::function<bool()>& write_one) {
  const FineTimerScope fine_timer;
  std::minstd_rand random(2026);
  std::uniform_int_distribution<int> gap_us(300, 1300);
  for (std::uint32_t i = 0; i < repetitions && !stamp.reader_gone; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(gap_us(random)));
    stamp.ticks = BenchClock::now().time_since_epoch().count();
    if (!write_one()) return;
  }
}

// Reads `repetitions` bytes through `read_one` beside a writer thread; how late each read
// returned after its byte's write. Empty when a read failed.
std::vector<Nanos> TimeReads(std::uint32_t repetitions, const std::function<bool()>& write_one,
                             const std::function<bool()>& read_one) {
  WriteStamp stamp;
  std::thread writer(WriteBytes, repetitions, std::ref(stamp), write_one);
  const FineTimerScope fine_timer;
  std::vector<Nanos> late;
  late.reserve(repetitions);
  for (std::uint32_t i = 0; i < repetitions; ++i) {
    if (!read_one()) {
      late.clear();
      break;
    }
    const BenchClock::time_point written{BenchClock::duration(stamp.ticks.load())};
    late.push_back(BenchClock::now() - written);
  }
  stamp.reader_gone = true;
  writer.join();
  return late;
}

bool WriteOneByte(int fd) {
  const std::uint8_t byte = 0x55;
  return ::write(fd, &byte, 1) == 1;
}

// One byte from a non-blocking descriptor, waiting for it as the serial back end waits.
bool ReadOneByte(int fd) {
  const posix::Deadline deadline = posix::DeadlineAfter(kReadLimitMs);
  for (;;) {
    std::uint8_t byte = 0;
    if (::read(fd, &byte, 1) == 1) return true;
    PortError error;
    if (errno != EAGAIN ||
        posix::WaitForFd(fd, POLLIN, deadline, error) != posix::WaitResult::kReady)
      return false;
  }
}

bool MeasurePort(std::uint32_t repetitions, Spread& spread, std::string& error) {
  sim::PseudoTerminal terminal;
  if (!sim::OpenPseudoTerminal(terminal, error)) return false;
  PortError port_error;
  const std::unique_ptr<ComDevice> port = OpenComDevice(terminal.slave_path, port_error);
  if (!port || port->Configure(LineSettings{.baud = 115200}) != ConfigureResult::kApplied ||
      !port->SetTimeouts(ComTimeouts{.read_constant_ms = kReadLimitMs})) {
    error = "cannot open and set up " + terminal.slave_path;
    return false;
  }
  std::vector<Nanos> late = TimeReads(
      repetitions, [&] { return WriteOneByte(terminal.master.get()); },
      [&] {
        std::uint8_t byte = 0;
        return port->ReadByte(byte);
      });
  if (late.empty()) error = "a read of the port failed: " + port->LastError().Describe();
  spread = SpreadOf(late);
  return !late.empty();
}

bool MeasurePipe(std::uint32_t repetitions, Spread& spread, std::string& error) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = "cannot make a pipe";
    return false;
  }
  const sim::FileDescriptor read_end(ends[0]);
  const sim::FileDescriptor write_end(ends[1]);
  std::vector<Nanos> late = TimeReads(
      repetitions, [&] { return WriteOneByte(write_end.get()); },
      [&] { return ReadOneByte(read_end.get()); });
  if (late.empty()) error = "a read of the pipe failed";
  spread = SpreadOf(late);
  return !late.empty();
}

}  // namespace

ReadWakes MeasureReadWakes(std::uint32_t repetitions) {
  ReadWakes wakes;
  if (MeasurePort(repetitions, wakes.port, wakes.error))
    (void)MeasurePipe(repetitions, wakes.pipe, wakes.error);
  return wakes;
}

}  // namespace velmora::bench
