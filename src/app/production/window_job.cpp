/*
 * Passes a job's ownership between the window's thread and the records' thread. Begin and Close
 * drop the station, then move begun_ to handed_, where the records' thread closes it. Begin's
 * completion moves the new job back to begun_ and builds a station over it. Busy keeps these steps
 * from overlapping.
 */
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
  // The station refers to the job in begun_, and the records' thread may still use handed_, so
  // both go before the records are closed.
  station_.reset();
  records_thread_.reset();
  CloseRecords(handed_);
  CloseRecords(begun_);
}

bool WindowJob::Busy() const {
  return beginning_ || records_thread_->Running() || (station_ && station_->RoundRunning());
}

bool WindowJob::Begin(JobRequest request, StationObserver& sockets,
                      std::function<void(bool begun, const std::string& error)> began) {
  if (Busy()) return false;
  station_.reset();
  handed_ = std::move(begun_);
  beginning_ = true;
  const bool started = records_thread_->Start(
      [this, request = std::move(request)] {
        // The last job is closed before the new one opens its stores. If the new one then fails to
        // begin, handed_ stays empty and the window has no job.
        CloseRecords(handed_);
        begin_error_.clear();
        std::optional<BegunJob> job = BeginJobFromPanel(
            request.settings, request.ports, request.folder, request.default_devices, begin_error_);
        if (job) handed_ = std::make_unique<BegunJob>(std::move(*job));
      },
      [this, &sockets, began = std::move(began)] {
        beginning_ = false;
        begun_ = std::move(handed_);
        if (begun_) {
          station_ = std::make_unique<StationThread>(*begun_->job, begun_->records->Store(),
                                                     begun_->records->Ledger(), sockets, post_);
        }
        began(begun_ != nullptr, begin_error_);
      });
  // Without this a refused start would leave Busy true for good.
  if (!started) beginning_ = false;
  return started;
}

bool WindowJob::EndRecords(std::function<void()> ended) {
  if (!begun_ || Busy() || (station_ && !station_->Ended())) return false;
  // The job stays in begun_ with its stores open, until the next Begin, Close or the destructor
  // lets it go.
  return records_thread_->Start([this] { begun_->records->End(); }, std::move(ended));
}

bool WindowJob::Close(std::function<void()> closed) {
  if (!begun_ || Busy()) return false;
  station_.reset();
  handed_ = std::move(begun_);
  return records_thread_->Start([this] { CloseRecords(handed_); }, std::move(closed));
}

}  // namespace velmora
