// A job saved to one file and run from it: the chips get the file's image, not the code file's
// (which changes after saving); options that would change what is programmed are refused beside
// a job file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip_fixture.h"
#include "sim/simulator.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The commands run inside the test's own folder, so door.vjob, image.bin and the ports are all
// given by relative names.
class CliJobFileTest : public ::testing::Test {
 protected:
  ProcessResult Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), VELMORA_CLI_PATH);
    return RunProcess(args, dir_.path());
  }

  // Saves door.vjob for two sockets, one round, from image.bin.
  ProcessResult SaveJob() const {
    // image.bin must be written first. The result goes back unchecked, because one test expects
    // the save to be refused.
    return Cli({"job", "save", "door.vjob", "--title", "Door controller v2", "--part", "KX111",
                "--port", "COM1", "--port", "COM2", "--rounds", "1", "--log", "records.jsonl",
                "image.bin"});
  }

  TempDir dir_;
  // Declared after dir_ and so destroyed before it: the chips go while the folder with their ports
  // is still there.
  ChipFixture fixture_;
};

TEST_F(CliJobFileTest, ChipsGetTheImageSavedInTheJobFile) {
  // Two chips without special options, for the two sockets SaveJob names.
  fixture_.Start(dir_.path(), {{}, {}});
  const std::vector<std::uint8_t> image = support::TestImage(700);
  dir_.Write("image.bin", image);
  const ProcessResult saved = SaveJob();
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_NE(saved.out.find("Saved door.vjob"), std::string::npos) << saved.out;
  // The code file changes after the job was released: the job must not follow it.
  dir_.Write("image.bin", support::TestImage(300));

  // The job must still show 700 Bytes, although image.bin now has 300.
  const ProcessResult shown = Cli({"job", "show", "door.vjob"});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  for (const char* text :
       {"Title:    Door controller v2", "Part:     KX111", "Image:    image.bin (700 Bytes",
        "Sockets:  COM1, COM2", "Rounds:   1;", "records.jsonl", "File:     SHA-256 "})
    EXPECT_NE(shown.out.find(text), std::string::npos) << text << "\n" << shown.out;

  const ProcessResult run = Cli({"produce", "--job-file", "door.vjob"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("Job file: door.vjob (SHA-256 "), std::string::npos) << run.out;
  for (const auto& chip : fixture_.Chips()) {
    const std::optional<sim::RunReport> report = chip->WaitForRunEnd(5s);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->image, image);
  }
}

// No chips are started: saving a job needs none. The old content must survive the refusal byte for
// byte.
TEST_F(CliJobFileTest, AnExistingJobFileIsReplacedOnlyWithForce) {
  dir_.Write("image.bin", support::TestImage(100));
  dir_.Write("door.vjob", std::string("released"));
  const ProcessResult refused = SaveJob();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("exists already: give --force to replace it"), std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFileBytes(dir_.path() / "door.vjob"),
            std::vector<std::uint8_t>({'r', 'e', 'l', 'e', 'a', 's', 'e', 'd'}));
}

// The message must name the image, so that the run is known to fail on the file's content and not
// on a port.
TEST_F(CliJobFileTest, AnEditedJobFileReachesNoChip) {
  dir_.Write("image.bin", support::TestImage(100));
  ASSERT_EQ(SaveJob().exit_code, 0);
  std::vector<std::uint8_t> bytes = ReadFileBytes(dir_.path() / "door.vjob");
  const std::string text(bytes.begin(), bytes.end());
  std::string edited = text;
  const std::size_t line = edited.find("\"hex\": [");
  ASSERT_NE(line, std::string::npos);
  // The key's own quotes are at offsets 0 and 4 from line; starting at 12 skips them, and the
  // character after the next quote is the one to change.
  const std::size_t digit = edited.find('"', line + 12) + 1;
  // A '0' becomes '1' and anything else '0', so the character always changes, stays a hex digit
  // and leaves the file's length as it was.
  edited[digit] = edited[digit] == '0' ? '1' : '0';
  dir_.Write("door.vjob", edited);
  const ProcessResult run = Cli({"produce", "--job-file", "door.vjob"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("job file 'door.vjob' is refused: its image does not match"),
            std::string::npos)
      << run.err;
}

// What a job file fixes, given beside it, and how the refusal names it.
struct Refusal {
  std::vector<std::string> options;
  // The text expected before "cannot be given with --job-file": FILE for the image argument,
  // several options joined by a comma.
  const char* named;
};

class CliJobFileRefusalTest : public CliJobFileTest,
                              public ::testing::WithParamInterface<Refusal> {};

// A refused option is a usage error, status 2, while a refused job file gives 1.
TEST_P(CliJobFileRefusalTest, NamesTheOptionsTheJobFileFixes) {
  dir_.Write("image.bin", support::TestImage(100));
  ASSERT_EQ(SaveJob().exit_code, 0);
  std::vector<std::string> args{"produce", "--job-file", "door.vjob"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const ProcessResult run = Cli(args);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find(std::string(GetParam().named) + " cannot be given with --job-file"),
            std::string::npos)
      << run.err;
}

// The first case repeats the part the job was saved with: giving the option is enough to be
// refused, even with an equal value. The case with --job and --serial-at expects one message that
// names both.
INSTANTIATE_TEST_SUITE_P(
    Options, CliJobFileRefusalTest,
    ::testing::Values(Refusal{{"--part", "KX111"}, "--part"}, Refusal{{"image.bin"}, "FILE"},
                      Refusal{{"--format", "bin"}, "--format"},
                      Refusal{{"--log", "other.jsonl"}, "--log"},
                      Refusal{{"--db", "sqlite:other.db"}, "--db"},
                      Refusal{{"--detect-seconds", "3"}, "--detect-seconds"},
                      Refusal{{"--job", "x", "--serial-at", "0x7FF0"}, "--job, --serial-at"},
                      Refusal{{"--serial-overwrite"}, "--serial-overwrite"}));

}  // namespace
}  // namespace velmora::testing
