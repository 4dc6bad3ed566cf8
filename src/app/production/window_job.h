#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/production/job_start.h"
#include "app/production/production_session.h"

namespace velmora {

// The job a production window runs: begun from its panel, run round by round through its
// session, and ended in its records once. Both windows hold one.
class WindowJob {
 public:
  WindowJob() = default;
  // A round still going must have ended first (the window aborts it and waits).
  ~WindowJob() { Close(); }
  WindowJob(const WindowJob&) = delete;
  WindowJob& operator=(const WindowJob&) = delete;

  // Ends the job before (in its records), then begins the one `settings` describe on `ports`:
  // the image loaded, the records begun, a session whose sockets tell `sockets` and whose
  // rounds' ends come through `post`. False, with why in `error`, when it cannot begin; there
  // is then no job.
  [[nodiscard]] bool Begin(const ProductionSettings& settings,
                           const std::vector<ComPortName>& ports,
                           const std::filesystem::path& folder,
                           std::span<const DeviceRange> default_devices,
                           ProductionObserver& sockets, RunThread::Poster post, std::string& error);
  // The job's end in its records; once, however often a window ends it.
  void EndRecords() {
    if (started_) started_->records->End();
  }
  // The session goes and the job ends in its records: the window closes.
  void Close();

  // None before the first job.
  [[nodiscard]] ProductionSession* Session() const { return session_.get(); }

 private:
  std::optional<StartedJob> started_;
  std::unique_ptr<ProductionSession> session_;  // over started_: goes first
};

}  // namespace velmora
