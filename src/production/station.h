#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "isp/stop_request.h"
#include "production/job.h"
#include "production/serial_ledger.h"
#include "production/station_observer.h"
#include "production/store/record_store.h"
#include "production/tally.h"

namespace velmora {

// A job's rounds: each runs every socket at once, one thread per socket, and stores every chip's
// record the moment that chip ends. The counts grow with each chip. One front end drives it
// from one thread; the observer hears the sockets from theirs.
class Station {
 public:
  // The store must have begun the job. A job that numbers its chips takes the numbers from
  // `ledger`, whose range is open; the store's record of each chip settles its number.
  Station(const Job& job, RecordStore& store, StationObserver& observer,
          SerialLedger* ledger = nullptr);

  // Runs the next round and returns once every socket's chip has ended and its record is
  // written (or failed to be: the chip is then told as not recorded, and a pass is no pass).
  // `abort` ends the chips in progress at once: they are recorded as aborted. A socket whose port
  // fails, vanishes or whose chip hangs ends alone; the others go on as if it were not there.
  void RunRound(const StopRequest& abort);

  // Rounds begun; read from any thread.
  [[nodiscard]] std::uint32_t Rounds() const { return rounds_.load(); }
  // What the rounds so far gave, of each socket (in the job's order) and in all.
  [[nodiscard]] Tally SocketTally(std::size_t socket) const;
  [[nodiscard]] Tally Totals() const;
  // Why a record could not be written, once one could not: the job must end after its round.
  [[nodiscard]] std::optional<std::string> StoreError() const;
  // The job ends: a record or a number waiting for another program's lock on the records stops
  // waiting (and fails). From any thread.
  void CancelWaits() noexcept { store_.CancelWaits(); }
  // Whether another round can have numbers: always, for a job without them. False also when
  // the ledger cannot tell (that is a store error).
  [[nodiscard]] bool NumbersLeft();

 private:
  void RunSocket(std::size_t socket, std::uint32_t round, const StopRequest& abort);
  void EndChip(std::size_t socket, ChipRecord chip);
  void LatchStoreError(const std::string& error);

  const Job& job_;
  RecordStore& store_;
  StationObserver& observer_;
  SerialLedger* ledger_;
  std::atomic<std::uint32_t> rounds_ = 0;
  std::mutex store_mutex_;    // one chip's record at a time
  mutable std::mutex mutex_;  // guards what the sockets' threads write below
  std::vector<Tally> tallies_;
  std::optional<std::string> store_error_;
};

}  // namespace velmora
