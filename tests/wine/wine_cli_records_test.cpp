// velmora-cli.exe numbering its chips into an SQLite file under Wine, as a Windows station runs
// a job: the numbers read back from the simulated chip, a failed chip's number given again, a
// station killed after its number's block, and the report of the file, which the Linux program
// reads the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "child_process.h"
#include "program_run.h"
#include "support/run_process.h"
#include "support/test_image.h"
#include "windows_programs.h"
#include "wine_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kNumberAt = 0x3F0;  // in block 7 of the image's 16 blocks
constexpr std::uint32_t kFailingBlock = 12;

// Linux text as a Windows console program writes it.
std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// The number a chip's image holds, little-endian at kNumberAt.
std::uint32_t NumberIn(const Bytes& image) {
  if (image.size() < kNumberAt + 4) return 0;
  std::uint32_t number = 0;
  for (int i = 3; i >= 0; --i)
    number = number << 8 | image[kNumberAt + static_cast<std::size_t>(i)];
  return number;
}

class WineCliRecords : public WineTest {
 protected:
  void SetUp() override {
    PrepareWine(kCliProgram);
    Bytes image = support::TestImage(2048);
    std::fill_n(image.begin() + kNumberAt, 4, 0xFF);  // the number's field is blank
    TempDir::WriteTo(work_ / "code.bin", image);
  }

  RunResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), program_.string());
    return wine_->Run(args, work_, 120s);
  }

  // One job of four rounds on COM1, numbered from 500.
  RunResult Produce() {
    return Cli({"produce",
                "--part",
                "KX102",
                "--port",
                "COM1",
                "--rounds",
                "4",
                "--next",
                "auto=0",
                "--detect-seconds",
                "5",
                "--job",
                "board-w",
                "--serial-at",
                "0x3F0",
                "--serial-format",
                "u32le",
                "--serial-start",
                "500",
                "--db",
                "sqlite:records.db",
                "--log",
                "records.jsonl",
                "code.bin"});
  }
};

TEST_F(WineCliRecords, NumbersEachChipAndGivesAFailedChipsNumberToTheNext) {
  // The second chip refuses a block after the one that holds its number.
  sim::SimOptions options;
  sim::RunFaults aimed{2, {}};
  aimed.faults.block_bad_status = kFailingBlock;
  options.run_faults.push_back(aimed);
  StartChip(options);

  const RunResult r = Produce();
  EXPECT_TRUE(r.finished && r.exit_code == 1) << Describe(r);
  std::vector<std::uint32_t> passed;
  for (int run = 1; run <= 4; ++run) {
    const std::optional<sim::RunReport> report = ChipRun(20s);
    ASSERT_TRUE(report) << "run " << run;
    if (run == 2) {
      EXPECT_NE(report->end, sim::RunEnd::kFinished);
      continue;
    }
    EXPECT_EQ(report->end, sim::RunEnd::kFinished) << sim::RunEndName(report->end);
    passed.push_back(NumberIn(report->image));
  }
  // It failed before its last block: its number goes to the next chip, whose image replaces it.
  EXPECT_EQ(passed, (std::vector<std::uint32_t>{500, 501, 502}));

  // The report of the Windows program equals the Linux program's, form by form, on one file.
  const std::string db = "sqlite:" + (work_ / "records.db").string();
  for (const char* form : {"table", "csv", "json"}) {
    const RunResult windows =
        Cli({"report", "--db", "sqlite:records.db", "--chips", "--format", form});
    ASSERT_TRUE(windows.finished && windows.exit_code == 0) << form << Describe(windows);
    const ProcessResult linux_report =
        RunProcess({VELMORA_CLI_PATH, "report", "--db", db, "--chips", "--format", form});
    ASSERT_EQ(linux_report.exit_code, 0) << linux_report.err;
    EXPECT_EQ(windows.out, WithCrLf(linux_report.out)) << form;
  }
  const RunResult table = Cli({"report", "--db", "sqlite:records.db"});
  EXPECT_NE(table.out.find("500-502"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("Range 'board-w': no void numbers"), std::string::npos) << table.out;
}

TEST_F(WineCliRecords, AStationKilledAfterItsNumbersBlockLeavesTheNumberVoidForTheNext) {
  // The first chip hangs after its number's block: the station is killed while it waits.
  sim::SimOptions options;
  sim::RunFaults aimed{1, {}};
  aimed.faults.block_no_ack = kFailingBlock;
  options.run_faults.push_back(aimed);
  StartChip(options);

  ChildProcess station;
  std::string error;
  ASSERT_TRUE(
      wine_->Launch(station,
                    {program_.string(), "produce", "--part", "KX102", "--port", "COM1", "--rounds",
                     "1", "--job", "board-w", "--serial-at", "0x3F0", "--serial-format", "u32le",
                     "--serial-start", "500", "--db", "sqlite:records.db", "code.bin"},
                    work_, error))
      << error;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (chip_->CurrentRun().blocks_written < kFailingBlock &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  ASSERT_GE(chip_->CurrentRun().blocks_written, kFailingBlock);
  station.Kill();

  // The next station finds the first one dead: its number's fate is unknown, so it is void.
  const RunResult next = Produce();
  EXPECT_TRUE(next.finished && next.exit_code == 0) << Describe(next);
  std::vector<std::uint32_t> numbers;
  for (std::optional<sim::RunReport> report = ChipRun(20s); report; report = ChipRun(20s)) {
    if (report->end == sim::RunEnd::kFinished) numbers.push_back(NumberIn(report->image));
    if (numbers.size() == 4) break;
  }
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{501, 502, 503, 504}));
  const RunResult table = Cli({"report", "--db", "sqlite:records.db"});
  EXPECT_NE(table.out.find("Range 'board-w': 1 void number"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("\r\n  500 "), std::string::npos) << table.out;
}

TEST_F(WineCliRecords, AListWrittenOnWindowsIsWrittenValueByValueUntilItIsUsedUp) {
  StartChip();
  // As Notepad saves it: Windows line ends, a blank line at the end.
  const std::string list = "# the plant's block\r\n00:1A:2B:3C:4D:5E\r\n00-1A-2B-3C-4D-5F\r\n\r\n";
  TempDir::WriteTo(work_ / "macs.txt", Bytes(list.begin(), list.end()));
  Bytes image = support::TestImage(2048);
  std::fill_n(image.begin() + kNumberAt, 6, 0xFF);
  TempDir::WriteTo(work_ / "code.bin", image);

  const RunResult r = Cli({"produce",
                           "--part",
                           "KX102",
                           "--port",
                           "COM1",
                           "--rounds",
                           "3",
                           "--next",
                           "auto=0",
                           "--detect-seconds",
                           "5",
                           "--job",
                           "macs",
                           "--serial-at",
                           "0x3F0",
                           "--serial-list",
                           "macs.txt",
                           "--db",
                           "sqlite:records.db",
                           "code.bin"});
  EXPECT_TRUE(r.finished && r.exit_code == 0) << Describe(r);
  EXPECT_NE(r.out.find("The numbers of job 'macs' are used up (the last is 00:1A:2B:3C:4D:5F)"),
            std::string::npos)
      << r.out;
  const Bytes expected[] = {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                            {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F}};
  for (const Bytes& value : expected) {
    const std::optional<sim::RunReport> report = ChipRun(20s);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->end, sim::RunEnd::kFinished) << sim::RunEndName(report->end);
    ASSERT_GE(report->image.size(), kNumberAt + value.size());
    EXPECT_EQ(Bytes(report->image.begin() + kNumberAt, report->image.begin() + kNumberAt + 6),
              value);
  }
}

}  // namespace
}  // namespace velmora::testing
