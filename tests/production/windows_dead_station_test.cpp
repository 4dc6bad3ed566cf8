// A station that ends without a word (killed, or its host's power cut) as a Windows process:
// the numbers it had reserved go back to its range at another station's next reservation, and
// the one it had written to a chip goes void. The station is this test program started again
// as a child, running the one case that plays it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "files/wide_text.h"
#include "production/sql_record_store_fixture.h"
#include "production/store/process_token.h"
#include "production/windows_child_process.h"

namespace velmora {
namespace {

using Outcome = SerialLedger::Outcome;
using testing::ChildProcess;
using testing::Counting;
using testing::Database;
using testing::Reserved;
using testing::StateOf;
using testing::Station;

// The SQLite file the station that dies keeps its records in; set for the child alone.
constexpr wchar_t kDyingStationFile[] = L"VELMORA_TEST_DYING_STATION_FILE";
// The exit code of a station that got through its steps and was then ended.
constexpr UINT kEndedAfterItsSteps = 42;
constexpr DWORD kEndWithinMs = 60'000;

// The station that dies, run only as a child of the case below (a disabled case runs only when
// asked for by name): it reserves numbers 1 and 2 on the range, writes 2 to its chip, and ends
// at once, as a killed station does: no destructor runs, nothing is given back.
TEST(WindowsDeadStation, DISABLED_ReservesTwoNumbersWritesOneAndEnds) {
  const std::optional<std::wstring> file = testing::Variable(kDyingStationFile);
  ASSERT_TRUE(file) << "started by the case below, which names the file";
  const std::string location = Narrow(*file);
  std::string error;
  const std::unique_ptr<SqlRecordStore> store =
      SqlRecordStore::Open({RecordTarget::Kind::kSqlite, location, location}, error);
  ASSERT_TRUE(store) << error;
  ASSERT_EQ(store->OpenRange(Counting("board-a", 1), error), Outcome::kOk) << error;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  ASSERT_EQ(store->Reserve("COM1", 1, first, error), Outcome::kOk) << error;
  ASSERT_EQ(store->Reserve("COM2", 1, second, error), Outcome::kOk) << error;
  ASSERT_TRUE(store->MarkWritten(second, error)) << error;
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), kEndedAfterItsSteps);
}

TEST(WindowsDeadStation, ItsNumbersGoBackOrVoidAtAnotherStationsNextReservation) {
  const Database db(RecordTarget::Kind::kSqlite);
  ASSERT_TRUE(Station(db, Counting("board-a", 1)));
  std::unique_ptr<ChildProcess> station;
  {
    const testing::ScopedVariable file(kDyingStationFile, Widen(db.Location()));
    station = ChildProcess::Run(testing::ThisProgramWith(
        L"--gtest_also_run_disabled_tests "
        L"--gtest_filter=WindowsDeadStation.DISABLED_ReservesTwoNumbersWritesOneAndEnds"));
  }
  ASSERT_TRUE(station);
  ASSERT_EQ(station->WaitForEnd(kEndWithinMs), kEndedAfterItsSteps) << station->Output();
  // The station's session names the child's process, which has ended: this test still holds
  // its handle, so its id is not yet free for another process.
  const std::vector<SqlRow> sessions =
      db.Connect()->Run("SELECT process FROM sessions ORDER BY id DESC LIMIT 1");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0][0], station->Token());
  EXPECT_FALSE(ProcessRuns(station->Token()));

  const std::unique_ptr<SqlRecordStore> next = Station(db, Counting("board-a", 1));
  ASSERT_TRUE(next);
  EXPECT_EQ(Reserved(*next), 1u);
  EXPECT_EQ(Reserved(*next), 3u) << "number 2 may be in the dead station's chip";
  EXPECT_EQ(StateOf(db, 2),
            std::make_pair(std::string("void"),
                           std::string("its station ended before the chip's record")));
}

}  // namespace
}  // namespace velmora
