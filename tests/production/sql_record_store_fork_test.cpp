// The dead-station rules where a station is a forked process that dies without a word (POSIX):
// its reserved numbers go back, its written ones go void, and one killed while its record waits
// for another program's lock leaves its number void.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <thread>

#include "production/sql_record_store_fixture.h"

namespace velmora {
namespace {

using Outcome = SerialLedger::Outcome;
using testing::Chip;
using testing::Counting;
using testing::Database;
using testing::Record;
using testing::Reserved;
using testing::SqlRecordStoreTest;
using testing::StateOf;
using testing::Station;

// Runs `steps` in another process, with a station of its own on the range of Counting("board-a",
// 1), which then dies without a word (no destructor runs: its connection just ends). True when
// the steps succeeded.
bool InAStationThatDies(const Database& db,
                        const std::function<bool(SqlRecordStore&, std::string&)>& steps) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    std::string error;
    std::unique_ptr<SqlRecordStore> store = SqlRecordStore::Open(db.Target(), error);
    const bool done = store && store->OpenRange(Counting("board-a", 1), error) == Outcome::kOk &&
                      steps(*store, error);
    std::fflush(nullptr);
    _exit(done ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(SqlRecordStoreTest, ADeadStationsNumbersGoBackAtTheNextReservation) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 1)));
  // Another process reserves two numbers and dies without a word.
  ASSERT_TRUE(InAStationThatDies(db_, [](SqlRecordStore& store, std::string& error) {
    std::uint64_t number = 0;
    return store.Reserve("COM1", 1, number, error) == Outcome::kOk &&
           store.Reserve("COM2", 1, number, error) == Outcome::kOk;
  }));
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(store);
  // PostgreSQL notices the closed connection a moment later: the lock goes with the session.
  std::uint64_t number = Reserved(*store);
  for (int wait = 0; number != 1 && wait < 50; ++wait) {
    Record(*store, number, ChipResult::kFail);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    number = Reserved(*store);
  }
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(Reserved(*store), 2u);
}

// A station that dies holding a number its chip may carry: the number is never given again.
TEST_P(SqlRecordStoreTest, ADeadStationsWrittenNumbersGoVoid) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 1)));
  ASSERT_TRUE(InAStationThatDies(db_, [](SqlRecordStore& store, std::string& error) {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    return store.Reserve("COM1", 1, first, error) == Outcome::kOk &&
           store.Reserve("COM2", 1, second, error) == Outcome::kOk &&
           store.MarkWritten(second, error);
  }));
  const std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 1));
  ASSERT_TRUE(store);
  std::set<std::uint64_t> given;
  for (int chip = 0; chip < 4; ++chip) {
    const std::uint64_t number = Reserved(*store);
    given.insert(number);
    Record(*store, number, ChipResult::kPass);
  }
  EXPECT_EQ(given.count(2), 0u) << "number 2 may be in the dead station's chip";
  EXPECT_EQ(StateOf(db_, 2),
            std::make_pair(std::string("void"),
                           std::string("its station ended before the chip's record")));
}

// The moment that matters: the chip took its number and finished, and the station is killed
// while its record waits for another program's write lock. The next chip gets another number.
TEST_P(SqlRecordStoreTest, AStationKilledWhileItsRecordWaitsLeavesItsNumberVoid) {
  ASSERT_TRUE(Station(db_, Counting("board-a", 7000)));
  int to_parent[2];
  int to_child[2];
  ASSERT_EQ(pipe(to_parent), 0);
  ASSERT_EQ(pipe(to_child), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    std::unique_ptr<SqlRecordStore> store = Station(db_, Counting("board-a", 7000));
    std::uint64_t number = 0;
    if (!store || store->Reserve("COM1", 1, number, error) != Outcome::kOk ||
        !store->MarkWritten(number, error))
      _exit(1);
    char byte = 0;
    if (write(to_parent[1], &byte, 1) != 1 || read(to_child[0], &byte, 1) != 1) _exit(1);
    (void)store->RecordChip(Chip(number, ChipResult::kPass), error);  // waits for the lock
    _exit(2);
  }
  char byte = 0;
  ASSERT_EQ(read(to_parent[0], &byte, 1), 1);
  // Another program takes the write lock; the station, told to go on, records its pass.
  const std::unique_ptr<SqlConnection> holder = db_.Connect();
  holder->Begin(SqlConnection::Durability::kFlushed);
  if (testing::IsServer(GetParam())) holder->Run("LOCK TABLE chips IN ACCESS EXCLUSIVE MODE");
  ASSERT_EQ(write(to_child[1], &byte, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the record did not wait for the lock";
  holder->Rollback();
  for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]})
    close(fd);

  const std::unique_ptr<SqlRecordStore> next = Station(db_, Counting("board-a", 7000));
  ASSERT_TRUE(next);
  std::uint64_t number = Reserved(*next);
  // PostgreSQL notices the killed station's connection a moment later.
  for (int wait = 0; StateOf(db_, 7000).first == "written" && wait < 50; ++wait) {
    Record(*next, number, ChipResult::kFail);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    number = Reserved(*next);
  }
  EXPECT_NE(number, 7000u);
  // A record that the station had sent before it died waits on the server for the lock and is
  // committed once it is released (it is one statement there): the chip then has its row and
  // its number is used. Otherwise the number is void and has no row. Never free.
  const bool recorded =
      !db_.Connect()->Run("SELECT 1 FROM chips WHERE serial_number = 7000").empty();
  if (GetParam() == RecordTarget::Kind::kSqlite) {
    EXPECT_FALSE(recorded);
  }
  EXPECT_EQ(StateOf(db_, 7000).first, recorded ? "used" : "void");
}

}  // namespace
}  // namespace velmora
