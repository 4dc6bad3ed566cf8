#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/run_thread.h"
#include "isp/stop_request.h"
#include "production/job.h"
#include "production/station.h"

namespace velmora {

// The cause of an abort (StopRequest): the window is closed during a round.
inline constexpr int kStopForClose = -1;

// How a round ended, for the window: its number, what the job's counts are now, and whether
// the job goes on.
struct RoundEnd {
  std::uint32_t round = 0;
  Tally round_tally;                       // this round's chips
  Tally totals;                            // the job's
  std::optional<std::string> store_error;  // a record was lost: the job has ended
  bool numbers_used_up = false;            // the range has no number left: the job has ended
};

// A station as a window runs it: each round on a thread of its own (RunThread), so
// the window keeps its event loop, and so does the question the ledger is asked after it
// (whether numbers are left: a database's work); a Start while a round runs is dropped, never
// queued. Stop ends the job after the round in progress; Abort, for a window closed during a round,
// stops the chips at once between two exchanges (they are recorded as aborted), as the console's
// second Ctrl-C does.
//
// Every call belongs to the window's thread; the sockets' events reach the window through the
// StationObserver, from the sockets' threads.
class StationThread {
 public:
  // The store must have begun the job; `ledger`, when the job numbers its chips, has its range
  // open. `post` runs a call on the window's thread later.
  StationThread(const Job& job, RecordStore& store, SerialLedger* ledger, StationObserver& sockets,
                RunThread::Poster post);
  // The window lets a round end before the station goes (Abort, then wait for `ended`): the
  // round's end is posted to the window's thread and finds the station there.
  ~StationThread() = default;
  StationThread(const StationThread&) = delete;
  StationThread& operator=(const StationThread&) = delete;

  // Begins the next round on every socket; `ended` runs on the window's thread once every chip
  // of it is recorded. False, with nothing started, while a round runs or once the job has
  // ended.
  [[nodiscard]] bool Start(std::function<void(const RoundEnd&)> ended);
  // No round after the one in progress (none at all when none runs).
  void Stop();
  // The chips in progress stop now; the round then ends as any other.
  void Abort();

  [[nodiscard]] bool RoundRunning() const { return thread_.Running(); }
  [[nodiscard]] bool Ended() const { return ended_; }
  [[nodiscard]] std::uint32_t Rounds() const { return station_.Rounds(); }
  [[nodiscard]] Tally Totals() const { return station_.Totals(); }
  [[nodiscard]] Tally SocketTally(std::size_t socket) const { return station_.SocketTally(socket); }
  // Attempted chips per hour over the time rounds have run; none before a round has ended.
  [[nodiscard]] std::optional<double> ChipsPerHour() const;

 private:
  void RoundOver(const Tally& before, std::chrono::steady_clock::time_point started,
                 const std::function<void(const RoundEnd&)>& ended);

  Station station_;
  StopRequest abort_;
  RunThread thread_;
  bool ended_ = false;
  bool stop_after_round_ = false;
  // Written by the round's thread before its end is posted; read at that end, after the join.
  bool numbers_left_ = true;
  std::chrono::duration<double> production_time_{};
};

}  // namespace velmora
