/*
 * Lets one thread write all the queued numbers in one call while the others sleep until their
 * outcome is in ended_ or the writer's place is free.
 */
#include "production/store/grouped_writes.h"

namespace velmora {

std::string GroupedWrites::Write(std::uint64_t number, const WriteAll& write_all) {
  std::unique_lock lock(mutex_);
  waiting_.push_back(number);
  written_.wait(lock, [&] { return !writing_ || ended_.contains(number); });
  if (const auto ended = ended_.find(number); ended != ended_.end()) {
    std::string why = std::move(ended->second);
    ended_.erase(ended);
    return why;
  }
  // No write is under way: this thread writes what has queued, its own number among it.
  writing_ = true;
  const std::vector<std::uint64_t> numbers = std::move(waiting_);
  // A moved-from vector's contents are unspecified, so the queue is emptied explicitly.
  waiting_.clear();
  // Unlocked so that others can queue: if 8 and 9 arrive while 7 is written, whichever wakes first
  // writes both, and the other collects its outcome from ended_.
  lock.unlock();
  std::map<std::uint64_t, std::string> outcomes = write_all(numbers);
  lock.lock();
  writing_ = false;
  std::string mine = "the number was not written";
  for (const std::uint64_t taken : numbers) {
    const auto outcome = outcomes.find(taken);
    std::string why = outcome == outcomes.end() ? "the number was not written" : outcome->second;
    if (taken == number) {
      mine = std::move(why);
    } else {
      ended_[taken] = std::move(why);
    }
  }
  written_.notify_all();
  return mine;
}

}  // namespace velmora
