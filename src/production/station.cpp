#include "production/station.h"

#include <functional>
#include <thread>

#include "production/chip_run.h"
#include "production/production_texts.h"

namespace velmora {

Station::Station(const Job& job, RecordStore& store, StationObserver& observer,
                 SerialLedger* ledger)
    : job_(job),
      store_(store),
      observer_(observer),
      ledger_(ledger),
      tallies_(job.Sockets().size()) {}

void Station::RunRound(const StopRequest& abort) {
  const std::uint32_t round = ++rounds_;
  std::vector<std::jthread> sockets;
  sockets.reserve(job_.Sockets().size());
  for (std::size_t socket = 0; socket < job_.Sockets().size(); ++socket) {
    sockets.emplace_back([this, socket, round, &abort] { RunSocket(socket, round, abort); });
  }
  // The threads join here, when the vector goes.
}

namespace {

// A socket's numbers from the job's ledger. A range used up is no fault: the socket sits the
// round out; a ledger that fails is, and ends the job after the round.
class SocketNumbers : public ChipNumbers {
 public:
  SocketNumbers(SerialLedger& ledger, std::string port, std::uint32_t round,
                std::function<void(const std::string&)> failed)
      : ledger_(ledger), port_(std::move(port)), round_(round), failed_(std::move(failed)) {}

  std::optional<std::uint64_t> Reserve(std::string& why) override {
    std::uint64_t number = 0;
    switch (ledger_.Reserve(port_, round_, number, why)) {
      case SerialLedger::Outcome::kOk:
        return number;
      case SerialLedger::Outcome::kUsedUp:
        why = std::string(kNoNumberLeft);
        return std::nullopt;
      case SerialLedger::Outcome::kRefused:
      case SerialLedger::Outcome::kFailed:
        break;
    }
    failed_(why);
    return std::nullopt;
  }
  bool MarkWritten(std::uint64_t number, std::string& why) override {
    if (ledger_.MarkWritten(number, why)) return true;
    failed_(why);
    return false;
  }

 private:
  SerialLedger& ledger_;
  std::string port_;
  std::uint32_t round_;
  std::function<void(const std::string&)> failed_;
};

}  // namespace

void Station::RunSocket(std::size_t socket, std::uint32_t round, const StopRequest& abort) {
  std::optional<SocketNumbers> numbers;
  if (job_.Serial()) {
    numbers.emplace(*ledger_, std::string(job_.Sockets()[socket].port.Shown()), round,
                    [this](const std::string& why) { LatchStoreError(why); });
  }
  ChipRun ran = ProgramChip(job_, socket, round, abort, observer_, numbers ? &*numbers : nullptr);
  if (!ran.record) {
    observer_.OnSocketSkipped(socket, ran.skipped);
    return;
  }
  EndChip(socket, std::move(*ran.record));
}

bool Station::NumbersLeft() {
  if (!job_.Serial()) return true;
  std::string error;
  const SerialLedger::Outcome left = ledger_->AnyLeft(error);
  if (left == SerialLedger::Outcome::kOk) return true;
  if (left != SerialLedger::Outcome::kUsedUp) LatchStoreError(error);
  return false;
}

void Station::LatchStoreError(const std::string& error) {
  const std::lock_guard lock(mutex_);
  if (!store_error_) store_error_ = error;
}

void Station::EndChip(std::size_t socket, ChipRecord chip) {
  std::string error;
  bool recorded = false;
  {
    // One chip's record at a time: the sockets' threads may end together. The counts have a
    // lock of their own, so that a window reading them never waits for a disk.
    const std::lock_guard lock(store_mutex_);
    recorded = store_.RecordChip(chip, error);
    // A pass that nothing proves: its number must never be given again.
    if (!recorded && chip.result == ChipResult::kPass && chip.serial_number && ledger_)
      ledger_->VoidUnrecorded(*chip.serial_number);
  }
  if (!recorded) chip.record_error = error.empty() ? "the record was not stored" : error;
  {
    const std::lock_guard lock(mutex_);
    tallies_[socket].Add(chip.result, recorded);
    if (!recorded && !store_error_) store_error_ = chip.record_error;
  }
  observer_.OnChipEnded(socket, chip);
}

Tally Station::SocketTally(std::size_t socket) const {
  const std::lock_guard lock(mutex_);
  return tallies_[socket];
}

Tally Station::Totals() const {
  const std::lock_guard lock(mutex_);
  Tally totals;
  for (const Tally& tally : tallies_)
    totals += tally;
  return totals;
}

std::optional<std::string> Station::StoreError() const {
  const std::lock_guard lock(mutex_);
  return store_error_;
}

}  // namespace velmora
