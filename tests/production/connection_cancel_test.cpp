// A Stop ends a connection's wait for another connection's lock in both databases: the wait in
// progress at once, later ones at once, while statements that need no wait still run.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "production/store/lock_wait.h"
#ifdef VELMORA_WITH_SQLITE
#include "production/store/sqlite_connection.h"
#endif
#include "production/store/statement_canceller.h"
#include "production/test_database.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;
using testing::TestDatabase;

// Against a wait of 20 s (PostgreSQL's statement limit) or 30 s (SQLite's busy wait).
constexpr seconds kEndsSoon{3};

// Another station's transaction that holds the lock on `held` until it is rolled back. SQLite
// has one writer per file: its lock is the whole file's.
void HoldLock(SqlConnection& holder, RecordTarget::Kind kind) {
  if (kind == RecordTarget::Kind::kSqlite) {
    holder.Run("BEGIN EXCLUSIVE");
    return;
  }
  holder.Begin(SqlConnection::Durability::kFlushed);
  holder.Run("LOCK TABLE held IN ACCESS EXCLUSIVE MODE");
}

// A chip's record, as the store writes it: SQLite waits at the start of the transaction,
// PostgreSQL at the row.
void WriteHeld(SqlConnection& connection) {
  SqlTransaction transaction(connection);
  connection.Run("INSERT INTO held (x) VALUES (1)");
  transaction.Commit();
}

// Whether `waiter` is waiting for a lock right now, as its database sees it.
std::function<bool()> WaitingNow(const TestDatabase& db, SqlConnection& waiter) {
#ifdef VELMORA_WITH_SQLITE
  if (db.Kind() == RecordTarget::Kind::kSqlite)
    return [&waiter] { return dynamic_cast<SqliteConnection&>(waiter).Waiting(); };
#endif
  const std::int64_t pid = IntegerOf(SingleValue(waiter.Run("SELECT pg_backend_pid()")));
  std::shared_ptr<SqlConnection> observer = db.Connect();
  return [observer, pid] {
    return SingleValue(observer->Run("SELECT count(*) FROM pg_stat_activity "
                                     "WHERE pid = $1 AND wait_event_type = 'Lock'",
                                     {pid})) == "1";
  };
}

bool AwaitTrue(const std::function<bool()>& condition) {
  const auto deadline = steady_clock::now() + seconds(10);
  while (!condition()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return true;
}

// How long `write` took and what it failed with (empty: it succeeded).
struct Ended {
  steady_clock::duration took;
  std::string error;
};

Ended Timed(const std::function<void()>& write) {
  const auto start = steady_clock::now();
  try {
    write();
  } catch (const SqlError& e) {
    return {steady_clock::now() - start, e.what()};
  }
  return {steady_clock::now() - start, {}};
}

class ConnectionCancelTest : public ::testing::TestWithParam<RecordTarget::Kind> {
 protected:
  void SetUp() override {
    holder_->Run("CREATE TABLE held (x INTEGER)");
    holder_->Run("CREATE TABLE free (x INTEGER)");
    HoldLock(*holder_, GetParam());
  }

  TestDatabase db_{GetParam()};
  std::unique_ptr<SqlConnection> holder_ = db_.Connect();
  std::unique_ptr<SqlConnection> waiter_ = db_.Connect();
};

TEST_P(ConnectionCancelTest, AWaitInProgressEndsAtTheCancel) {
  const std::function<bool()> waiting = WaitingNow(db_, *waiter_);
  std::future<Ended> write =
      std::async(std::launch::async, [&] { return Timed([&] { WriteHeld(*waiter_); }); });
  ASSERT_TRUE(AwaitTrue(waiting)) << "the write never waited for the lock";
  const auto cancelled = steady_clock::now();
  waiter_->Cancel();
  ASSERT_EQ(write.wait_for(seconds(40)), std::future_status::ready);
  const Ended ended = write.get();
  const auto after_cancel = steady_clock::now() - cancelled;
  EXPECT_LT(after_cancel, kEndsSoon);
  EXPECT_NE(ended.error.find("was stopped"), std::string::npos) << ended.error;
  std::printf("  %s: the wait ended %.0f ms after the cancel\n", testing::KindName(GetParam()),
              std::chrono::duration<double, std::milli>(after_cancel).count());
}

TEST_P(ConnectionCancelTest, AWaitAfterTheCancelEndsAtOnce) {
  waiter_->Cancel();
  const Ended ended = Timed([&] { WriteHeld(*waiter_); });
  EXPECT_LT(ended.took, kEndsSoon);
  EXPECT_FALSE(ended.error.empty());
  // Again, as at the next chip.
  EXPECT_LT(Timed([&] { WriteHeld(*waiter_); }).took, kEndsSoon);
}

TEST_P(ConnectionCancelTest, StatementsThatNeedNoWaitStillRunAfterTheCancel) {
  waiter_->Cancel();
  EXPECT_FALSE(Timed([&] { WriteHeld(*waiter_); }).error.empty());
  // A read goes on beside the other's write in both databases.
  EXPECT_EQ(SingleValue(waiter_->Run("SELECT count(*) FROM free")), "0");
  holder_->Rollback();
  const Ended ended = Timed([&] { WriteHeld(*waiter_); });
  EXPECT_EQ(ended.error, "");
  EXPECT_EQ(SingleValue(holder_->Run("SELECT count(*) FROM held")), "1");
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionCancelTest,
                         ::testing::ValuesIn(testing::BuiltInKinds()),
                         [](const auto& info) { return testing::KindName(info.param); });

TEST(LockWait, SleepsInSlicesUntilItsBudgetIsSpent) {
  LockWait wait(milliseconds(60));
  const auto start = steady_clock::now();
  int pauses = 0;
  while (wait.Pause(pauses))
    ++pauses;
  const auto took = steady_clock::now() - start;
  EXPECT_GE(took, milliseconds(60));
  EXPECT_LT(took, kEndsSoon);
  EXPECT_GE(pauses, 3) << "slices of about 10 ms";
}

TEST(LockWait, RefusesEveryPauseAfterACancel) {
  LockWait wait(seconds(30));
  EXPECT_TRUE(wait.Pause(0));
  wait.Cancel();
  EXPECT_FALSE(wait.Pause(1));
  EXPECT_FALSE(wait.Pause(0)) << "a new wait";
}

TEST(StatementCanceller, AStatementThatEndsWithinTheGraceIsNotCancelled) {
  int sent = 0;
  {
    StatementCanceller canceller(
        [&](std::string&) {
          ++sent;
          return true;
        },
        seconds(30));
    const StatementCanceller::Running running(canceller);
    canceller.Cancel();
    EXPECT_TRUE(canceller.Cancelled());
  }
  EXPECT_EQ(sent, 0);
}

TEST(StatementCanceller, NothingIsSentWhenNoStatementRuns) {
  int sent = 0;
  {
    StatementCanceller canceller(
        [&](std::string&) {
          ++sent;
          return true;
        },
        milliseconds(1));
    canceller.Cancel();
  }
  EXPECT_EQ(sent, 0);
}

TEST(StatementCanceller, AStatementStillRunningAfterTheGraceIsCancelledOnce) {
  std::promise<steady_clock::time_point> sent;
  StatementCanceller canceller(
      [&](std::string&) {
        sent.set_value(steady_clock::now());
        return true;
      },
      milliseconds(50));
  const StatementCanceller::Running running(canceller);
  const auto began = steady_clock::now();
  canceller.Cancel();
  canceller.Cancel();  // a second Stop
  std::future<steady_clock::time_point> at = sent.get_future();
  ASSERT_EQ(at.wait_for(kEndsSoon), std::future_status::ready);
  EXPECT_GE(at.get() - began, milliseconds(50));
  EXPECT_EQ(canceller.Failure(), "");
}

TEST(StatementCanceller, ACancelThatCannotBeSentIsKept) {
  StatementCanceller canceller(
      [](std::string& error) {
        error = "server unreachable";
        return false;
      },
      milliseconds(1));
  const StatementCanceller::Running running(canceller);
  canceller.Cancel();
  EXPECT_TRUE(AwaitTrue([&] { return !canceller.Failure().empty(); }));
  EXPECT_EQ(canceller.Failure(), "server unreachable");
}

}  // namespace
}  // namespace velmora
