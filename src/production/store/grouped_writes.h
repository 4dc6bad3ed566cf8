#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

// Writes of numbers that several threads ask for at once, each of which must be on the disk
// before its caller goes on: while one write waits for the disk, the numbers asked meanwhile
// queue, and the next write takes them all in one commit. A station's sockets reach their
// numbers' blocks at about the same time; one flush for all of them, rather than one each in
// turn, keeps a chip's database time short when the disk or the processor is slow.
class GroupedWrites {
 public:
  // Writes the numbers given in one commit and says of each why it was not written ("" when
  // it was); a number it says nothing of was not written either.
  using WriteAll =
      std::function<std::map<std::uint64_t, std::string>(const std::vector<std::uint64_t>&)>;

  // `number` written, together with any that other threads ask meanwhile, by whichever of
  // them comes to write first; "" when it was, else why not. From any thread.
  [[nodiscard]] std::string Write(std::uint64_t number, const WriteAll& write_all);
  // Numbers asked and not yet taken by a write.
  [[nodiscard]] std::size_t Queued() {
    const std::lock_guard lock(mutex_);
    return waiting_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable written_;
  bool writing_ = false;
  std::vector<std::uint64_t> waiting_;          // asked, not yet taken by a write
  std::map<std::uint64_t, std::string> ended_;  // written by another thread, not yet collected
};

}  // namespace velmora
