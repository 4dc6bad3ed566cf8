// velmora-cli produce numbering its chips, as a technician runs it: the options it refuses
// before any chip is touched, a job that goes on under its name, and a list of MAC addresses
// written into the chips one by one until it is used up.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "chip_fixture.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class CliSerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.Start(dir_.path(), {{}, {}});
    dir_.Write("image.bin", support::TestImage(300));
  }

  // One job on COM1 and COM2 with `options`, rounds from `input`.
  ProcessResult Produce(const std::vector<std::string>& options, const std::string& input = "") {
    dir_.Write("input.txt", input);
    std::string command = std::string("exec '") + VELMORA_CLI_PATH +
                          "' produce --part KX111 --port COM1 --port COM2 --log records.jsonl";
    for (const std::string& option : options)
      command += " '" + option + "'";
    return RunProcess({"/bin/sh", "-c", command + " image.bin < input.txt"}, dir_.path());
  }

  std::vector<json> Records() const {
    std::ifstream in(dir_.path() / "records.jsonl");
    std::vector<json> records;
    for (std::string line; std::getline(in, line);)
      records.push_back(json::parse(line));
    return records;
  }

  bool NoChipTouched() {
    for (const auto& chip : fixture_.Chips())
      if (!chip->CurrentRun().transcript.empty()) return false;
    return true;
  }

  TempDir dir_;
  ChipFixture fixture_;
};

TEST_F(CliSerialTest, WrongNumberingOptionsAreUsageErrors) {
  dir_.Write("macs.txt", std::string("00:1A:2B:3C:4D:5E\n"));
  struct Case {
    std::vector<std::string> options;
    const char* says;
  } const cases[] = {
      {{"--job", "a", "--serial-at", "0x200"}, "--serial-format or --serial-list"},
      {{"--job", "a", "--serial-at", "0x1FFFE", "--serial-format", "u32le", "--serial-start", "1"},
       "a 4-byte number at 0x1FFFE does not fit the part's flash"},
      {{"--job", "a", "--serial-at", "0x200", "--serial-format", "u24le", "--serial-start", "1"},
       "--serial-format"},
      {{"--job", "a", "--serial-at", "0x200", "--serial-format", "u16le", "--serial-start",
        "70000"},
       "does not fit u16le (the largest is 65535)"},
      {{"--job", "a", "--serial-at", "0x200", "--serial-format", "u16le"}, "is new"},
      {{"--job", "a", "--serial-at", "0x200", "--serial-list", "macs.txt", "--serial-start", "3"},
       "gives its numbers itself"},
      {{"--job", "a", "--serial-at", "0x200", "--serial-list", "missing.txt"}, "cannot read"},
      {{"--db", "records.db"}, "--db takes sqlite:PATH"},
#ifdef VELMORA_WITH_POSTGRESQL
      {{"--db", "postgresql://op:s3cret@localhost/production"}, "PGPASSWORD or ~/.pgpass"},
#else
      {{"--db", "postgresql://op:s3cret@localhost/production"},
       "this build keeps no records on a PostgreSQL server"},
#endif
  };
  for (const Case& c : cases) {
    const ProcessResult r = Produce(c.options);
    EXPECT_EQ(r.exit_code, 2) << c.says << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ((r.out + r.err).find("s3cret"), std::string::npos) << "the password is repeated";
  }
  EXPECT_TRUE(NoChipTouched());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "records.jsonl"));
}

TEST_F(CliSerialTest, AJobGoesOnUnderItsNameAndRefusesAnotherStart) {
  const std::vector<std::string> numbered = {"--job",          "board-a",         "--serial-at",
                                             "0x0200",         "--serial-format", "bcd:6",
                                             "--serial-start", "123456"};
  ProcessResult r = Produce(numbered, "q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (auto& chip : fixture_.Chips())
    ASSERT_TRUE(chip->WaitForRunEnd(5s).has_value());

  // A later job of the name: without the start it goes on; with another one it is refused.
  std::vector<std::string> later = numbered;
  later.resize(6);
  r = Produce(later, "q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::uint8_t> fields;
  for (auto& chip : fixture_.Chips()) {
    const std::optional<sim::RunReport> run = chip->WaitForRunEnd(5s);
    ASSERT_TRUE(run.has_value());
    ASSERT_GE(run->image.size(), 0x203u);
    fields.insert(fields.end(), run->image.begin() + 0x200, run->image.begin() + 0x203);
  }
  // Packed BCD, most significant digit first: 123458 and 123459 in either socket.
  EXPECT_TRUE((fields == std::vector<std::uint8_t>{0x12, 0x34, 0x58, 0x12, 0x34, 0x59}) ||
              (fields == std::vector<std::uint8_t>{0x12, 0x34, 0x59, 0x12, 0x34, 0x58}));
  std::vector<std::string> restart = numbered;
  restart.back() = "1";
  r = Produce(restart, "q\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("job 'board-a' began at 123456"), std::string::npos) << r.err;
  for (auto& chip : fixture_.Chips())
    EXPECT_FALSE(chip->WaitForRunEnd(300ms).has_value());

  const std::vector<json> records = Records();
  ASSERT_EQ(records.size(), 4u);
  for (const json& record : records) {
    EXPECT_EQ(record["result"], "pass");
    EXPECT_TRUE(record.contains("serial")) << record;
    EXPECT_NE(record["chip_image_sum"], record["image_sum"]) << record;
  }
}

// A mistyped address would put every chip's number into its firmware, and every chip would
// pass: a field over bytes of the image that are not blank is refused before any chip.
TEST_F(CliSerialTest, ANumberFieldOverCodeIsRefusedBeforeAnyChip) {
  const std::vector<std::string> numbered = {"--job",           "board-a", "--serial-at",    "0x10",
                                             "--serial-format", "u32le",   "--serial-start", "1"};
  ProcessResult r = Produce(numbered, "q\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("ERROR: Serial number field is over code !"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("field at 0x0010 (4 bytes) lies over code: 73 7A 81 88"), std::string::npos)
      << r.err;
  EXPECT_TRUE(NoChipTouched());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "records.jsonl"));

  // Meant: the number goes over those bytes.
  std::vector<std::string> meant = numbered;
  meant.push_back("--serial-overwrite");
  r = Produce(meant, "q\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::optional<sim::RunReport> run = fixture_.Chips()[0]->WaitForRunEnd(5s);
  ASSERT_TRUE(run.has_value());
  // 1 or 2: the sockets take their numbers at once.
  const std::vector<std::uint8_t> field(run->image.begin() + 0x10, run->image.begin() + 0x14);
  EXPECT_TRUE(field == (std::vector<std::uint8_t>{1, 0, 0, 0}) ||
              field == (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

TEST_F(CliSerialTest, AListIsWrittenValueByValueUntilItIsUsedUp) {
  dir_.Write("macs.txt", std::string("# the plant's block\n00:1A:2B:3C:4D:5E\n"
                                     "00-1A-2B-3C-4D-5F\n001A2B3C4D60\n"));
  const ProcessResult r =
      Produce({"--job", "macs", "--serial-at", "0x0180", "--serial-list", "macs.txt"}, "\n\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("skipped: no serial number left"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The numbers of job 'macs' are used up (the last is 00:1A:2B:3C:4D:60)"),
            std::string::npos)
      << r.out;
  std::set<std::string> written;
  for (const json& record : Records())
    written.insert(record["serial"].get<std::string>());
  EXPECT_EQ(written,
            (std::set<std::string>{"00:1A:2B:3C:4D:5E", "00:1A:2B:3C:4D:5F", "00:1A:2B:3C:4D:60"}));
}

}  // namespace
}  // namespace velmora::testing
