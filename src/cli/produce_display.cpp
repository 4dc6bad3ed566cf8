#include "cli/produce_display.h"

#include "cli/production_text.h"
#include "production/iso_time.h"
#include "production/production_texts.h"

namespace velmora::cli {
namespace {

// A terminal is redrawn at most this often: probes come every 3 ms.
constexpr std::chrono::milliseconds kRedrawInterval(100);
// Whatever happens, the drawing thread looks at the interrupts this often.
constexpr std::chrono::milliseconds kIdleWake(200);

constexpr const char* kStopNotice =
    "Stopping after this round (Ctrl-C again to stop the chips in progress at once)";

}  // namespace

ProduceDisplay::ProduceDisplay(std::FILE* out, bool live, std::vector<std::string> ports,
                               const StopRequest& notice)
    : out_(out),
      live_(live),
      ports_(std::move(ports)),
      notice_(notice),
      sockets_(ports_.size()),
      drawer_([this] { Draw(); }) {}

ProduceDisplay::~ProduceDisplay() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  drawer_.join();
}

void ProduceDisplay::BeginRound(std::uint32_t round) {
  const std::lock_guard writing(write_mutex_);
  std::unique_lock lock(mutex_);
  if (!started_) started_ = std::chrono::steady_clock::now();
  round_ = round;
  round_drawn_ = true;
  drawn_ = false;
  changed_ = true;
  for (SocketNow& socket : sockets_) {
    socket.state = SocketState::kIdle;
    socket.last.reset();
  }
  if (!live_) lines_.push_back("Round " + std::to_string(round));
  WriteUnlocked(lock, Compose());
}

void ProduceDisplay::EndRound() {
  const std::lock_guard writing(write_mutex_);
  std::unique_lock lock(mutex_);
  const Tally totals = station_ ? station_->Totals() : Tally{};
  rated_ = totals;
  rated_time_ = std::chrono::steady_clock::now() - *started_;
  // On a terminal the summary is the last line drawn, now with the rate; elsewhere it is
  // written once, here.
  changed_ = true;
  std::string text = Compose();
  if (!live_) text += SummaryLine(round_, totals, Rate()) + "\n";
  drawn_ = false;
  round_drawn_ = false;
  WriteUnlocked(lock, text);
}

void ProduceDisplay::Say(const std::string& line) {
  const std::lock_guard writing(write_mutex_);
  std::unique_lock lock(mutex_);
  WriteUnlocked(lock, Compose() + line + "\n");
}

void ProduceDisplay::CountFrom(const Station& station) {
  const std::lock_guard lock(mutex_);
  station_ = &station;
}

Tally ProduceDisplay::SocketTally(std::size_t socket) const {
  return station_ ? station_->SocketTally(socket) : Tally{};
}

std::chrono::duration<double> ProduceDisplay::ProductionTime() const {
  const std::lock_guard lock(mutex_);
  return rated_time_;
}

std::optional<double> ProduceDisplay::Rate() const {
  if (rated_time_.count() <= 0) return std::nullopt;
  return rated_.PerHour(rated_time_);
}

void ProduceDisplay::OnSocketState(std::size_t socket, SocketState state) {
  {
    const std::lock_guard lock(mutex_);
    SocketNow& now = sockets_[socket];
    now.state = state;
    now.done = 0;
    now.total = 0;
    now.since = std::chrono::steady_clock::now();
    now.skipped.clear();
    changed_ = true;
    // The end has a line of its own, with the result, once the record is written.
    if (!live_ && state != SocketState::kEnded) {
      lines_.push_back(ports_[socket] + " " + std::string(StateName(state)));
    }
  }
  wake_.notify_all();
}

void ProduceDisplay::OnSocketProgress(std::size_t socket, int done, int total) {
  // Only a terminal shows progress; the drawing thread picks it up on its next redraw.
  const std::lock_guard lock(mutex_);
  sockets_[socket].done = done;
  sockets_[socket].total = total;
  changed_ = true;
}

void ProduceDisplay::OnSocketSkipped(std::size_t socket, const std::string& why) {
  {
    const std::lock_guard lock(mutex_);
    sockets_[socket].skipped = why;
    changed_ = true;
    if (!live_) lines_.push_back(ports_[socket] + " skipped: " + why);
  }
  wake_.notify_all();
}

void ProduceDisplay::OnChipEnded(std::size_t socket, const ChipRecord& chip) {
  {
    const std::lock_guard lock(mutex_);
    SocketNow& now = sockets_[socket];
    now.last = chip;  // counted by the station before it tells
    changed_ = true;
    if (!live_) {
      std::string line = ports_[socket] + " " + ChipOutcome(chip);
      for (const std::string& detail : chip.details)
        line += "\n" + ports_[socket] + "   " + detail;
      lines_.push_back(std::move(line));
    }
  }
  wake_.notify_all();
}

void ProduceDisplay::Draw() {
  for (bool last = false; !last;) {
    {
      // A terminal is redrawn on a steady beat; plain lines go as soon as they come.
      std::unique_lock lock(mutex_);
      if (live_) {
        wake_.wait_for(lock, kRedrawInterval, [this] { return ending_; });
      } else {
        wake_.wait_for(lock, kIdleWake, [this] { return ending_ || !lines_.empty(); });
      }
      last = ending_;
    }
    const std::lock_guard writing(write_mutex_);
    std::unique_lock lock(mutex_);
    if (notice_.Requested() && !noticed_) {
      noticed_ = true;
      lines_.push_back(kStopNotice);
    }
    WriteUnlocked(lock, Compose());
  }
}

std::string ProduceDisplay::Compose() {
  std::string text;
  if (!live_) {
    for (const std::string& line : lines_)
      text += "[" + LocalClock(std::chrono::system_clock::now()) + "] " + line + "\n";
    lines_.clear();
    return text;
  }
  // On a terminal a plain line goes above the sockets' lines, which are then drawn anew.
  if (!lines_.empty() && drawn_) {
    text += "\x1b[" + std::to_string(sockets_.size() + 1) + "F\x1b[J";
    drawn_ = false;
    changed_ = true;
  }
  for (const std::string& line : lines_)
    text += line + "\n";
  lines_.clear();
  if (changed_ && round_drawn_) text += SocketLines();
  changed_ = false;
  return text;
}

std::string ProduceDisplay::SocketLines() {
  // Back to the first socket's line, then every line anew, each cleared to its end.
  std::string text = drawn_ ? "\x1b[" + std::to_string(sockets_.size() + 1) + "F" : "";
  const auto now = std::chrono::steady_clock::now();
  Tally totals;
  for (std::size_t i = 0; i < sockets_.size(); ++i) {
    const SocketNow& socket = sockets_[i];
    SocketShown shown{ports_[i], socket.state, socket.done, socket.total, now - socket.since};
    shown.last = socket.last ? &*socket.last : nullptr;
    shown.skipped = socket.skipped;
    text += SocketLine(shown) + "\x1b[K\n";
    totals += SocketTally(i);
  }
  text += SummaryLine(round_, totals, Rate()) + "\x1b[K\n";
  drawn_ = true;
  return text;
}

void ProduceDisplay::WriteUnlocked(std::unique_lock<std::mutex>& lock, const std::string& text) {
  // The sockets' threads may go on noting while the output takes its time.
  lock.unlock();
  if (!text.empty()) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
  }
}

}  // namespace velmora::cli
