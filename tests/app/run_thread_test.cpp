// A window's run: its work on a thread of its own, its end back on the window's thread.
#include "app/run_thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace velmora {
namespace {

// The window's thread as the test's own: posted calls wait in a queue until the test runs them.
class PostedCalls {
 public:
  RunThread::Poster Poster() {
    return [this](std::function<void()> call) {
      const std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
      posted_.notify_all();
    };
  }
  // Runs the next posted call, once there is one.
  void RunNext() {
    std::function<void()> call;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [this] { return !calls_.empty(); });
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
  }
  [[nodiscard]] std::size_t Waiting() {
    const std::lock_guard lock(mutex_);
    return calls_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

TEST(RunThread, WorksOnItsOwnThreadAndEndsOnTheWindowsThread) {
  PostedCalls window;
  RunThread run(window.Poster());
  EXPECT_FALSE(run.Running());

  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::thread::id worker;
  int ended = 0;
  bool running_at_end = true;
  ASSERT_TRUE(run.Start(
      [&, released] {
        worker = std::this_thread::get_id();
        released.wait();
      },
      [&] {
        ++ended;
        running_at_end = run.Running();
      }));
  EXPECT_TRUE(run.Running());
  // A second run while the first goes is refused, and its work never runs.
  bool second_ran = false;
  EXPECT_FALSE(run.Start([&] { second_ran = true; }, [&] { second_ran = true; }));

  go.set_value();
  window.RunNext();  // the run's end, posted when its work was over
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(running_at_end);  // joined before the window's end of the run
  EXPECT_FALSE(run.Running());
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_FALSE(second_ran);
  EXPECT_EQ(window.Waiting(), 0u);

  // And the next run starts.
  ASSERT_TRUE(run.Start([] {}, [&] { ++ended; }));
  window.RunNext();
  EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace velmora
