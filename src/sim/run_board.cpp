/*
 * Passes run reports from the simulator's thread to other threads. BeginRun starts a fresh report,
 * Record, SyncImage and SetBaud fill it, and EndRun moves it to a queue from which WaitForEnd
 * takes the oldest. Readers get copies, or the report itself once it has ended, so they hold no
 * reference into guarded state.
 */
#include "sim/run_board.h"

namespace velmora::sim {

std::uint32_t RunBoard::BeginRun(std::string slave_path) {
  const std::lock_guard lock(mutex_);
  current_ = RunReport{};
  current_.number = runs_ended_ + 1;
  current_.slave_path = std::move(slave_path);
  return current_.number;
}

void RunBoard::Record(const TraceEntry& entry) {
  const std::lock_guard lock(mutex_);
  current_.transcript.push_back(entry);
}

void RunBoard::SyncImage(const std::vector<std::uint8_t>& image, std::uint32_t blocks_written) {
  const std::lock_guard lock(mutex_);
  // The image only grows between erases: copy the new tail, not the whole image every block.
  std::vector<std::uint8_t>& mine = current_.image;
  // With 256 bytes here and 384 in `image`, the last 128 are appended. A shorter image means an
  // erase, which must be synced before the image grows back to the old length, or stale bytes
  // would stay.
  if (image.size() < mine.size()) mine.clear();
  mine.insert(mine.end(), image.begin() + static_cast<std::ptrdiff_t>(mine.size()), image.end());
  current_.blocks_written = blocks_written;
}

void RunBoard::SetBaud(std::uint32_t baud) {
  const std::lock_guard lock(mutex_);
  current_.baud = baud;
}

void RunBoard::EndRun(RunEnd end, const RunTimes& times) {
  {
    const std::lock_guard lock(mutex_);
    // runs_ended_ stays as it is, so the next BeginRun gives out the same number.
    if (current_.transcript.empty()) return;
    current_.end = end;
    current_.times = times;
    ++runs_ended_;
    ended_.push_back(std::move(current_));
    // The moved-from report is replaced, so Current() shows an empty run until BeginRun.
    current_ = RunReport{};
    current_.number = runs_ended_ + 1;
  }
  changed_.notify_all();
}

void RunBoard::SetSlavePath(std::string slave_path) {
  const std::lock_guard lock(mutex_);
  slave_path_ = std::move(slave_path);
}

void RunBoard::Close(std::string error) {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    error_ = std::move(error);
  }
  changed_.notify_all();
}

RunReport RunBoard::Current() const {
  const std::lock_guard lock(mutex_);
  return current_;
}

std::optional<RunReport> RunBoard::WaitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [this] { return !ended_.empty() || closed_; });
  // Runs that ended before Close are still handed out; closing only stops the wait.
  if (ended_.empty()) return std::nullopt;
  RunReport report = std::move(ended_.front());
  ended_.pop_front();
  return report;
}

void RunBoard::SetHostPresent(bool present) {
  {
    const std::lock_guard lock(mutex_);
    if (host_present_ == present) return;
    host_present_ = present;
  }
  changed_.notify_all();
}

bool RunBoard::WaitUntilHostAway(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !host_present_; });
}

std::string RunBoard::SlavePath() const {
  const std::lock_guard lock(mutex_);
  return slave_path_;
}

bool RunBoard::Closed() const {
  const std::lock_guard lock(mutex_);
  return closed_;
}

std::string RunBoard::Error() const {
  const std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace velmora::sim
