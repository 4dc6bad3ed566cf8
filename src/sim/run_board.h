#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "sim/run_report.h"

namespace velmora::sim {

// What the simulator's thread publishes and other threads read: the run in progress, the runs
// that ended and are not yet collected, the device path. Every member is guarded by the one
// mutex; the simulator's thread holds it only to append a byte or a block.
class RunBoard {
 public:
  // Simulator's side.
  // Returns the run's number: a run that gets no byte is dropped, and the next one has its number.
  [[nodiscard]] std::uint32_t BeginRun(std::string slave_path);
  void Record(const TraceEntry& entry);
  void SyncImage(const std::vector<std::uint8_t>& image, std::uint32_t blocks_written);
  void SetBaud(std::uint32_t baud);
  // A run without a single byte was none: it is dropped.
  void EndRun(RunEnd end, const RunTimes& times);
  void SetSlavePath(std::string slave_path);
  // Whether the host holds its end of the line open, as the chip's end last saw it.
  void SetHostPresent(bool present);
  // No more runs will come; `error` says why when it was not a stop.
  void Close(std::string error);

  // Everybody else.
  [[nodiscard]] RunReport Current() const;
  // The oldest ended run not yet collected; none when `timeout` passed first or no run can
  // come any more.
  [[nodiscard]] std::optional<RunReport> WaitForEnd(std::chrono::milliseconds timeout);
  // True once the chip's end has seen the host's end closed; false when `timeout` passed first.
  [[nodiscard]] bool WaitUntilHostAway(std::chrono::milliseconds timeout);
  [[nodiscard]] std::string SlavePath() const;
  [[nodiscard]] std::string Error() const;
  [[nodiscard]] bool Closed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  RunReport current_;
  std::deque<RunReport> ended_;
  std::uint32_t runs_ended_ = 0;
  std::string slave_path_;
  bool closed_ = false;
  bool host_present_ = true;
  std::string error_;
};

}  // namespace velmora::sim
