#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/production/job_begin.h"
#include "app/production/station_thread.h"
#include "app/run_thread.h"

namespace velmora {

// What a job is begun from: the panel as it stood when Start was pressed, and the window's
// folder and default devices.
struct JobRequest {
  ProductionSettings settings;
  std::vector<ComPortName> ports;
  std::filesystem::path folder;
  std::span<const DeviceRange> default_devices;
};

// The job a production window runs: begun from its panel, run round by round through its
// station, and ended in its records once. Both windows hold one, through their controller.
//
// Whatever may wait for a disk or a database server runs on the records' thread, never on the
// window's: the job's beginning (the image loaded, the records' database opened, the numbers'
// range opened, the job begun in them), the job's end in its records, and the closing of its
// stores. Each reports back through `post`, as a round's end does, and one runs at a time; the
// rounds run on the station's own thread.
//
// Every call belongs to the window's thread.
class WindowJob {
 public:
  explicit WindowJob(RunThread::Poster post);
  // A window lets the work in progress end first (Busy) and closes the job. Should it not, this
  // waits for the records' thread and ends and closes the job's records here, on the window's
  // thread: the last resort of a window that can no longer run its events.
  ~WindowJob();
  WindowJob(const WindowJob&) = delete;
  WindowJob& operator=(const WindowJob&) = delete;

  // Begins the job `request` describes on the records' thread, after the last job's stores are
  // closed there: its station's sockets will tell `sockets`. Once it has begun, or failed to,
  // `began` runs on the window's thread: true, or false with what the window shows (the boxes'
  // texts and the system's reasons, a line each). False, with nothing started, while Busy.
  [[nodiscard]] bool Begin(JobRequest request, StationObserver& sockets,
                           std::function<void(bool begun, const std::string& error)> began);
  // Writes the job's end to its records on the records' thread; `ended` then runs on the
  // window's thread. False, with nothing started, when there is no job, while Busy, or while
  // its station could still run a round.
  [[nodiscard]] bool EndRecords(std::function<void()> ended);
  // The window closes: the station goes, and the job's end (once) and the closing of its
  // stores run on the records' thread; `closed` then runs on the window's thread. False, with
  // nothing to wait for, when there is no job (or while Busy, which the caller waits out).
  [[nodiscard]] bool Close(std::function<void()> closed);

  // From Begin until `began` runs.
  [[nodiscard]] bool Beginning() const { return beginning_; }
  // The job begins, a round runs, or its records are being ended or closed: what a window
  // waits for before it goes, and drops a Start during.
  [[nodiscard]] bool Busy() const;
  // None before the first job has begun, and once closed.
  [[nodiscard]] StationThread* Station() const { return station_.get(); }

 private:
  RunThread::Poster post_;
  bool beginning_ = false;
  std::unique_ptr<BegunJob> begun_;
  std::unique_ptr<StationThread> station_;  // over begun_: goes first
  // Handed between the two threads: a job to close on the records' thread, or one just begun
  // there, with why it did not begin. Touched by one thread at a time: the records' thread from
  // its start to its end, the window's thread otherwise.
  std::unique_ptr<BegunJob> handed_;
  std::string begin_error_;
  // Made once, and let go first in the destructor: joined before what it works on goes.
  std::unique_ptr<RunThread> records_thread_;
};

}  // namespace velmora
