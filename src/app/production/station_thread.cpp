#include "app/production/station_thread.h"

namespace velmora {
namespace {

Tally Difference(const Tally& now, const Tally& before) {
  return {now.passed - before.passed, now.failed - before.failed, now.no_chip - before.no_chip,
          now.aborted - before.aborted, now.unrecorded - before.unrecorded};
}

}  // namespace

StationThread::StationThread(const Job& job, RecordStore& store, SerialLedger* ledger,
                             StationObserver& sockets, RunThread::Poster post)
    : station_(job, store, sockets, ledger), thread_(std::move(post)) {}

bool StationThread::Start(std::function<void(const RoundEnd&)> ended) {
  if (ended_ || thread_.Running()) return false;
  const Tally before = station_.Totals();
  const auto started = std::chrono::steady_clock::now();
  return thread_.Start(
      [this] {
        station_.RunRound(abort_);
        // Whether a next round has numbers is the ledger's answer, a database's work: asked
        // here, never on the window's thread. A job whose records failed ends anyway.
        numbers_left_ = station_.StoreError().has_value() || station_.NumbersLeft();
      },
      [this, before, started, ended = std::move(ended)] { RoundOver(before, started, ended); });
}

void StationThread::RoundOver(const Tally& before, std::chrono::steady_clock::time_point started,
                              const std::function<void(const RoundEnd&)>& ended) {
  production_time_ += std::chrono::steady_clock::now() - started;
  RoundEnd end;
  end.round = station_.Rounds();
  end.totals = station_.Totals();
  end.round_tally = Difference(end.totals, before);
  end.store_error = station_.StoreError();  // the ledger may have failed to tell
  end.numbers_used_up = !numbers_left_;
  if (end.store_error || end.numbers_used_up || abort_.Requested() || stop_after_round_)
    ended_ = true;
  ended(end);
}

void StationThread::Stop() {
  if (!thread_.Running()) {
    ended_ = true;
    return;
  }
  stop_after_round_ = true;
  // The job ends with this round: a record waiting for another program's lock stops waiting.
  station_.CancelWaits();
}

void StationThread::Abort() {
  abort_.Request(kStopForClose);
  station_.CancelWaits();
}

std::optional<double> StationThread::ChipsPerHour() const {
  if (station_.Rounds() == 0 || production_time_.count() <= 0) return std::nullopt;
  return station_.Totals().PerHour(production_time_);
}

}  // namespace velmora
