// A station's connections: a thread that finds them all busy opens another, up to the most
// allowed; one that failed is closed and none is opened after it; a cancel reaches them all.
#include "production/store/connection_lanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A connection that runs nothing and remembers a cancel.
class IdleConnection : public SqlConnection {
 public:
  // The tests tell connections apart by this number, since the rest of the class behaves the same
  // for each of them.
  explicit IdleConnection(int id) : id_(id) {}
  [[nodiscard]] Dialect Kind() const override { return Dialect::kPostgres; }
  std::vector<SqlRow> Run(std::string_view, std::span<const SqlValue>) override { return {}; }
  void Begin(Durability) override {}
  void Commit() override {}
  void Rollback() noexcept override {}
  void Cancel() noexcept override { cancelled_ = true; }
  [[nodiscard]] int Id() const { return id_; }
  [[nodiscard]] bool Cancelled() const { return cancelled_; }

 private:
  int id_;
  std::atomic<bool> cancelled_ = false;
};

// The cast to a reference throws std::bad_cast if the lease holds another kind of connection. In
// IdOf(lanes_.Take()) the temporary lease lives until the end of the full expression, so the id is
// read while the connection is still held.
int IdOf(const ConnectionLanes::Lease& lease) {
  return dynamic_cast<const IdleConnection&>(*lease).Id();
}

class ConnectionLanesTest : public ::testing::Test {
 protected:
  // Lanes whose first connection is 1 and whose next ones count on from 2, up to `most`.
  void Allow(std::size_t most) {
    lanes_.AllowMore(
        [this] {
          // A refusal throws before the count goes up, so it uses no number. With opened_ at 0,
          // the first connection made here gets ++0 + 1 = 2.
          if (refuse_) throw SqlError("the server refuses");
          return std::make_unique<IdleConnection>(++opened_ + 1);
        },
        most);
  }

  ConnectionLanes lanes_{std::make_unique<IdleConnection>(1)};
  // Atomic, because Take() also runs on the threads the tests start, and may call the opener
  // there.
  std::atomic<int> opened_ = 0;
  std::atomic<bool> refuse_ = false;
};

TEST_F(ConnectionLanesTest, OneConnectionIsSharedOneLeaseAtATimeWhenNoMoreAreAllowed) {
  // The optional lets the test end the lease at a chosen moment, with reset().
  std::optional<ConnectionLanes::Lease> held(std::in_place, lanes_.Take());
  std::future<int> next = std::async(std::launch::async, [&] { return IdOf(lanes_.Take()); });
  // This must not leave the test early: `next` would be destroyed before `held`, and the future of
  // std::async waits in its destructor for a thread that itself waits for `held`.
  EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout) << "waits for the one in use";
  held.reset();
  EXPECT_EQ(next.get(), 1);
  EXPECT_EQ(lanes_.Count(), 1u);
}

TEST_F(ConnectionLanesTest, BusyConnectionsMakeAnotherUpToTheMost) {
  Allow(3);
  std::optional<ConnectionLanes::Lease> a(std::in_place, lanes_.Take());
  const ConnectionLanes::Lease b = lanes_.Take();
  const ConnectionLanes::Lease c = lanes_.Take();
  // The sum leaves open which lease got which connection.
  EXPECT_EQ(IdOf(*a) + IdOf(b) + IdOf(c), 1 + 2 + 3);
  std::future<int> fourth = std::async(std::launch::async, [&] { return IdOf(lanes_.Take()); });
  EXPECT_EQ(fourth.wait_for(50ms), std::future_status::timeout) << "no fourth connection";
  a.reset();
  // Connections 2 and 3 are still held by b and c, so the one given back is the one the waiting
  // thread gets.
  EXPECT_EQ(fourth.get(), 1);
  EXPECT_EQ(lanes_.Count(), 3u);
}

TEST_F(ConnectionLanesTest, AnIdleConnectionIsTakenBeforeAnotherIsOpened) {
  Allow(4);
  { const ConnectionLanes::Lease a = lanes_.Take(); }
  { const ConnectionLanes::Lease b = lanes_.Take(); }
  // Each lease ended with its block before the next Take(), so one connection was enough although
  // four are allowed.
  EXPECT_EQ(lanes_.Count(), 1u);
}

TEST_F(ConnectionLanesTest, AFailedConnectionIsClosedAndNoneIsOpenedAfterIt) {
  Allow(4);
  {
    const ConnectionLanes::Lease first = lanes_.Take();
    ConnectionLanes::Lease second = lanes_.Take();
    // Failing connection 1 instead would test another rule, the one for the first connection, so
    // the test stops here if the second lease is not a new one.
    ASSERT_EQ(IdOf(second), 2);
    second.Failed();
  }
  // The failed connection is gone once its lease has ended, and the first one remains.
  EXPECT_EQ(lanes_.Count(), 1u);
  std::optional<ConnectionLanes::Lease> first(std::in_place, lanes_.Take());
  std::future<int> next = std::async(std::launch::async, [&] { return IdOf(lanes_.Take()); });
  // One connection is open and four are allowed, so without the earlier failure this taker would
  // have been given a new one.
  EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout) << "none opened after a failure";
  first.reset();
  EXPECT_EQ(next.get(), 1);
}

TEST_F(ConnectionLanesTest, TheFirstConnectionStaysThroughAFailure) {
  Allow(4);
  {
    ConnectionLanes::Lease first = lanes_.TakeFirst();
    first.Failed();
  }
  // Taken after the failed lease has ended, and it is still connection 1.
  EXPECT_EQ(IdOf(lanes_.TakeFirst()), 1);
}

TEST_F(ConnectionLanesTest, AConnectionThatCannotBeOpenedLeavesTheTakerWaitingForOneInUse) {
  Allow(4);
  refuse_ = true;
  std::optional<ConnectionLanes::Lease> held(std::in_place, lanes_.Take());
  std::future<int> next = std::async(std::launch::async, [&] { return IdOf(lanes_.Take()); });
  EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout);
  held.reset();
  // get() would rethrow an exception from the thread, so this also shows that the opener's
  // SqlError does not reach the taker.
  EXPECT_EQ(next.get(), 1);
}

TEST_F(ConnectionLanesTest, ACancelReachesEveryConnectionAndThoseOpenedAfterIt) {
  Allow(3);
  std::optional<ConnectionLanes::Lease> a(std::in_place, lanes_.Take());
  std::optional<ConnectionLanes::Lease> b(std::in_place, lanes_.Take());
  // Both connections are leased at this moment: the cancel does not wait for them to be given
  // back.
  lanes_.CancelAll();
  EXPECT_TRUE(dynamic_cast<const IdleConnection&>(**a).Cancelled());
  EXPECT_TRUE(dynamic_cast<const IdleConnection&>(**b).Cancelled());
  const ConnectionLanes::Lease c = lanes_.Take();
  // a and b are still held, so this connection was opened after the cancel, and it arrives
  // cancelled.
  EXPECT_EQ(IdOf(c), 3);
  EXPECT_TRUE(dynamic_cast<const IdleConnection&>(*c).Cancelled());
}

}  // namespace
}  // namespace velmora
