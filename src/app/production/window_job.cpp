#include "app/production/window_job.h"

namespace velmora {

bool WindowJob::Begin(const ProductionSettings& settings, const std::vector<ComPortName>& ports,
                      const std::filesystem::path& folder,
                      std::span<const DeviceRange> default_devices, ProductionObserver& sockets,
                      RunThread::Poster post, std::string& error) {
  Close();
  started_ = StartJob(settings, ports, folder, default_devices, error);
  if (!started_) return false;
  session_ =
      std::make_unique<ProductionSession>(*started_->job, started_->records->Store(),
                                          started_->records->Ledger(), sockets, std::move(post));
  return true;
}

void WindowJob::Close() {
  session_.reset();
  EndRecords();
  started_.reset();
}

}  // namespace velmora
