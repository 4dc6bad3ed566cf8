// Numbers asked to be written by several threads at once: while one write waits for the disk,
// those asked meanwhile queue and go together in the next write, each caller hearing of its own.
#include "production/store/grouped_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(GroupedWrites, NumbersAskedDuringAWriteGoTogetherInTheNext) {
  GroupedWrites writes;
  std::mutex mutex;
  std::vector<std::vector<std::uint64_t>> batches;
  std::promise<void> first_started;
  std::promise<void> release_first;
  std::shared_future<void> released = release_first.get_future().share();
  const GroupedWrites::WriteAll write_all = [&](const std::vector<std::uint64_t>& numbers) {
    bool first = false;
    {
      const std::lock_guard lock(mutex);
      batches.push_back(numbers);
      first = batches.size() == 1;
    }
    if (first) {
      first_started.set_value();
      released.wait();  // the disk is slow
    }
    std::map<std::uint64_t, std::string> outcomes;
    for (const std::uint64_t number : numbers)
      outcomes[number] = number == 13 ? "no longer reserved" : "";
    return outcomes;
  };

  std::string first_outcome;
  std::thread first([&] { first_outcome = writes.Write(1, write_all); });
  first_started.get_future().wait();
  std::map<std::uint64_t, std::string> outcomes;
  std::vector<std::thread> others;
  for (const std::uint64_t number : {11, 12, 13}) {
    others.emplace_back([&, number] {
      std::string why = writes.Write(number, write_all);
      const std::lock_guard lock(mutex);
      outcomes[number] = std::move(why);
    });
  }
  // The three are queued behind the first write before it ends.
  for (int tries = 0; tries < 5000 && writes.Queued() < 3; ++tries)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(writes.Queued(), 3u);
  release_first.set_value();
  first.join();
  for (std::thread& other : others)
    other.join();

  EXPECT_EQ(first_outcome, "");
  EXPECT_EQ(outcomes,
            (std::map<std::uint64_t, std::string>{{11, ""}, {12, ""}, {13, "no longer reserved"}}));
  ASSERT_EQ(batches.size(), 2u) << "one write for the three that came during the first";
  EXPECT_EQ(batches[0], std::vector<std::uint64_t>{1});
  std::sort(batches[1].begin(), batches[1].end());
  EXPECT_EQ(batches[1], (std::vector<std::uint64_t>{11, 12, 13}));
}

TEST(GroupedWrites, ANumberTheWriteSaysNothingOfWasNotWritten) {
  GroupedWrites writes;
  EXPECT_EQ(writes.Write(5,
                         [](const std::vector<std::uint64_t>&) {
                           return std::map<std::uint64_t, std::string>{};
                         }),
            "the number was not written");
}

}  // namespace
}  // namespace velmora
