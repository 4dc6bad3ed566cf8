#include "app/production/window_job.h"

namespace velmora {
namespace {

// A job's end in its records (once, however often asked), then its stores closed.
void CloseRecords(std::unique_ptr<BegunJob>& job) {
  if (!job) return;
  job->records->End();
  job.reset();
}

}  // namespace

WindowJob::WindowJob(RunThread::Poster post)
    : post_(post), records_thread_(std::make_unique<RunThread>(std::move(post))) {}

WindowJob::~WindowJob() {
  station_.reset();
  records_thread_.reset();
  CloseRecords(handed_);
  CloseRecords(started_);
}

bool WindowJob::Busy() const {
  return beginning_ || records_thread_->Running() || (station_ && station_->RoundRunning());
}

bool WindowJob::Begin(JobRequest request, StationObserver& sockets,
                      std::function<void(bool begun, const std::string& error)> began) {
  if (Busy()) return false;
  station_.reset();
  handed_ = std::move(started_);
  beginning_ = true;
  const bool started = records_thread_->Start(
      [this, request = std::move(request)] {
        CloseRecords(handed_);
        begin_error_.clear();
        std::optional<BegunJob> job = StartJob(request.settings, request.ports, request.folder,
                                               request.default_devices, begin_error_);
        if (job) handed_ = std::make_unique<BegunJob>(std::move(*job));
      },
      [this, &sockets, began = std::move(began)] {
        beginning_ = false;
        started_ = std::move(handed_);
        if (started_) {
          station_ = std::make_unique<StationThread>(*started_->job, started_->records->Store(),
                                                     started_->records->Ledger(), sockets, post_);
        }
        began(started_ != nullptr, begin_error_);
      });
  if (!started) beginning_ = false;
  return started;
}

bool WindowJob::EndRecords(std::function<void()> ended) {
  if (!started_ || Busy() || (station_ && !station_->Ended())) return false;
  return records_thread_->Start([this] { started_->records->End(); }, std::move(ended));
}

bool WindowJob::Close(std::function<void()> closed) {
  if (!started_ || Busy()) return false;
  station_.reset();
  handed_ = std::move(started_);
  return records_thread_->Start([this] { CloseRecords(handed_); }, std::move(closed));
}

}  // namespace velmora
