// The production window's job: rounds on a thread of their own while the window's thread goes
// on, a Start during a round dropped, Stop after the round, Abort at once; the ledger asked
// whether numbers are left on the round's thread, never the window's; the chips it lists.
#include "app/production/station_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

#include "app/production/chip_history.h"
#include "app/production/serial_choice.h"
#include "chip_fixture.h"
#include "files/utf8_path.h"
#include "isp/part_catalogue.h"
#include "production/store/sql_record_store.h"
#include "sim/simulator.h"
#include "support/fake_view.h"
#include "support/held_records.h"
#include "support/posted_calls.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

class CountingStore : public RecordStore {
 public:
  bool BeginJob(const JobIdentity&, std::string&) override { return true; }
  bool RecordChip(const ChipRecord& chip, std::string&) override {
    const std::lock_guard lock(mutex_);
    results_.push_back(chip.result);
    return true;
  }
  std::vector<ChipResult> Results() {
    const std::lock_guard lock(mutex_);
    return results_;
  }

 private:
  std::mutex mutex_;
  std::vector<ChipResult> results_;
};

class QuietSockets : public StationObserver {
 public:
  void OnSocketState(std::size_t, SocketState) override {}
  void OnSocketProgress(std::size_t, int, int) override {}
  void OnChipEnded(std::size_t, const ChipRecord&) override {}
};

// A ledger of numbers from 1 whose answer to "any left?" waits until the test gives it, as a
// database server that is slow to answer would; it notes the thread that asked.
class SlowLedger : public SerialLedger {
 public:
  Outcome OpenRange(const SerialRule&, std::string&) override { return Outcome::kOk; }
  Outcome Reserve(const std::string&, std::uint32_t, std::uint64_t& number, std::string&) override {
    const std::lock_guard lock(mutex_);
    number = ++last_;
    return Outcome::kOk;
  }
  bool MarkWritten(std::uint64_t, std::string&) override { return true; }
  void VoidUnrecorded(std::uint64_t) override {}
  Outcome AnyLeft(std::string&) override {
    asked_by_.set_value(std::this_thread::get_id());
    return answer_.get_future().get();
  }

  std::promise<std::thread::id> asked_by_;
  std::promise<Outcome> answer_;

 private:
  std::mutex mutex_;
  std::uint64_t last_ = 0;
};

class StationThreadTest : public ::testing::Test {
 protected:
  // Three simulated sockets and a job of `image_bytes` on them.
  void SetUp() override {
    chips_.Start(dir_.path(), std::vector<sim::SimOptions>(3));
    const std::vector<ComPortName> ports{MakeComPortName(1), MakeComPortName(2),
                                         MakeComPortName(3)};
    const std::filesystem::path file = dir_.Write("code.bin", support::TestImage(8 * 1024));
    settings_ = {Utf8FromPath(file), false, *FindPart("KX111"), ports, 500ms, dir_.path(), {}};
    testing::FakeView view;
    job_ = Job::Load(settings_, view);
    ASSERT_NE(job_, nullptr);
    session_ = std::make_unique<StationThread>(*job_, store_, nullptr, sockets_, window_.Poster());
  }

  // Starts a round and returns where its end will be written.
  std::shared_ptr<std::optional<RoundEnd>> StartRound() {
    auto end = std::make_shared<std::optional<RoundEnd>>();
    EXPECT_TRUE(session_->Start([end](const RoundEnd& e) { *end = e; }));
    return end;
  }

  testing::TempDir dir_;
  JobSettings settings_;
  testing::ChipFixture chips_;
  std::unique_ptr<Job> job_;
  CountingStore store_;
  QuietSockets sockets_;
  testing::PostedCalls window_;
  std::unique_ptr<StationThread> session_;
};

TEST_F(StationThreadTest, RoundsRunOneAtATimeAndAStartDuringOneIsDropped) {
  for (std::uint32_t round = 1; round <= 2; ++round) {
    const auto end = StartRound();
    EXPECT_TRUE(session_->RoundRunning());
    // Pressed again while the chips are being programmed: nothing is queued.
    EXPECT_FALSE(session_->Start([](const RoundEnd&) { ADD_FAILURE() << "a second round"; }));
    ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 60s));
    EXPECT_FALSE(session_->RoundRunning());
    EXPECT_EQ((*end)->round, round);
    EXPECT_EQ((*end)->round_tally.passed, 3u);
    EXPECT_EQ((*end)->totals.passed, 3u * round);
    EXPECT_FALSE((*end)->store_error);
    EXPECT_FALSE(session_->Ended());
    EXPECT_TRUE(session_->ChipsPerHour().has_value());
  }
  EXPECT_EQ(store_.Results().size(), 6u);
}

TEST_F(StationThreadTest, StopEndsTheJobAfterTheRoundInProgress) {
  EXPECT_FALSE(session_->ChipsPerHour().has_value());
  const auto end = StartRound();
  session_->Stop();
  ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 60s));
  EXPECT_EQ((*end)->round_tally.passed, 3u) << "the round ran to its end";
  EXPECT_TRUE(session_->Ended());
  EXPECT_FALSE(session_->Start([](const RoundEnd&) {}));
}

TEST_F(StationThreadTest, AbortStopsTheChipsAtOnce) {
  const auto end = StartRound();
  for (int tries = 0; tries < 500 && chips_.Chips()[0]->CurrentRun().blocks_written < 4; ++tries)
    std::this_thread::sleep_for(10ms);
  session_->Abort();
  ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 10s));
  EXPECT_EQ((*end)->round_tally.aborted, 3u);
  EXPECT_TRUE(session_->Ended());
}

// The chips of a round have ended and their records wait for another program's lock on the
// records' file (up to 30 s): Stop and the window's close (Abort) end the wait at once, and
// the passes are not recorded.
TEST_F(StationThreadTest, StopAndCloseEndAWaitForTheRecordsLock) {
  for (const bool stop : {true, false}) {
    const std::filesystem::path file = dir_.path() / (stop ? "stop.db" : "close.db");
    std::string error;
    const std::unique_ptr<SqlRecordStore> records =
        SqlRecordStore::Open(RecordTarget{RecordTarget::Kind::kSqlite, file.string(), ""}, error);
    ASSERT_TRUE(records) << error;
    ASSERT_TRUE(records->BeginJob(job_->Identity(), error)) << error;
    StationThread session(*job_, *records, nullptr, sockets_, window_.Poster());
    testing::HeldRecords holder(file);
    auto end = std::make_shared<std::optional<RoundEnd>>();
    ASSERT_TRUE(session.Start([end](const RoundEnd& e) { *end = e; }));
    for (const auto& chip : chips_.Chips())
      ASSERT_TRUE(chip->WaitForRunEnd(30s).has_value());
    const auto asked = std::chrono::steady_clock::now();
    stop ? session.Stop() : session.Abort();
    ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 20s)) << stop;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s) << stop;
    EXPECT_EQ((*end)->round_tally.unrecorded, 3u) << stop;
    EXPECT_TRUE((*end)->store_error.has_value()) << stop;
    holder.Release();
  }
}

// After a round of a numbered job the ledger is asked whether numbers are left: a database's
// work, done on the round's thread. Until it answers the window's thread runs its calls, and
// the round's end comes once it has.
TEST_F(StationThreadTest, TheLedgerIsAskedForNumbersLeftOffTheWindowsThread) {
  for (const SerialLedger::Outcome answer :
       {SerialLedger::Outcome::kOk, SerialLedger::Outcome::kUsedUp}) {
    SCOPED_TRACE(answer == SerialLedger::Outcome::kOk ? "numbers left" : "used up");
    SerialChoice choice;
    choice.job = "board-a";
    choice.at = "0x1FF0";
    choice.format = "u32le";
    choice.start = 1;
    std::string error;
    settings_.serial = SerialRuleOf(choice, settings_.part_row, error);
    ASSERT_TRUE(settings_.serial) << error;
    // The number's field is blank in the image, as a numbered job asks.
    std::vector<std::uint8_t> image = support::TestImage(8 * 1024);
    std::fill(image.begin() + 0x1FF0, image.end(), std::uint8_t{0xFF});
    settings_.file_path = Utf8FromPath(dir_.Write("numbered.bin", image));
    testing::FakeView view;
    const std::unique_ptr<Job> numbered = Job::Load(settings_, view);
    ASSERT_NE(numbered, nullptr) << ::testing::PrintToString(view.boxes);
    SlowLedger ledger;
    std::future<std::thread::id> asked = ledger.asked_by_.get_future();
    StationThread session(*numbered, store_, &ledger, sockets_, window_.Poster());
    auto end = std::make_shared<std::optional<RoundEnd>>();
    ASSERT_TRUE(session.Start([end](const RoundEnd& e) { *end = e; }));

    ASSERT_EQ(asked.wait_for(60s), std::future_status::ready) << "the ledger was not asked";
    EXPECT_NE(asked.get(), std::this_thread::get_id());
    bool ran = false;
    window_.Poster()([&ran] { ran = true; });
    EXPECT_TRUE(window_.RunUntil([&] { return ran; }, 5s)) << "the window's thread was held";
    EXPECT_FALSE(end->has_value());
    EXPECT_TRUE(session.RoundRunning());

    ledger.answer_.set_value(answer);
    ASSERT_TRUE(window_.RunUntil([&] { return end->has_value(); }, 10s));
    EXPECT_EQ((*end)->round_tally.passed, 3u);
    EXPECT_EQ((*end)->numbers_used_up, answer == SerialLedger::Outcome::kUsedUp);
    EXPECT_FALSE((*end)->store_error);
    EXPECT_EQ(session.Ended(), answer == SerialLedger::Outcome::kUsedUp);
  }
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
  EXPECT_EQ(history.Rows().back().chip.round, 6u);
  EXPECT_EQ(history.Rows().front().socket, (ChipHistory::kRows + 5) % 3);
}

}  // namespace
}  // namespace velmora
