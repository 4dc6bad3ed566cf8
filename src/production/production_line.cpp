#include "production/production_line.h"

#include <thread>

#include "production/chip_run.h"

namespace velmora {

ProductionLine::ProductionLine(const ProductionJob& job, RecordStore& store,
                               ProductionObserver& observer)
    : job_(job), store_(store), observer_(observer), tallies_(job.Sockets().size()) {}

void ProductionLine::RunRound(const StopRequest& abort) {
  const std::uint32_t round = ++rounds_;
  std::vector<std::jthread> sockets;
  sockets.reserve(job_.Sockets().size());
  for (std::size_t socket = 0; socket < job_.Sockets().size(); ++socket) {
    sockets.emplace_back([this, socket, round, &abort] { RunSocket(socket, round, abort); });
  }
  // The threads join here, when the vector goes.
}

void ProductionLine::RunSocket(std::size_t socket, std::uint32_t round, const StopRequest& abort) {
  const ChipRecord chip = ProgramChip(job_, socket, round, abort, observer_);
  EndChip(socket, chip);
}

void ProductionLine::EndChip(std::size_t socket, const ChipRecord& chip) {
  {
    // One chip's record at a time: the sockets' threads may end together.
    const std::lock_guard lock(mutex_);
    tallies_[socket].Add(chip.result);
    std::string error;
    if (!store_.RecordChip(chip, error) && !store_error_) store_error_ = error;
  }
  observer_.OnChipEnded(socket, chip);
}

Tally ProductionLine::SocketTally(std::size_t socket) const {
  const std::lock_guard lock(mutex_);
  return tallies_[socket];
}

Tally ProductionLine::Totals() const {
  const std::lock_guard lock(mutex_);
  Tally totals;
  for (const Tally& tally : tallies_)
    totals += tally;
  return totals;
}

std::optional<std::string> ProductionLine::StoreError() const {
  const std::lock_guard lock(mutex_);
  return store_error_;
}

}  // namespace velmora
