#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/isp_dlg.h"
#include "app/production/posted_socket_events.h"
#include "app/production/production_view.h"
#include "app/production/window_job.h"
#include "app/run_thread.h"

namespace velmora {

// The environment a production window is opened with: the working folder as its settings
// folder when none is given.
[[nodiscard]] Environment WithWorkingFolder(Environment environment);

// The production window's logic, shared by the Qt window and the Windows dialog: a job's life
// (its beginning from the panel, Start, a round's end, Stop, the window's close) and what the
// tiles, the totals and the history say of the sockets' events. The window forwards its input
// here and paints what it is told (ProductionView).
//
// Nothing here waits for a disk, a database server or a chip: the job begins and its records
// end on the records' thread (WindowJob), the rounds run on the station's thread, and both
// report back through the window's event loop. Meanwhile the window paints and answers: a
// Start while a job begins or a round runs is dropped, never queued; Stop while a job begins
// ends it as soon as it has begun, without a round; a close waits for the work in progress (a
// round's chips stopped at once, after one question) and goes once the job's records are
// closed, without a second job.
//
// Every call belongs to the window's thread; `post` runs a call there later.
class ProductionController : private StationObserver {
 public:
  ProductionController(ProductionView& view, Environment environment, RunThread::Poster post);
  ~ProductionController() override = default;
  ProductionController(const ProductionController&) = delete;
  ProductionController& operator=(const ProductionController&) = delete;

  // The window shows the totals of no job yet and its controls' first states.
  void Open();
  // The sockets checked in the panel have changed: between jobs, a READY tile for each.
  void SocketsChanged();
  // Start: the button, Space or Enter as a footswitch types them, or the next round's timer.
  void Start();
  void Stop();
  // The window is asked to close; `ask`: whether stopping a round's chips is asked first (a
  // signal that ends the program does not ask). True when the window may go now; otherwise the
  // controller calls CloseNow once it may (the window then goes without asking again). Either
  // way the job is then closed, and a window shown again begins afresh.
  [[nodiscard]] bool RequestClose(bool ask);
  // The sockets' latest progress, every kProgressRefreshMs while RefreshProgress is on.
  void ShowProgress();
  // The last resort of a window that can no longer run its events: a round's chips stop at
  // once, and the controller's end then waits for the threads (they never wait for the window)
  // and closes the job's records on the window's thread.
  void StopChipsNow();
  // The panel kept in Production.ini; a failure is said in the status line.
  void SaveSettings();

  // Which of the window's controls take input, with "Lock settings" as given.
  struct Controls {
    bool panel = false;          // the job's fields: between jobs, unless locked
    bool start = false;          // not while a job begins, a round runs or the window closes
    bool stop = false;           // while a job is under way
    bool round_options = false;  // the next round's timer, the sound: unless locked
  };
  [[nodiscard]] Controls ControlsFor(bool locked) const;

  // A job is beginning, or has begun and not ended.
  [[nodiscard]] bool JobActive() const;
  [[nodiscard]] bool Beginning() const { return job_.Beginning(); }
  [[nodiscard]] bool RoundRunning() const;
  // The job begins, a round runs, or the job's records are being ended or closed.
  [[nodiscard]] bool Busy() const { return job_.Busy(); }
  // A close waits for the work in progress.
  [[nodiscard]] bool Closing() const { return closing_; }

 private:
  void BeginJob();
  void JobBegun(const std::vector<std::string>& sockets, bool begun, const std::string& error);
  void StartRound();
  void RoundOver(const RoundEnd& end);
  void EndJob(std::string_view why);
  void RecordsEnded();
  // The close under way goes on, if nothing is left to wait for: true when the window may go
  // now.
  [[nodiscard]] bool CloseWhenIdle();
  void ContinueClose();
  void ShowTotals();

  // The sockets' events, on the window's thread (PostedSocketEvents).
  void OnSocketState(std::size_t socket, SocketState state) override;
  void OnSocketProgress(std::size_t socket, int done, int total) override;
  void OnChipEnded(std::size_t socket, const ChipRecord& chip) override;
  void OnSocketSkipped(std::size_t socket, const std::string& why) override;

  ProductionView& view_;
  Environment environment_;
  PostedSocketEvents events_;
  WindowJob job_;  // over events_, which its station tells: goes first
  std::vector<SocketState> socket_states_;
  std::vector<std::string> tiles_shown_;  // the ports whose tiles the window shows
  bool stop_when_begun_ = false;
  bool asking_ = false;   // the close's question is open
  bool closing_ = false;  // a close waits for the work in progress
};

}  // namespace velmora
