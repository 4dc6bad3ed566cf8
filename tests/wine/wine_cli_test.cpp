// velmora-cli.exe under Wine against the simulated chip: the Windows build's serial backend,
// console and settings files, run as a user runs them, with the chip as COM1 of the prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "isp/part_catalogue.h"
#include "program_run.h"
#include "raw_line.h"
#include "support/run_process.h"
#include "windows_programs.h"
#include "wine_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kRunTimeout = 60s;
const Bytes kCom1Path = {'\\', '\\', '.', '\\', 'C', 'O', 'M', '1'};
constexpr std::string_view kChipName = "KX101";  // 4096 bytes of code

// Bytes that differ from block to block and within each block.
Bytes Image(std::size_t size) {
  Bytes image(size);
  for (std::size_t i = 0; i < size; ++i)
    image[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return image;
}

// `bytes` as Intel HEX from address 0, 16 bytes a record, Windows line ends.
std::string IntelHex(const Bytes& bytes) {
  std::string text;
  char field[32];
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    const std::size_t count = std::min<std::size_t>(16, bytes.size() - at);
    unsigned sum = static_cast<unsigned>(count + (at >> 8) + (at & 0xFF));
    std::snprintf(field, sizeof field, ":%02zX%04zX00", count, at);
    text += field;
    for (std::size_t i = at; i < at + count; ++i) {
      std::snprintf(field, sizeof field, "%02X", bytes[i]);
      text += field;
      sum += bytes[i];
    }
    std::snprintf(field, sizeof field, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += field;
  }
  return text + ":00000001FF\r\n";
}

// Linux text as a Windows console program writes it.
std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

class WineCliTest : public WineTest {
 protected:
  void SetUp() override { PrepareWine(kCliProgram); }

  RunResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), program_.string());
    return wine_->Run(args, work_, kRunTimeout);
  }
};

struct CodeFileCase {
  const char* name;
  const char* file_name;
  Bytes image;
  bool as_hex;

  friend void PrintTo(const CodeFileCase& c, std::ostream* os) { *os << c.name; }
};

const CodeFileCase kCodeFiles[] = {
    {"FullChipFromBinary", "code.bin", Image(4096), false},
    {"FromIntelHex", "code.hex", Image(300), true},
};

// What the code file holds: the image itself, or the image as Intel HEX.
Bytes FileBytes(const CodeFileCase& c) {
  if (!c.as_hex) return c.image;
  const std::string text = IntelHex(c.image);
  return {text.begin(), text.end()};
}

class WineCliUpdate : public WineCliTest, public ::testing::WithParamInterface<CodeFileCase> {};

TEST_P(WineCliUpdate, ProgramsTheChipAndSavesTheSettings) {
  const CodeFileCase& c = GetParam();
  StartChip();
  TempDir::WriteTo(work_ / c.file_name, FileBytes(c));

  const RunResult r =
      Cli({"update", "--part", std::string(kChipName), "--port", "COM1", c.file_name});
  EXPECT_TRUE(r.finished && r.exit_code == 0) << Describe(r);
  EXPECT_EQ(r.out, "PASS: 8051 is successfully updated !\r\n");

  const std::optional<sim::RunReport> run = ChipRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->end, sim::RunEnd::kFinished) << sim::RunEndName(run->end);
  EXPECT_EQ(run->image, c.image);
  EXPECT_EQ(ReadFileBytes(work_ / "ComPort.LOG"), kCom1Path);
  EXPECT_EQ(ReadFileBytes(work_ / "GUI.LOG"),
            Bytes{static_cast<std::uint8_t>(*FindPart(kChipName))});
}

INSTANTIATE_TEST_SUITE_P(CodeFiles, WineCliUpdate, ::testing::ValuesIn(kCodeFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  void (*fault)(sim::FaultPlan&);
  std::string boxes;         // the error lines, in order
  std::size_t image_blocks;  // blocks the chip accepted before the stop

  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

const FaultCase kFaults[] = {
    {"EraseBadStatus", [](sim::FaultPlan& f) { f.erase_bad_status = true; },
     "ERROR: Erase error !\r\nERROR: Program error, please try again !\r\n", 0},
    {"ThirdBlockBadStatus", [](sim::FaultPlan& f) { f.block_bad_status = 2; },
     "ERROR: Program error, please try again !\r\n", 2},
};

class WineCliFault : public WineCliTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WineCliFault, StopsWithTheErrorAndExitCodeOne) {
  const FaultCase& c = GetParam();
  sim::SimOptions options;
  c.fault(options.faults);
  StartChip(options);
  const Bytes image = Image(1000);
  TempDir::WriteTo(work_ / "code.bin", image);

  const RunResult r =
      Cli({"update", "--part", std::string(kChipName), "--port", "COM1", "code.bin"});
  EXPECT_TRUE(r.finished && r.exit_code == 1) << Describe(r);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(c.boxes), std::string::npos) << r.err;

  // The tool stopped at the fault and let the port go: the chip kept what came before it.
  const std::optional<sim::RunReport> run = ChipRun();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->end, sim::RunEnd::kHostLeft) << sim::RunEndName(run->end);
  EXPECT_EQ(run->image, Bytes(image.begin(), image.begin() + 128 * c.image_blocks));
}

INSTANTIATE_TEST_SUITE_P(ChipFaults, WineCliFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineCliTest, ListsOnlyTheSimulatedPort) {
  StartChip();
  const RunResult r = Cli({"ports"});
  EXPECT_TRUE(r.finished && r.exit_code == 0) << Describe(r);
  // None of the machine's serial devices: COM1 alone, opened by its Windows name.
  EXPECT_EQ(r.out, "COM1   \\\\.\\COM1\r\n");
}

TEST_F(WineCliTest, PrintsTheCatalogueAsTheLinuxBuildDoes) {
  const RunResult r = Cli({"parts"});
  EXPECT_TRUE(r.finished && r.exit_code == 0) << Describe(r);
  const ProcessResult linux_catalogue = RunProcess({VELMORA_CLI_PATH, "parts"});
  ASSERT_EQ(linux_catalogue.exit_code, 0) << linux_catalogue.err;
  EXPECT_EQ(r.out, WithCrLf(linux_catalogue.out));
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
            static_cast<std::ptrdiff_t>(PartCatalogue.size()));
}

// A fixture of two sockets: the chip as COM1 and a second one as COM2.
class WineCliProduce : public WineCliTest {
 protected:
  void SetUp() override { PrepareWine(kCliProgram, "", std::span(&kSecondChipPort, 1)); }
};

TEST_F(WineCliProduce, ProgramsBothSocketsAndRecordsEachChip) {
  StartChip();
  StartSecondChip();
  const Bytes image = Image(1000);
  TempDir::WriteTo(work_ / "code.bin", image);
  const RunResult r = Cli({"produce", "--part", std::string(kChipName), "--port", "COM1", "--port",
                           "COM2", "--rounds", "1", "--log", "records.jsonl", "code.bin"});
  EXPECT_TRUE(r.finished && r.exit_code == 0) << Describe(r);
  EXPECT_NE(r.out.find("Round 1: 2 passed, 0 failed, 0 no chip"), std::string::npos) << r.out;

  for (sim::Simulator* chip : {chip_.get(), second_.get()}) {
    const std::optional<sim::RunReport> run = chip->WaitForRunEnd(10s);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->end, sim::RunEnd::kFinished) << sim::RunEndName(run->end);
    EXPECT_EQ(run->image, image);
  }
  // A row per chip in the default database, and a line per chip in the log, each opened by its
  // Windows name; the window's settings left alone.
  EXPECT_TRUE(std::filesystem::exists(work_ / "velmora-production.db"));
  const Bytes records = ReadFileBytes(work_ / "records.jsonl");
  const std::string text(records.begin(), records.end());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_NE(text.find(R"("port":"COM2","device":"\\\\.\\COM2")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("result":"pass")"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(work_ / "ComPort.LOG"));
  EXPECT_FALSE(std::filesystem::exists(work_ / "GUI.LOG"));
}

}  // namespace
}  // namespace velmora::testing
