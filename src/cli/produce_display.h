#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "isp/stop_request.h"
#include "production/station.h"
#include "production/station_observer.h"
#include "production/tally.h"

namespace velmora::cli {

// A production job on the console. On a terminal: a line per socket, redrawn in place, and a
// summary line under them. Elsewhere (a pipe, a file): one plain line per change of a socket's
// state, so that a log of the console reads well. The sockets' threads only note what they
// tell; a thread of the display's own writes, so that a slow or stalled output never holds a
// socket up.
class ProduceDisplay : public StationObserver {
 public:
  // `notice` is watched to say once that the job ends after this round.
  ProduceDisplay(std::FILE* out, bool live, std::vector<std::string> ports,
                 const StopRequest& notice);
  ~ProduceDisplay() override;
  ProduceDisplay(const ProduceDisplay&) = delete;
  ProduceDisplay& operator=(const ProduceDisplay&) = delete;

  // From the thread that drives the rounds.
  void BeginRound(std::uint32_t round);
  // Returns once everything of the round is written, the summary included.
  void EndRound();
  // A line of its own below the sockets, written before this returns.
  void Say(const std::string& line);
  // The counts shown are the station's, from its first round on.
  void CountFrom(const Station& station);
  // From the first round's start to the last round's end.
  [[nodiscard]] std::chrono::duration<double> ProductionTime() const;

  void OnSocketState(std::size_t socket, SocketState state) override;
  void OnSocketProgress(std::size_t socket, int done, int total) override;
  void OnChipEnded(std::size_t socket, const ChipRecord& chip) override;
  void OnSocketSkipped(std::size_t socket, const std::string& why) override;

 private:
  struct SocketNow {
    SocketState state = SocketState::kIdle;
    int done = 0;
    int total = 0;
    std::chrono::steady_clock::time_point since{};
    std::optional<ChipRecord> last;
    std::string skipped;  // why it sits this round out
  };

  // The drawing thread: wakes on a change (a terminal: at most every kRedrawInterval).
  void Draw();
  // What is to be written now; with mutex_ held.
  [[nodiscard]] std::string Compose();
  [[nodiscard]] std::string SocketLines();
  // Releases `lock`, then writes; with write_mutex_ held, so that writes keep their order.
  void WriteUnlocked(std::unique_lock<std::mutex>& lock, const std::string& text);

  std::FILE* out_;
  const bool live_;
  const std::vector<std::string> ports_;
  const StopRequest& notice_;
  std::mutex write_mutex_;    // held by whoever writes, before mutex_
  mutable std::mutex mutex_;  // what the sockets' threads note
  std::condition_variable wake_;
  std::vector<SocketNow> sockets_;
  std::deque<std::string> lines_;
  std::uint32_t round_ = 0;
  bool round_drawn_ = false;  // a round is under way: its sockets' lines are drawn
  bool drawn_ = false;        // the sockets' lines are on the terminal, to be redrawn in place
  bool changed_ = false;
  bool noticed_ = false;
  bool ending_ = false;
  std::optional<std::chrono::steady_clock::time_point> started_;
  const Station* station_ = nullptr;                          // whose counts are shown
  [[nodiscard]] Tally SocketTally(std::size_t socket) const;  // with mutex_ held
  // The chips of the rounds that ended, and the time until the last one ended: the rate.
  Tally rated_;
  std::chrono::duration<double> rated_time_{};
  [[nodiscard]] std::optional<double> Rate() const;  // with mutex_ held
  std::jthread drawer_;
};

}  // namespace velmora::cli
