/*
 * Runs rounds of programming with one thread per socket. Each thread reserves a serial number if
 * the job has numbering, programs its chip with the shared image or a numbered copy, then has the
 * record stored, the tally updated and the observer told. `store_mutex_` puts the record writes in
 * sequence, while `mutex_` guards the tallies and the first store error.
 */
#include "production/production_line.h"

#include <thread>

#include "image/code_image.h"
#include "production/chip_image.h"
#include "production/chip_run.h"
#include "production/production_texts.h"

namespace velmora {

// `ledger` may be null only for a job without numbering: it is used just where job_.Serial() is
// set.
ProductionLine::ProductionLine(const ProductionJob& job, RecordStore& store,
                               ProductionObserver& observer, SerialLedger* ledger)
    : job_(job),
      store_(store),
      observer_(observer),
      ledger_(ledger),
      tallies_(job.Sockets().size()) {}

// Returns once every socket is done, which is why the threads can hold `abort` by reference.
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
  std::optional<std::uint64_t> number;
  // Without a number the socket sits the round out: no chip is programmed, recorded or counted.
  if (job_.Serial() && !(number = ReserveNumber(socket))) return;
  // `own` must outlive ProgramChip, since `image` is only a view into it when the chip has a
  // number.
  const std::vector<std::uint8_t> own =
      number ? NumberedImage(job_, *number) : std::vector<std::uint8_t>();
  const std::span<const std::uint8_t> image = number ? std::span(own) : job_.Image().Bytes();
  ChipRecord chip = ProgramChip(job_, socket, round, image, abort, observer_);
  // Summed over the bytes meant for this chip, number included, so it can differ from chip to
  // chip.
  chip.image_sum = static_cast<std::uint16_t>(SumBytes(image));
  if (number) {
    chip.serial_number = number;
    chip.serial = job_.Serial()->Shown(*number);
  }
  EndChip(socket, chip);
}

std::optional<std::uint64_t> ProductionLine::ReserveNumber(std::size_t socket) {
  std::uint64_t number = 0;
  std::string error;
  switch (ledger_->Reserve(number, error)) {
    case SerialLedger::Outcome::kOk:
      return number;
    // A used-up range is a normal end and is not latched as a store error, unlike the two outcomes
    // below.
    case SerialLedger::Outcome::kUsedUp:
      observer_.OnSocketSkipped(socket, std::string(kNoNumberLeft));
      return std::nullopt;
    case SerialLedger::Outcome::kRefused:
    case SerialLedger::Outcome::kFailed:
      break;
  }
  LatchStoreError(error);
  observer_.OnSocketSkipped(socket, error);
  return std::nullopt;
}

bool ProductionLine::NumbersLeft() {
  if (!job_.Serial()) return true;
  std::string error;
  const SerialLedger::Outcome left = ledger_->AnyLeft(error);
  if (left == SerialLedger::Outcome::kOk) return true;
  if (left != SerialLedger::Outcome::kUsedUp) LatchStoreError(error);
  return false;
}

void ProductionLine::LatchStoreError(const std::string& error) {
  const std::lock_guard lock(mutex_);
  // The first error stays; later ones do not replace it.
  if (!store_error_) store_error_ = error;
}

void ProductionLine::EndChip(std::size_t socket, const ChipRecord& chip) {
  std::string error;
  bool recorded = false;
  {
    // One chip's record at a time: the sockets' threads may end together. The counts have a
    // lock of their own, so that a window reading them never waits for a disk.
    const std::lock_guard lock(store_mutex_);
    recorded = store_.RecordChip(chip, error);
  }
  {
    // The chip is counted even if its record failed. The error is set in place because
    // LatchStoreError would lock `mutex_` a second time.
    const std::lock_guard lock(mutex_);
    tallies_[socket].Add(chip.result);
    if (!recorded && !store_error_) store_error_ = error;
  }
  // Called with both locks released and after the count, so an observer can ask for the tallies
  // and finds this chip in them.
  observer_.OnChipEnded(socket, chip);
}

Tally ProductionLine::SocketTally(std::size_t socket) const {
  const std::lock_guard lock(mutex_);
  return tallies_[socket];
}

Tally ProductionLine::Totals() const {
  // One lock for the whole sum, so that no chip is added halfway through it.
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
