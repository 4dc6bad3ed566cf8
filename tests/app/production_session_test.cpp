// The production window's job: rounds on a thread of their own while the window's thread goes
// on, a Start during a round dropped, Stop after the round, Abort at once; the chips it lists.
#include "app/production/production_session.h"

#include <gtest/gtest.h>

#include <mutex>

#include "app/production/chip_history.h"
#include "app/utf8_path.h"
#include "isp/part_catalogue.h"
#include "sim/simulator.h"
#include "support/fake_view.h"
#include "support/posted_calls.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Keeps results in memory and reports success for each call, so a round here has no store error to
// report. The lock lets chips be recorded on other threads while the test reads.
class CountingStore : public RecordStore {
 public:
  bool BeginJob(const JobIdentity&, std::string&) override { return true; }
  bool RecordChip(const ChipRecord& chip, std::string&) override {
    const std::lock_guard lock(mutex_);
    results_.push_back(chip.result);
    return true;
  }
  // Returns a copy made under the lock, so the caller can read it while more chips are recorded.
  std::vector<ChipResult> Results() {
    const std::lock_guard lock(mutex_);
    return results_;
  }

 private:
  std::mutex mutex_;
  std::vector<ChipResult> results_;
};

// Ignores progress: these tests judge a round by its RoundEnd, the session's state and the stored
// results.
class QuietSockets : public ProductionObserver {
 public:
  void OnSocketState(std::size_t, SocketState) override {}
  void OnSocketProgress(std::size_t, int, int) override {}
  void OnChipEnded(std::size_t, const ChipRecord&) override {}
};

class ProductionSessionTest : public ::testing::Test {
 protected:
  // Three simulated sockets and a job of `image_bytes` on them.
  void SetUp() override {
    std::vector<ComPortName> ports;
    for (std::uint32_t n = 1; n <= 3; ++n) {
      sim::SimOptions options;
      // The link lies under the same temporary folder that the job settings receive below, and its
      // name matches the port name added to the list.
      options.link = dir_.path() / "ports" / ("COM" + std::to_string(n));
      chips_.push_back(std::make_unique<sim::Simulator>(options));
      std::string error;
      // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
      // missing chip or a null session_.
      ASSERT_TRUE(chips_.back()->Start(error)) << error;
      ports.push_back(MakeComPortName(n));
    }
    const std::filesystem::path file = dir_.Write("code.bin", support::TestImage(8 * 1024));
    JobSettings settings{Utf8FromPath(file), false, *FindPart("KX111"), ports, 500ms,
                         dir_.path(),        {}};
    testing::FakeView view;
    job_ = ProductionJob::Load(settings, view);
    ASSERT_NE(job_, nullptr);
    session_ =
        std::make_unique<ProductionSession>(*job_, store_, nullptr, sockets_, window_.Poster());
  }

  // Starts a round and returns where its end will be written.
  std::shared_ptr<std::optional<RoundEnd>> StartRound() {
    // Shared between the callback and the test, so an end that arrives after a failed assertion
    // has left the test still writes to live memory. It stays empty until the round ends, and the
    // test has to run window_'s queue for that end to arrive.
    auto end = std::make_shared<std::optional<RoundEnd>>();
    EXPECT_TRUE(session_->Start([end](const RoundEnd& e) { *end = e; }));
    return end;
  }

  testing::TempDir dir_;
  std::vector<std::unique_ptr<sim::Simulator>> chips_;
  std::unique_ptr<ProductionJob> job_;
  CountingStore store_;
  QuietSockets sockets_;
  testing::PostedCalls window_;
  // Declared last so that it is destroyed first, while the job, store, observer and queue it was
  // built with still exist.
  std::unique_ptr<ProductionSession> session_;
};

TEST_F(ProductionSessionTest, RoundsRunOneAtATimeAndAStartDuringOneIsDropped) {
  for (std::uint32_t round = 1; round <= 2; ++round) {
    const auto end = StartRound();
    EXPECT_TRUE(session_->RoundRunning());
    // Pressed again while the chips are being programmed: nothing is queued.
    EXPECT_FALSE(session_->Start([](const RoundEnd&) { ADD_FAILURE() << "a second round"; }));
    ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 60s));
    EXPECT_FALSE(session_->RoundRunning());
    EXPECT_EQ((*end)->round, round);
    EXPECT_EQ((*end)->round_tally.passed, 3u);
    // The tally covers one round and the totals the whole job: after round 2 they are 3 and 6, and
    // the store holds 6 results.
    EXPECT_EQ((*end)->totals.passed, 3u * round);
    EXPECT_FALSE((*end)->store_error);
    EXPECT_FALSE(session_->Ended());
    EXPECT_TRUE(session_->ChipsPerHour().has_value());
  }
  EXPECT_EQ(store_.Results().size(), 6u);
}

TEST_F(ProductionSessionTest, StopEndsTheJobAfterTheRoundInProgress) {
  // No rate exists before the first round has ended.
  EXPECT_FALSE(session_->ChipsPerHour().has_value());
  const auto end = StartRound();
  session_->Stop();
  ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 60s));
  EXPECT_EQ((*end)->round_tally.passed, 3u) << "the round ran to its end";
  EXPECT_TRUE(session_->Ended());
  // Once the job has ended, Start refuses even though no round is running.
  EXPECT_FALSE(session_->Start([](const RoundEnd&) {}));
}

TEST_F(ProductionSessionTest, AbortStopsTheChipsAtOnce) {
  const auto end = StartRound();
  // Waits until the first chip has taken 4 blocks, so that the abort lands in the middle of
  // programming. The wait gives up after 500 tries of 10 ms, about 5 seconds, and the abort is
  // then sent anyway.
  for (int tries = 0; tries < 500 && chips_[0]->CurrentRun().blocks_written < 4; ++tries)
    std::this_thread::sleep_for(10ms);
  session_->Abort();
  // The limit is 10 seconds, against 60 where a round is left to finish.
  ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 10s));
  EXPECT_EQ((*end)->round_tally.aborted, 3u);
  EXPECT_TRUE(session_->Ended());
}

TEST(ChipHistory, KeepsTheLastRowsNewestFirst) {
  ChipHistory history;
  for (std::uint32_t round = 1; round <= ChipHistory::kRows + 5; ++round) {
    ChipRecord chip;
    chip.round = round;
    history.Add(round % 3, chip);
  }
  ASSERT_EQ(history.Rows().size(), ChipHistory::kRows);
  EXPECT_EQ(history.Rows().front().chip.round, ChipHistory::kRows + 5);
  // Five more rows go in than fit, so rounds 1 to 5 drop out and round 6 is the oldest left.
  EXPECT_EQ(history.Rows().back().chip.round, 6u);
  EXPECT_EQ(history.Rows().front().socket, (ChipHistory::kRows + 5) % 3);
}

}  // namespace
}  // namespace velmora
