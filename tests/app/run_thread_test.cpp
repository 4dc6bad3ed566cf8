// A window's run: its work on a thread of its own, its end back on the window's thread.
#include "app/run_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "support/posted_calls.h"

namespace velmora {
namespace {

using testing::PostedCalls;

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
